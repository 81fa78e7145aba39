// The two line formats shared by the caches and the user lists.
//
// KeyedLineFile: one entry a line, key "|" value, split at the first "|" (later ones stay in the
// value); a line with no "|" or starting with it is skipped; the key is trimmed and upper-cased.
// KeyListFile: one key a line, trimmed and upper-cased; empty lines skipped.
// Files hold one byte per character ("?" above 255), lines end CR LF, and every rewrite is
// atomic (a failed write leaves the old file whole and returns false).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"

namespace tarvolis {

// Entries of every in-memory store.
inline constexpr int kCacheCapacity = 2048;

struct KeyedLine {
  Text key;    // trimmed and upper-cased
  Text value;  // everything after the first "|", as read (each store cleans it)
};

// One line split at its first "|"; nullopt when there is none or it is the first character.
std::optional<KeyedLine> SplitKeyedLine(TextView line);

// Calls `take` with every well-formed line of the file, in file order, until `take` returns
// false (its store is full). False when the file cannot be read (the store stays as it is).
bool ReadKeyedLineFile(const std::string& path, const std::function<bool(KeyedLine&)>& take);

// Rewrites the file with one line key "|" value per entry. Entries with an empty key or value
// are left out, and so are keys holding "|", CR, LF or NUL, which would not read back as
// themselves. CR, LF and NUL inside a value become blanks so the entry stays on its line.
bool RewriteKeyedLineFile(const std::string& path, const std::vector<KeyedLine>& entries);

// The keys of a key list file in file order; empty when it is missing or unreadable.
std::vector<Text> ReadKeyListFile(const std::string& path);

// Rewrites the file with one key a line; empty keys and keys holding CR, LF or NUL are left out.
bool RewriteKeyListFile(const std::string& path, const std::vector<Text>& keys);

// A decimal integer at the start of a text: leading blanks skipped, optional sign, digits up to
// the first other character; 0 without digits. Saturates instead of overflowing.
int ReadLeadingInteger(TextView text);

}  // namespace tarvolis
