#include "identify/phrases.h"

#include <iterator>
#include <vector>

#include "base/text_keys.h"

namespace tarvolis {
namespace {

// Maximal runs of code units other than the blank.
std::vector<Text> Words(TextView text) {
  std::vector<Text> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    const size_t begin = i;
    while (i < text.size() && text[i] != u' ') ++i;
    if (i > begin) words.emplace_back(text.substr(begin, i - begin));
  }
  return words;
}

bool IsOneOf(char16_t c, TextView set) { return set.find(c) != TextView::npos; }

bool IsWordBoundary(char16_t c) { return IsOneOf(c, u" .(),-/:;[]|"); }

// The tidy-ups applied after a phrase or word has been cut out of a text.
Text TidyBrackets(TextView text) {
  Text t = ReplaceAll(text, u"[ ", u"[");
  t = ReplaceAll(t, u"( ", u"(");
  t = ReplaceAll(t, u". - ", u". ");
  return ReplaceAll(t, u". | ", u". ");
}

// Repeatedly cuts a trailing " -" and trims.
Text DropTrailingDash(Text text) {
  while (EndsWith(text, u" -")) text = Trim(TextView(text).substr(0, text.size() - 2));
  return text;
}

// First case-insensitive occurrence of an upper-case needle in text, as a 0-based index.
size_t FindUpper(TextView text, TextView upper_needle) { return Upper(text).find(upper_needle); }

// The overlap step of JoinDescription once a length L of b is known to repeat the end of a.
Text JoinRest(const Text& a, const Text& b, size_t overlap, TextView separator) {
  const Text rest = Trim(TextView(b).substr(overlap));
  if (rest.empty()) return a;
  return DropRepeatedWords(a + Text(separator) + rest);
}

// Length of the longest prefix of b (ending before one of its blanks, or b whole) that occurs in
// a as a bounded phrase; 0 when none does.
size_t LeadingOverlap(const Text& upper_a, const Text& b) {
  size_t best = 0;
  auto test = [&](size_t end) {
    const Text prefix = Trim(TextView(b).substr(0, end));
    if (prefix.empty()) return;
    const Text needle = Upper(prefix);
    const size_t pos = upper_a.find(needle);
    if (pos == Text::npos) return;
    const size_t after = pos + needle.size();
    const bool starts = pos == 0 || IsOneOf(upper_a[pos - 1], u" (,-.[|");
    const bool ends = after == upper_a.size() || IsOneOf(upper_a[after], u" ),-.]|");
    if (starts && ends) best = prefix.size();
  };
  for (size_t i = 0; i < b.size(); ++i) {
    if (b[i] == u' ') test(i);
  }
  test(b.size());
  return best;
}

// Length of the longest suffix of a (from its start or just after one of its blanks, trimmed)
// that b starts with, followed in b by its end, a blank, "(", "-" or "["; 0 when none.
size_t TrailingOverlap(const Text& a, const Text& upper_b) {
  size_t best = 0;
  auto test = [&](size_t begin) {
    const Text suffix = Trim(TextView(a).substr(begin));
    if (suffix.empty()) return;
    const Text needle = Upper(suffix);
    if (!StartsWith(upper_b, needle)) return;
    if (needle.size() < upper_b.size() && !IsOneOf(upper_b[needle.size()], u" (-[")) return;
    if (needle.size() > best) best = needle.size();
  };
  test(0);
  for (size_t i = 0; i < a.size(); ++i) {
    // A one-character suffix at the very end is not tried.
    if (a[i] == u' ' && i + 2 < a.size()) test(i + 1);
  }
  return best;
}

// Whether a phrase names the category word, alone or in a "word/" or "/word" pair.
bool MentionsCategory(const Text& phrase, const Text& word) {
  if (FindWholeWord(phrase, word, 1) > 0) return true;
  const Text upper = Upper(phrase);
  return Contains(upper, word + u"/") || Contains(upper, u"/" + word);
}

// A later phrase that repeats the category word loses it.
Text StripCategory(Text phrase, const Text& word) {
  const size_t slash = FindUpper(phrase, word + u"/");
  if (slash != Text::npos) phrase.erase(slash, word.size() + 1);
  if (StartsWith(Upper(phrase), word + u" ")) phrase = Trim(TextView(phrase).substr(word.size()));
  if (EqualsNoCase(phrase, word)) phrase.clear();
  return phrase;
}

}  // namespace

Text AppendPhrase(TextView a, TextView b) {
  const Text first = Trim(a);
  const Text second = Trim(b);
  if (second.empty()) return first;
  if (first.empty()) return second;
  if (ContainsNoCase(first, second)) return first;
  return first + Text(kPhraseSeparator) + second;
}

Text RemoveDashItem(TextView list, TextView phrase) {
  const Text trimmed = Trim(list);
  if (trimmed.empty()) return Text();
  const Text drop = Trim(phrase);
  std::vector<Text> kept;
  for (const Text& raw : Split(trimmed, kPhraseSeparator)) {
    Text item = Trim(raw);
    if (!item.empty() && !EqualsNoCase(item, drop)) kept.push_back(std::move(item));
  }
  return Join(kept, kPhraseSeparator);
}

Text DropRepeatedWords(TextView text) {
  std::vector<Text> kept;
  Text reference;
  for (Text& word : Words(Trim(text))) {
    Text key = PunctuationKey(word);
    if (!key.empty()) {
      if (key == reference) continue;
      reference = std::move(key);
    }
    kept.push_back(std::move(word));
  }
  return Join(kept, u" ");
}

Text JoinDescription(TextView first, TextView second, TextView separator) {
  Text a = DropRepeatedWords(first);
  const Text b = DropRepeatedWords(second);
  a = DropTrailingDash(ReplaceUntilGone(a, u" - - ", u" - "));
  if (a.empty()) return b;
  if (b.empty()) return a;

  const Text upper_a = Upper(a);
  const Text upper_b = Upper(b);
  if (ReplaceAll(upper_a, u" (OPENED)", u"") == ReplaceAll(upper_b, u" (OPENED)", u"")) {
    return Contains(upper_a, u"(OPENED)") ? a : b;
  }
  if (Contains(upper_a, upper_b)) return a;
  if (StartsWith(upper_b, upper_a)) return b;

  size_t overlap = LeadingOverlap(upper_a, b);
  if (overlap == 0) {
    if (a.size() < 2) return DropRepeatedWords(a + Text(separator) + b);
    overlap = TrailingOverlap(a, upper_b);
  }
  if (overlap == 0) return DropRepeatedWords(a + Text(separator) + b);
  return JoinRest(a, b, overlap, separator);
}

int FindWholeWord(TextView text, TextView word, int start) {
  if (word.empty()) return 0;
  if (start < 1) start = 1;
  if (static_cast<size_t>(start) > text.size()) return 0;
  const Text upper = Upper(text);
  const Text needle = Upper(word);
  size_t pos = upper.find(needle, static_cast<size_t>(start - 1));
  while (pos != Text::npos) {
    const size_t after = pos + needle.size();
    const bool starts = pos == 0 || IsWordBoundary(upper[pos - 1]);
    const bool ends = after == upper.size() || IsWordBoundary(upper[after]);
    if (starts && ends) return static_cast<int>(pos) + 1;
    pos = upper.find(needle, pos + 1);
  }
  return 0;
}

Text StripCategoryWords(TextView description) {
  static constexpr TextView kCategoryWords[] = {u"ROUTER",     u"MODEM",  u"ACCESSPOINT",
                                                u"GATEWAY",    u"SMARTPHONE", u"TABLET",
                                                u"STAMPANTE",  u"IP-CAM", u"TELEVISORE"};
  static_assert(std::size(kCategoryWords) == 9);
  Text text = Trim(description);
  if (text.empty()) return Text();
  for (TextView category : kCategoryWords) {
    const std::vector<Text> phrases = Split(text, kPhraseSeparator);
    if (phrases.size() < 2) continue;
    const Text word(category);
    bool seen = false;
    std::vector<Text> kept;
    for (const Text& raw : phrases) {
      Text phrase = Trim(raw);
      if (phrase.empty() || Upper(phrase) == u"DI") continue;
      if (MentionsCategory(phrase, word)) {
        if (seen) phrase = Trim(StripCategory(std::move(phrase), word));
        seen = true;
      }
      if (!phrase.empty()) kept.push_back(std::move(phrase));
    }
    text = Trim(Join(kept, kPhraseSeparator));
  }
  text = ReplaceAll(ReplaceUntilGone(text, u"  ", u" "), u"- -", u"-");
  return Trim(text);
}

Text ShownDescription(TextView description, TextView ruleDescription) {
  return StripCategoryWords(!Trim(description).empty() ? description : ruleDescription);
}

Text RemoveRepeatedPhrase(TextView text, TextView phrase) {
  Text t = Trim(text);
  if (t.empty() || phrase.empty()) return t;
  const int length = static_cast<int>(phrase.size());
  // Each pass removes the next occurrence after the first one; the first one's place is looked
  // up again since the tidy-up may shift it. Every pass shortens the text, so the loop ends.
  for (;;) {
    const int first = FindWholeWord(t, phrase, 1);
    if (first == 0) break;
    const int q = FindWholeWord(t, phrase, first + length);
    if (q == 0) break;
    const TextView before = TextView(t).substr(0, static_cast<size_t>(q - 1));
    TextView after = TextView(t).substr(static_cast<size_t>(q - 1 + length));
    if (StartsWith(after, u" - ")) {
      after.remove_prefix(3);
    } else if (StartsWith(after, u"- ")) {
      after.remove_prefix(2);
    } else if (StartsWith(after, u" | ")) {
      after.remove_prefix(3);
    }
    const Text joined = ReplaceUntilGone(Trim(Text(before) + Text(after)), u"  ", u" ");
    t = ReplaceAll(TidyBrackets(joined), u"| |", u"|");
  }
  return Trim(t);
}

Text RemoveRepeatedWords(TextView text) {
  static constexpr TextView kAlwaysKept[] = {u"PRO", u"MAX", u"ULTRA", u"PLUS"};
  static_assert(std::size(kAlwaysKept) == 4);
  std::vector<Text> kept;
  std::vector<Text> seen;
  for (Text& word : Words(Trim(text))) {
    Text key = PunctuationKey(word);
    bool repeatable = key.size() < 3;
    for (TextView always : kAlwaysKept) repeatable = repeatable || key == always;
    if (!repeatable) {
      bool again = false;
      for (const Text& s : seen) again = again || s == key;
      if (again) continue;
      seen.push_back(std::move(key));
    }
    kept.push_back(std::move(word));
  }
  return Join(kept, u" ");
}

Text CleanModelText(TextView text) {
  static constexpr TextView kBrandPhrases[] = {u"MACBOOK PRO", u"MACBOOK AIR", u"MAC STUDIO",
                                               u"MAC MINI",    u"MAC PRO",     u"IMAC PRO",
                                               u"BROTHER",     u"APPLE"};
  static_assert(std::size(kBrandPhrases) == 8);
  Text t = DropRepeatedWords(text);
  for (TextView phrase : kBrandPhrases) t = RemoveRepeatedPhrase(t, phrase);
  t = ReplaceUntilGone(RemoveRepeatedWords(t), u"  ", u" ");
  t = ReplaceUntilGone(TidyBrackets(t), u" - - ", u" - ");
  return Trim(DropTrailingDash(std::move(t)));
}

}  // namespace tarvolis
