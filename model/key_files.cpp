#include "model/key_files.h"

#include <climits>

#include "base/text_keys.h"
#include "platform/files.h"

namespace tarvolis {

namespace {

bool HoldsLineBreak(TextView text) {
  return text.find_first_of(TextView(u"\r\n\0", 3)) != TextView::npos;
}

// A line break or NUL inside a value would end its line early when the file is read back.
Text KeepOnOneLine(TextView text) {
  Text out(text);
  for (char16_t& c : out)
    if (c == u'\r' || c == u'\n' || c == u'\0') c = u' ';
  return out;
}

}  // namespace

std::optional<KeyedLine> SplitKeyedLine(TextView line) {
  const size_t bar = line.find(u'|');
  if (bar == TextView::npos || bar == 0) return std::nullopt;
  return KeyedLine{UpperTrim(line.substr(0, bar)), Text(line.substr(bar + 1))};
}

bool ReadKeyedLineFile(const std::string& path, const std::function<bool(KeyedLine&)>& take) {
  const auto lines = ReadTextLines(path);
  if (!lines) return false;
  for (const Text& line : *lines) {
    auto entry = SplitKeyedLine(line);
    if (entry && !take(*entry)) break;
  }
  return true;
}

bool RewriteKeyedLineFile(const std::string& path, const std::vector<KeyedLine>& entries) {
  std::vector<Text> lines;
  lines.reserve(entries.size());
  for (const KeyedLine& e : entries) {
    if (e.key.empty() || e.value.empty()) continue;
    if (e.key.find(u'|') != Text::npos || HoldsLineBreak(e.key)) continue;
    lines.push_back(e.key + u"|" + KeepOnOneLine(e.value));
  }
  return RewriteTextLines(path, lines);
}

std::vector<Text> ReadKeyListFile(const std::string& path) {
  std::vector<Text> keys;
  const auto lines = ReadTextLines(path);
  if (!lines) return keys;
  for (const Text& line : *lines) {
    Text key = UpperTrim(line);
    if (!key.empty()) keys.push_back(std::move(key));
  }
  return keys;
}

bool RewriteKeyListFile(const std::string& path, const std::vector<Text>& keys) {
  std::vector<Text> lines;
  lines.reserve(keys.size());
  for (const Text& key : keys)
    if (!key.empty() && !HoldsLineBreak(key)) lines.push_back(key);
  return RewriteTextLines(path, lines);
}

int ReadLeadingInteger(TextView text) {
  size_t i = 0;
  while (i < text.size() && text[i] <= u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > INT_MAX) {
      value = static_cast<long long>(INT_MAX) + 1;
      break;
    }
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace tarvolis
