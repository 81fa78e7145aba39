// Compares two editions of the manufacturer table through the rules' own manufacturer tests:
// for every rule that reads the manufacturer text (VendorRuleSites), the prefixes it matches in
// the new edition and not in the old one (gained) and the reverse (lost), each with its name in
// both editions. Prefixes renamed between the editions are counted on their own.
//
// usage: oui_drift [--summary] OLD NEW
//        oui_drift --matches TABLE
//   OLD, NEW: a table as the program embeds it ("XXXXXX|Name" lines) or the registry's text form
//   ("XXXXXX     (base 16)<tabs>Name" lines, as Debian's ieee-data ships it).
//   Every loss is listed. Gains are grouped by their new name; a name the rule did not match in the
//   old edition is marked "[new to the rule]": a renamed maker, or another company caught by a
//   keyword (names are compared as AlnumKey does: letters and digits only). --summary lists only
//   those names, at most 20 a rule and six prefixes a name, and counts the other gains.
//   --matches: every prefix each rule matches in one table, a "rule | prefix | name" line each;
//   the lines of two builds differ by what a change of the rules gains and loses.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/text_keys.h"
#include "identify/vendor_words.h"
#include "model/oui_database.h"

namespace {

using tarvolis::Text;

constexpr std::string_view kRegistryMarker = "(base 16)";
constexpr int kSummaryNames = 20;  // names new to a rule that --summary lists

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A registry text line "XXXXXX     (base 16)\t\tName" as a table line "XXXXXX|Name", else "".
std::string RegistryLine(std::string_view line) {
  if (line.size() < 6) return {};
  for (size_t i = 0; i < 6; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return {};
  std::string_view rest = line.substr(6);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (!rest.starts_with(kRegistryMarker)) return {};
  rest.remove_prefix(kRegistryMarker.size());
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
  if (rest.empty() || rest.find('|') != std::string_view::npos) return {};
  std::string out;
  for (size_t i = 0; i < 6; ++i)
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(line[i]))));
  return out + "|" + std::string(rest);
}

struct Edition {
  std::map<std::string, Text> names;  // prefix "XXXXXX" -> name, decoded as the program does
};

// Reads either form into the table text and parses it with the program's own loader.
bool ReadEdition(const char* path, Edition& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  const std::string bytes = all.str();
  std::string table;
  std::vector<std::string> prefixes;
  std::istringstream lines(bytes);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string entry = RegistryLine(line);
    if (entry.empty() && line.size() > 7 && line[6] == '|') entry = line;
    if (entry.empty()) continue;
    prefixes.push_back(entry.substr(0, 6));
    table += entry + "\r\n";
  }
  const tarvolis::OuiMap map = tarvolis::ParseOuiDatabase(table);
  for (const std::string& p : prefixes)
    if (const Text* name = map.Find(tarvolis::BytesToText(p))) out.names[p] = *name;
  return !out.names.empty();
}

Text PrefixText(const std::string& p) {
  return tarvolis::BytesToText(p.substr(0, 2) + ":" + p.substr(2, 2) + ":" + p.substr(4, 2));
}

std::string NameOf(const Edition& e, const std::string& p) {
  const auto it = e.names.find(p);
  return it == e.names.end() ? std::string("(absent)") : tarvolis::TextToUtf8(it->second);
}

}  // namespace

int ListMatches(const Edition& table) {
  for (const tarvolis::VendorRuleSite& site : tarvolis::VendorRuleSites())
    for (const auto& [p, name] : table.names)
      if (site.matches(PrefixText(p), name))
        std::printf("%s | %s | %s\n", site.name.c_str(), p.c_str(), tarvolis::TextToUtf8(name).c_str());
  return 0;
}

int main(int argc, char** argv) {
  bool summary = false, matches = false;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--summary") summary = true;
    else if (std::string_view(argv[i]) == "--matches") matches = true;
    else files.push_back(argv[i]);
  }
  if (files.size() != (matches ? 1u : 2u)) {
    std::cerr << "usage: oui_drift [--summary] OLD NEW\n       oui_drift --matches TABLE\n";
    return 2;
  }
  if (matches) {
    Edition table;
    if (!ReadEdition(files[0], table)) {
      std::cerr << "oui_drift: no prefix read from " << files[0] << "\n";
      return 1;
    }
    return ListMatches(table);
  }
  Edition before, after;
  for (auto [path, edition] : {std::pair{files[0], &before}, std::pair{files[1], &after}}) {
    if (!ReadEdition(path, *edition)) {
      std::cerr << "oui_drift: no prefix read from " << path << "\n";
      return 1;
    }
  }

  std::set<std::string> every;  // prefixes of either edition
  int added = 0, removed = 0, renamed = 0;
  for (const auto& entry : before.names) every.insert(entry.first);
  for (const auto& [p, name] : after.names) {
    const auto it = before.names.find(p);
    if (it == before.names.end()) ++added;
    else if (it->second != name) ++renamed;
    every.insert(p);
  }
  for (const auto& entry : before.names)
    if (!after.names.count(entry.first)) ++removed;
  std::printf("old: %zu prefixes, new: %zu prefixes; %d added, %d removed, %d renamed\n",
              before.names.size(), after.names.size(), added, removed, renamed);

  const std::vector<tarvolis::VendorRuleSite> sites = tarvolis::VendorRuleSites();
  int changed = 0;
  for (const tarvolis::VendorRuleSite& site : sites) {
    std::vector<std::string> lost;
    std::set<Text> oldNames;  // names the rule matched before, as AlnumKey compares them
    std::map<Text, std::vector<std::string>> gainedByName;  // new name -> prefixes gained
    int kept = 0, gained = 0;
    for (const std::string& p : every) {
      const Text prefix = PrefixText(p);
      const auto o = before.names.find(p);
      const auto n = after.names.find(p);
      const bool was = o != before.names.end() && site.matches(prefix, o->second);
      const bool is = n != after.names.end() && site.matches(prefix, n->second);
      if (was) oldNames.insert(tarvolis::AlnumKey(o->second));
      if (was && is) ++kept;
      if (was && !is) lost.push_back(p + "  " + NameOf(before, p) + "  ->  " + NameOf(after, p));
      if (is && !was) {
        ++gained;
        gainedByName[n->second].push_back(p + (o == before.names.end() ? "" : " (was " + NameOf(before, p) + ")"));
      }
    }
    if (gained == 0 && lost.empty()) continue;
    ++changed;
    std::printf("%s: %d kept, +%d gained, -%zu lost\n", site.name.c_str(), kept, gained,
                lost.size());
    for (const std::string& l : lost) std::printf("  - %s\n", l.c_str());
    // Gains under a name the rule matched before are more prefixes of the same maker: counted.
    // Every other name is new to the rule (a renamed maker or another company): listed.
    int sameName = 0, newNames = 0;
    for (const auto& [name, prefixes] : gainedByName) {
      const bool known = oldNames.count(tarvolis::AlnumKey(name)) != 0;
      if (known) sameName += static_cast<int>(prefixes.size());
      else ++newNames;
      if (summary && (known || newNames > kSummaryNames)) continue;
      std::printf("  + %s%s:", tarvolis::TextToUtf8(name).c_str(), known ? "" : " [new to the rule]");
      for (size_t i = 0; i < prefixes.size(); ++i) {
        if (summary && i == 6) {
          std::printf(" ... (%zu)", prefixes.size());
          break;
        }
        std::printf(" %s", prefixes[i].c_str());
      }
      std::printf("\n");
    }
    if (summary && newNames > kSummaryNames)
      std::printf("  + ... %d more names new to the rule\n", newNames - kSummaryNames);
    if (summary && sameName > 0)
      std::printf("  + %d more prefixes under names the rule matched before\n", sameName);
  }
  std::printf("%zu rules read the manufacturer text; %d of them gain or lose prefixes\n",
              sites.size(), changed);
  return 0;
}
