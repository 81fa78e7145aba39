// Decoding what a mail test received: the data block of an SMTP session split into header
// fields and body, RFC 2047 encoded words, quoted-printable and Base64. Written apart from the
// encoders they check; any malformed input gives nullopt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvolis::test {

inline std::optional<std::string> DecodeBase64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0 || (v[k] = value(c)) < 0) return std::nullopt;
    }
    const unsigned bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<char>(bits >> 16));
    if (pad < 2) out.push_back(static_cast<char>((bits >> 8) & 255));
    if (pad < 1) out.push_back(static_cast<char>(bits & 255));
  }
  return out;
}

inline std::optional<std::string> DecodeQuotedPrintable(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out.push_back(text[i]);
      continue;
    }
    if (text.substr(i + 1, 2) == "\r\n") {  // a soft line break
      i += 2;
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex(text[i + 1]), low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

// A header value with its folds undone and its "=?UTF-8?B?...?=" words decoded; the blanks
// between two encoded words are dropped, as RFC 2047 says.
inline std::optional<std::string> DecodeHeaderValue(std::string_view value) {
  std::string unfolded;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value.substr(i, 2) == "\r\n") {
      ++i;
      continue;
    }
    unfolded.push_back(value[i]);
  }
  std::string out;
  std::string pendingBlanks;
  bool afterWord = false;
  size_t i = 0;
  while (i < unfolded.size()) {
    if (unfolded.compare(i, 10, "=?UTF-8?B?") == 0) {
      const size_t end = unfolded.find("?=", i + 10);
      if (end == std::string::npos) return std::nullopt;
      auto bytes = DecodeBase64(std::string_view(unfolded).substr(i + 10, end - i - 10));
      if (!bytes) return std::nullopt;
      if (!afterWord) out += pendingBlanks;
      pendingBlanks.clear();
      out += *bytes;
      afterWord = true;
      i = end + 2;
    } else if (unfolded[i] == ' ' || unfolded[i] == '\t') {
      pendingBlanks.push_back(unfolded[i++]);
    } else {
      out += pendingBlanks;
      pendingBlanks.clear();
      out.push_back(unfolded[i++]);
      afterWord = false;
    }
  }
  return out + pendingBlanks;
}

struct ReceivedMessage {
  std::vector<std::pair<std::string, std::string>> fields;  // name, raw value (folds kept)
  std::string body;                                         // as sent, transfer encoding kept

  size_t Count(std::string_view name) const {
    size_t n = 0;
    for (const auto& f : fields) n += f.first == name;
    return n;
  }
  std::string Value(std::string_view name) const {
    for (const auto& f : fields)
      if (f.first == name) return f.second;
    return {};
  }
};

// The message of a data block (dot-stuffed, ended by CR LF "." CR LF): dots restored, header
// fields and the body after the empty line.
inline std::optional<ReceivedMessage> ParseDataBlock(std::string_view block) {
  if (!block.ends_with("\r\n.\r\n") && block != ".\r\n") return std::nullopt;
  block.remove_suffix(3);
  std::string message;
  for (size_t i = 0; i < block.size(); ++i) {
    if (block[i] == '.' && (i == 0 || block[i - 1] == '\n')) {
      if (i + 1 >= block.size() || block[i + 1] != '.') return std::nullopt;  // unstuffed dot
      ++i;
    }
    message.push_back(block[i]);
  }
  const size_t split = message.find("\r\n\r\n");
  if (split == std::string::npos) return std::nullopt;
  ReceivedMessage parsed;
  parsed.body = message.substr(split + 4);
  std::string_view head = std::string_view(message).substr(0, split + 2);
  while (!head.empty()) {
    size_t end = head.find("\r\n");
    // A line that starts with a blank continues the field before it.
    while (end != std::string_view::npos && end + 2 < head.size() &&
           (head[end + 2] == ' ' || head[end + 2] == '\t'))
      end = head.find("\r\n", end + 2);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view field = head.substr(0, end);
    head.remove_prefix(end + 2);
    const size_t colon = field.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view value = field.substr(colon + 1);
    if (value.starts_with(' ')) value.remove_prefix(1);
    parsed.fields.emplace_back(std::string(field.substr(0, colon)), std::string(value));
  }
  return parsed;
}

}  // namespace tarvolis::test
