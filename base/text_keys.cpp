#include "base/text_keys.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace tarvolis {
namespace {

// Upper-case mapping as runs of code units: every `stride`-th unit from `first` to `last` maps to
// itself + `delta`. Generated from the Unicode 14 simple upper-case mapping (UnicodeData field 12)
// for ASCII, Latin-1, Latin Extended-A/B/C/D/E and Additional, Greek and Coptic, Greek Extended,
// Coptic, Cyrillic with its Supplement and Extended-B/C, and Armenian (Perl's Unicode::UCD
// charinfo()->{upper} of every unit of those blocks, merged into runs). Letters whose upper case
// is more than one unit (German sharp s, Armenian ligatures) have no simple mapping and stay.
struct UpperRun {
  char16_t first;
  char16_t last;
  int stride;
  int delta;
};

constexpr UpperRun kUpperRuns[] = {
    {0x0061, 0x007A, 1, -32}, {0x00B5, 0x00B5, 1, 743}, {0x00E0, 0x00F6, 1, -32}, {0x00F8, 0x00FE, 1, -32},
    {0x00FF, 0x00FF, 1, 121}, {0x0101, 0x012F, 2, -1}, {0x0131, 0x0131, 1, -232}, {0x0133, 0x0137, 2, -1},
    {0x013A, 0x0148, 2, -1}, {0x014B, 0x0177, 2, -1}, {0x017A, 0x017E, 2, -1}, {0x017F, 0x017F, 1, -300},
    {0x0180, 0x0180, 1, 195}, {0x0183, 0x0185, 2, -1}, {0x0188, 0x0188, 1, -1}, {0x018C, 0x018C, 1, -1},
    {0x0192, 0x0192, 1, -1}, {0x0195, 0x0195, 1, 97}, {0x0199, 0x0199, 1, -1}, {0x019A, 0x019A, 1, 163},
    {0x019E, 0x019E, 1, 130}, {0x01A1, 0x01A5, 2, -1}, {0x01A8, 0x01A8, 1, -1}, {0x01AD, 0x01AD, 1, -1},
    {0x01B0, 0x01B0, 1, -1}, {0x01B4, 0x01B6, 2, -1}, {0x01B9, 0x01B9, 1, -1}, {0x01BD, 0x01BD, 1, -1},
    {0x01BF, 0x01BF, 1, 56}, {0x01C5, 0x01C5, 1, -1}, {0x01C6, 0x01C6, 1, -2}, {0x01C8, 0x01C8, 1, -1},
    {0x01C9, 0x01C9, 1, -2}, {0x01CB, 0x01CB, 1, -1}, {0x01CC, 0x01CC, 1, -2}, {0x01CE, 0x01DC, 2, -1},
    {0x01DD, 0x01DD, 1, -79}, {0x01DF, 0x01EF, 2, -1}, {0x01F2, 0x01F2, 1, -1}, {0x01F3, 0x01F3, 1, -2},
    {0x01F5, 0x01F5, 1, -1}, {0x01F9, 0x021F, 2, -1}, {0x0223, 0x0233, 2, -1}, {0x023C, 0x023C, 1, -1},
    {0x023F, 0x0240, 1, 10815}, {0x0242, 0x0242, 1, -1}, {0x0247, 0x024F, 2, -1}, {0x0371, 0x0373, 2, -1},
    {0x0377, 0x0377, 1, -1}, {0x037B, 0x037D, 1, 130}, {0x03AC, 0x03AC, 1, -38}, {0x03AD, 0x03AF, 1, -37},
    {0x03B1, 0x03C1, 1, -32}, {0x03C2, 0x03C2, 1, -31}, {0x03C3, 0x03CB, 1, -32}, {0x03CC, 0x03CC, 1, -64},
    {0x03CD, 0x03CE, 1, -63}, {0x03D0, 0x03D0, 1, -62}, {0x03D1, 0x03D1, 1, -57}, {0x03D5, 0x03D5, 1, -47},
    {0x03D6, 0x03D6, 1, -54}, {0x03D7, 0x03D7, 1, -8}, {0x03D9, 0x03EF, 2, -1}, {0x03F0, 0x03F0, 1, -86},
    {0x03F1, 0x03F1, 1, -80}, {0x03F2, 0x03F2, 1, 7}, {0x03F3, 0x03F3, 1, -116}, {0x03F5, 0x03F5, 1, -96},
    {0x03F8, 0x03F8, 1, -1}, {0x03FB, 0x03FB, 1, -1}, {0x0430, 0x044F, 1, -32}, {0x0450, 0x045F, 1, -80},
    {0x0461, 0x0481, 2, -1}, {0x048B, 0x04BF, 2, -1}, {0x04C2, 0x04CE, 2, -1}, {0x04CF, 0x04CF, 1, -15},
    {0x04D1, 0x052F, 2, -1}, {0x0561, 0x0586, 1, -48}, {0x1C80, 0x1C80, 1, -6254}, {0x1C81, 0x1C81, 1, -6253},
    {0x1C82, 0x1C82, 1, -6244}, {0x1C83, 0x1C84, 1, -6242}, {0x1C85, 0x1C85, 1, -6243}, {0x1C86, 0x1C86, 1, -6236},
    {0x1C87, 0x1C87, 1, -6181}, {0x1C88, 0x1C88, 1, 35266}, {0x1E01, 0x1E95, 2, -1}, {0x1E9B, 0x1E9B, 1, -59},
    {0x1EA1, 0x1EFF, 2, -1}, {0x1F00, 0x1F07, 1, 8}, {0x1F10, 0x1F15, 1, 8}, {0x1F20, 0x1F27, 1, 8},
    {0x1F30, 0x1F37, 1, 8}, {0x1F40, 0x1F45, 1, 8}, {0x1F51, 0x1F57, 2, 8}, {0x1F60, 0x1F67, 1, 8},
    {0x1F70, 0x1F71, 1, 74}, {0x1F72, 0x1F75, 1, 86}, {0x1F76, 0x1F77, 1, 100}, {0x1F78, 0x1F79, 1, 128},
    {0x1F7A, 0x1F7B, 1, 112}, {0x1F7C, 0x1F7D, 1, 126}, {0x1F80, 0x1F87, 1, 8}, {0x1F90, 0x1F97, 1, 8},
    {0x1FA0, 0x1FA7, 1, 8}, {0x1FB0, 0x1FB1, 1, 8}, {0x1FB3, 0x1FB3, 1, 9}, {0x1FBE, 0x1FBE, 1, -7205},
    {0x1FC3, 0x1FC3, 1, 9}, {0x1FD0, 0x1FD1, 1, 8}, {0x1FE0, 0x1FE1, 1, 8}, {0x1FE5, 0x1FE5, 1, 7},
    {0x1FF3, 0x1FF3, 1, 9}, {0x2C61, 0x2C61, 1, -1}, {0x2C65, 0x2C65, 1, -10795}, {0x2C66, 0x2C66, 1, -10792},
    {0x2C68, 0x2C6C, 2, -1}, {0x2C73, 0x2C73, 1, -1}, {0x2C76, 0x2C76, 1, -1}, {0x2C81, 0x2CE3, 2, -1},
    {0x2CEC, 0x2CEE, 2, -1}, {0x2CF3, 0x2CF3, 1, -1}, {0xA641, 0xA66D, 2, -1}, {0xA681, 0xA69B, 2, -1},
    {0xA723, 0xA72F, 2, -1}, {0xA733, 0xA76F, 2, -1}, {0xA77A, 0xA77C, 2, -1}, {0xA77F, 0xA787, 2, -1},
    {0xA78C, 0xA78C, 1, -1}, {0xA791, 0xA793, 2, -1}, {0xA794, 0xA794, 1, 48}, {0xA797, 0xA7A9, 2, -1},
    {0xA7B5, 0xA7C3, 2, -1}, {0xA7C8, 0xA7CA, 2, -1}, {0xA7D1, 0xA7D1, 1, -1}, {0xA7D7, 0xA7D9, 2, -1},
    {0xA7F6, 0xA7F6, 1, -1}, {0xAB53, 0xAB53, 1, -928},
};

static_assert(std::size(kUpperRuns) == 138);

constexpr std::array<char16_t, 0x10000> MakeUpperTable() {
  std::array<char16_t, 0x10000> table{};
  for (std::uint32_t c = 0; c < 0x10000; ++c) table[c] = static_cast<char16_t>(c);
  for (const UpperRun& run : kUpperRuns) {
    for (std::uint32_t c = run.first; c <= run.last; c += static_cast<std::uint32_t>(run.stride)) {
      table[c] = static_cast<char16_t>(static_cast<int>(c) + run.delta);
    }
  }
  return table;
}

constexpr std::array<char16_t, 0x10000> kUpperTable = MakeUpperTable();

constexpr int CountMappings() {
  int n = 0;
  for (std::uint32_t c = 0; c < 0x10000; ++c) n += kUpperTable[c] != c ? 1 : 0;
  return n;
}
static_assert(CountMappings() == 859, "one entry per simple mapping of the listed blocks");

static_assert(kUpperTable[u'a'] == u'A' && kUpperTable[u'z'] == u'Z');
static_assert(kUpperTable[0x00E0] == 0x00C0 && kUpperTable[0x00FF] == 0x0178);  // à, ÿ
static_assert(kUpperTable[0x00DF] == 0x00DF && kUpperTable[0x00F7] == 0x00F7);  // ß, ÷
static_assert(kUpperTable[0x03C2] == 0x03A3 && kUpperTable[0x044F] == 0x042F);  // ς, я
static_assert(kUpperTable[0x0561] == 0x0531);                                   // Armenian ayb

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Removes every code unit that `drop` selects.
template <typename Pred>
Text RemoveIf(Text text, Pred drop) {
  Text out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (!drop(c)) out.push_back(c);
  }
  return out;
}

// The text cut before the first occurrence of `marker` and trimmed; the text when absent.
Text CutAt(const Text& text, TextView marker) {
  const size_t pos = text.find(marker);
  return pos == Text::npos ? text : Trim(TextView(text).substr(0, pos));
}

// Trimmed, non-empty items of a " | " list, in order.
std::vector<Text> ListItems(TextView list) {
  std::vector<Text> items;
  for (const Text& raw : Split(list, kListSeparator)) {
    Text item = Trim(raw);
    if (!item.empty()) items.push_back(std::move(item));
  }
  return items;
}

// Appends an item to a list that is being built.
void AppendItem(Text& list, TextView item) {
  if (!list.empty()) list += kListSeparator;
  list += item;
}

}  // namespace

// --- primitives ----------------------------------------------------------------------------------

Text Trim(TextView text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && text[begin] <= 32) ++begin;
  while (end > begin && text[end - 1] <= 32) --end;
  return Text(text.substr(begin, end - begin));
}

char16_t UpperChar(char16_t c) { return kUpperTable[c]; }

Text Upper(TextView text) {
  Text out(text);
  for (char16_t& c : out) c = kUpperTable[c];
  return out;
}

bool Contains(TextView text, TextView needle) { return text.find(needle) != TextView::npos; }
bool StartsWith(TextView text, TextView prefix) { return text.starts_with(prefix); }
bool EndsWith(TextView text, TextView suffix) { return text.ends_with(suffix); }
bool ContainsNoCase(TextView text, TextView needle) { return Contains(Upper(text), Upper(needle)); }
bool StartsWithNoCase(TextView text, TextView prefix) {
  return StartsWith(Upper(text), Upper(prefix));
}
bool EqualsNoCase(TextView a, TextView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (kUpperTable[a[i]] != kUpperTable[b[i]]) return false;
  }
  return true;
}

int Position(TextView text, TextView needle, int start) {
  if (start < 1) start = 1;
  if (static_cast<size_t>(start) > text.size() + 1) return 0;
  const size_t pos = text.find(needle, static_cast<size_t>(start - 1));
  return pos == TextView::npos ? 0 : static_cast<int>(pos) + 1;
}

std::vector<Text> Split(TextView text, TextView separator) {
  std::vector<Text> items;
  if (separator.empty()) {
    items.emplace_back(text);
    return items;
  }
  size_t from = 0;
  for (;;) {
    const size_t pos = text.find(separator, from);
    if (pos == TextView::npos) break;
    items.emplace_back(text.substr(from, pos - from));
    from = pos + separator.size();
  }
  items.emplace_back(text.substr(from));
  return items;
}

Text Join(const std::vector<Text>& items, TextView separator) {
  Text out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

Text ReplaceAll(TextView text, TextView from, TextView to) {
  if (from.empty()) return Text(text);
  Text out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(from, pos);
    if (hit == TextView::npos) break;
    out += text.substr(pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out += text.substr(pos);
  return out;
}

Text ReplaceUntilGone(TextView text, TextView from, TextView to) {
  Text out(text);
  // A replacement that contains `from` again would never finish: one pass then.
  if (from.empty() || Contains(to, from)) return ReplaceAll(out, from, to);
  while (Contains(out, from)) out = ReplaceAll(out, from, to);
  return out;
}

// --- keys ----------------------------------------------------------------------------------------

Text UpperTrim(TextView text) { return Upper(Trim(text)); }

Text CompactKey(TextView text) {
  return RemoveIf(UpperTrim(text), [](char16_t c) {
    return c == u' ' || c == u'-' || c == u'_' || c == u'.';
  });
}

Text ModelKey(TextView text) {
  const Text key = CutAt(CutAt(UpperTrim(text), u" ("), u" - ");
  return CompactKey(key);
}

Text AlnumKey(TextView text) {
  return RemoveIf(UpperTrim(text), [](char16_t c) {
    return !((c >= u'A' && c <= u'Z') || IsAsciiDigit(c));
  });
}

Text PunctuationKey(TextView text) {
  return RemoveIf(UpperTrim(text), [](char16_t c) {
    return TextView(u".,:;-_()[]|").find(c) != TextView::npos;
  });
}

// --- validators ----------------------------------------------------------------------------------

bool IsIPv4Address(TextView text) {
  if (text.empty()) return false;
  const std::vector<Text> parts = Split(text, u".");
  if (parts.size() != 4) return false;
  for (const Text& part : parts) {
    if (part.empty() || part.size() > 3) return false;
    for (char16_t c : part) {
      if (!IsAsciiDigit(c)) return false;
    }
  }
  return true;
}

bool IsUsableName(TextView text) {
  const Text t = Trim(text);
  return !t.empty() && !IsIPv4Address(t);
}

bool IsUsableMac(TextView mac) {
  if (mac.empty()) return false;
  const Text key = UpperTrim(ReplaceAll(mac, u"-", u":"));
  return !StartsWith(key, u"00:00:00") && !StartsWith(key, u"FF:FF:FF");
}

bool IsLocallyAdministeredMac(TextView mac) {
  if (mac.empty()) return false;
  const Text bare = Trim(RemoveIf(Text(mac), [](char16_t c) { return c == u':' || c == u'-'; }));
  if (bare.size() < 2) return false;
  // The first octet, read as hexadecimal up to the first non-hexadecimal character.
  int octet = 0;
  for (size_t i = 0; i < 2; ++i) {
    const int digit = HexValue(bare[i]);
    if (digit < 0) break;
    octet = octet * 16 + digit;
  }
  return (octet & 2) != 0;
}

bool IsMeaningfulHostName(TextView name) {
  const Text t = Trim(name);
  if (t.empty() || IsIPv4Address(t)) return false;
  const Text upper = Upper(t);
  if (upper == u"NO HOST" || upper == u"UNKNOWN" || upper == u"SCONOSCIUTO") return false;
  static constexpr TextView kGenericKeys[] = {u"ANDROID", u"IPHONE",  u"IPAD",  u"WINDOWS",
                                              u"DESKTOP", u"LAPTOP",  u"PHONE", u"SMARTPHONE"};
  static_assert(std::size(kGenericKeys) == 8);
  const Text key = AlnumKey(t);
  if (key.size() <= 3) return false;
  for (TextView generic : kGenericKeys) {
    if (key == generic) return false;
  }
  return true;
}

Text FirstListMatch(TextView text, TextView keywords) {
  const Text upper = Upper(text);
  for (const Text& word : Split(keywords, u"|")) {
    Text key = UpperTrim(word);
    if (!key.empty() && Contains(upper, key)) return key;
  }
  return Text();
}

// --- NameList operations -------------------------------------------------------------------------

Text MergeUniqueList(TextView list, TextView more) {
  Text result = Trim(list);
  const Text extra = Trim(more);
  if (extra.empty()) return result;
  // Keys of the result's items as it grows; the existing items are compared trimmed.
  std::vector<Text> keys;
  if (!result.empty()) {
    for (const Text& item : Split(result, kListSeparator)) keys.push_back(UpperTrim(item));
  }
  for (const Text& raw : Split(extra, kListSeparator)) {
    const Text item = Trim(raw);
    if (item.empty()) continue;
    Text key = Upper(item);
    bool present = false;
    for (const Text& k : keys) {
      if (k == key) {
        present = true;
        break;
      }
    }
    if (present) continue;
    AppendItem(result, item);
    keys.push_back(std::move(key));
  }
  return result;
}

Text MergeNameIntoList(TextView list, TextView name, TextView exclude) {
  Text clean = ReplaceAll(ReplaceAll(name, u"&nbsp;", u" "), u"&#160;", u" ");
  clean = Trim(ReplaceUntilGone(clean, u"  ", u" "));
  Text trimmed_list = Trim(list);
  if (clean.empty() || clean == exclude || IsIPv4Address(clean) || CompactKey(clean).empty()) {
    return trimmed_list;
  }
  if (trimmed_list.empty()) return clean;

  const Text compact = CompactKey(clean);
  const Text model = ModelKey(clean);
  bool present = false;
  Text result;
  for (const Text& item : ListItems(trimmed_list)) {
    if (CompactKey(item) == compact) {
      present = true;
      AppendItem(result, item);
      continue;
    }
    const Text item_model = ModelKey(item);
    if (!item_model.empty() && item_model == model) {
      present = true;
      AppendItem(result, clean.size() > item.size() ? TextView(clean) : TextView(item));
      continue;
    }
    AppendItem(result, item);
  }
  if (!present) AppendItem(result, clean);
  return result;
}

Text MergeNameLists(TextView old_list, TextView new_list, TextView exclude) {
  Text result;
  for (TextView source : {old_list, new_list}) {
    for (const Text& item : Split(ReplaceAll(source, u" / ", kListSeparator), kListSeparator)) {
      result = MergeNameIntoList(result, item, exclude);
    }
  }
  return result;
}

Text NormalizeListField(TextView field) {
  Text text;
  if (StartsWith(field, u"#E#")) {
    text = ReplaceAll(field.substr(3), u"%0A", u"\n");
    text = ReplaceAll(text, u"%0D", u"\r");
    text = ReplaceAll(text, u"%7C", u"|");
    text = ReplaceAll(text, u"%25", u"%");
  } else {
    text = ReplaceAll(field, u" / ", kListSeparator);
  }
  text = Trim(text);
  if (text.empty()) return Text();
  return MergeUniqueList(Text(), text);
}

Text DropTcpPortItems(TextView list) {
  Text result;
  for (const Text& item : ListItems(list)) {
    if (!StartsWith(Upper(item), u"PORTE TCP:")) AppendItem(result, item);
  }
  return result;
}

Text RemoveRepeatedSegments(TextView list) {
  Text trimmed = Trim(list);
  if (trimmed.empty() || !Contains(trimmed, kListSeparator)) return trimmed;

  std::vector<Text> kept;
  std::vector<Text> kept_upper;
  for (Text item : ListItems(trimmed)) {
    Text upper = Upper(item);
    bool drop = false;
    for (const Text& v : kept_upper) {
      // The head of a kept item: the part before its first "-" unless that "-" leads.
      const size_t dash = v.find(u'-');
      const TextView head = (dash != Text::npos && dash != 0) ? TextView(v).substr(0, dash) : TextView(v);
      if (!head.empty() && upper.size() > head.size() && StartsWith(upper, head) &&
          upper[head.size()] == u'.') {
        item.erase(0, head.size());
        upper.erase(0, head.size());
        break;
      }
      if (upper == v) {
        drop = true;
        break;
      }
    }
    if (drop) continue;
    kept.push_back(std::move(item));
    kept_upper.push_back(std::move(upper));
  }
  return Join(kept, kListSeparator);
}

}  // namespace tarvolis
