// Converts the IEEE registry of 24-bit hardware-address prefixes (the "oui.txt" text form) into
// the manufacturer database the program embeds: one line per assignment, the six hexadecimal
// digits, "|", the organisation name, CR LF; in the registry's order, without header or blank
// lines. Usage: make_oui_clean REGISTRY OUTPUT
//
// The registry gives each assignment as a "XXXXXX     (base 16)<tabs>Name" line; every other
// line is skipped. Names are copied byte for byte (some hold UTF-8), trailing blanks removed.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kMarker = "(base 16)";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The "XXXXXX|Name" line of a registry line, or "" when the line is not an assignment.
std::string AssignmentLine(std::string_view line) {
  if (line.size() < 6) return {};
  for (size_t i = 0; i < 6; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return {};
  std::string_view rest = line.substr(6);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (!rest.starts_with(kMarker)) return {};
  rest.remove_prefix(kMarker.size());
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
  if (rest.empty() || rest.find('|') != std::string_view::npos) return {};
  std::string out;
  for (size_t i = 0; i < 6; ++i) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(line[i]))));
  out.push_back('|');
  out.append(rest);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_oui_clean REGISTRY OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "make_oui_clean: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string output = argv[2];
  const std::string temporary = output + ".tmp";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "make_oui_clean: cannot write " << temporary << "\n";
    return 1;
  }
  long lines = 0;
  std::string line;
  while (std::getline(in, line)) {
    const std::string entry = AssignmentLine(line);
    if (entry.empty()) continue;
    out << entry << "\r\n";
    ++lines;
  }
  out.close();
  if (in.bad() || !out || lines == 0) {
    std::cerr << "make_oui_clean: no assignment converted from " << argv[1] << "\n";
    std::remove(temporary.c_str());
    return 1;
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::cerr << "make_oui_clean: cannot rename " << temporary << "\n";
    return 1;
  }
  return 0;
}
