// The program's text type and its conversions at the edges.
//
// Texts are sequences of 16-bit code units (std::u16string). Bytes from the probe engine and from
// files become code units one byte per character (0-255); rendering and standard output use UTF-8.
// Files are written one byte per character, with "?" for any code unit above 255 (never its low
// byte, which could turn into "|", CR or LF and corrupt a line format).
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace tarvolis {

using Text = std::u16string;
using TextView = std::u16string_view;

// Bytes to code units, one byte per character.
Text BytesToText(std::string_view bytes);
// Code units to bytes, one per character; code units above 255 become '?'.
std::string TextToBytes(TextView text);
// UTF-8 to code units (surrogate pairs above the BMP); invalid sequences become U+FFFD.
Text Utf8ToText(std::string_view utf8);
// Code units to UTF-8; lone surrogates become U+FFFD.
std::string TextToUtf8(TextView text);
// How the bytes of an engine output buffer become code units: one byte per character unless the
// caller's texts are defined as UTF-8.
enum class EngineCoding { OneBytePerChar, Utf8 };
// The text of an engine output buffer: its bytes up to the first zero byte, never past capacity
// (a buffer the engine filled without a terminator is read whole). A null buffer gives "".
Text EngineText(const char* buffer, size_t capacity, EngineCoding coding = EngineCoding::OneBytePerChar);
// ASCII-only literal helper for building texts from C strings of the engine.
// Equality by memcmp: the character-by-character loop of the string comparison costs more, and
// every frame compares the texts of every card.
inline bool SameText(TextView a, TextView b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}
// Copies from into to only when they differ (at rest a copy costs just the comparison); true
// when it copied.
inline bool TakeText(Text& to, const Text& from) {
  if (SameText(to, from)) return false;
  to = from;
  return true;
}

inline Text AsciiText(const char* s) { return BytesToText(s ? std::string_view(s) : std::string_view()); }

}  // namespace tarvolis
