// Text primitives, comparison keys, validators and NameList operations.
//
// Every function here is pure: no state, no lock, callable from any thread. Texts are 16-bit code
// units (base/text.h). Positions are 1-based, 0 meaning "not found".
//
// NameList: items joined by " | "; items keep their arrival order, are never empty and never
// contain " | ". Two items are the same when equal after Trim and Upper (host names use the
// stronger CompactKey/ModelKey comparison of MergeNameIntoList).
#pragma once

#include <vector>

#include "base/text.h"

namespace tarvolis {

// The NameList item separator.
inline constexpr TextView kListSeparator = u" | ";

// --- primitives ----------------------------------------------------------------------------------

// Removes every leading and trailing code unit of value 32 or less; inner blanks stay.
Text Trim(TextView text);
// Upper-cases one code unit: ASCII, and the lower-case letters of Latin-1, Latin Extended, Greek,
// Coptic, Cyrillic and Armenian (Unicode simple upper-case mapping, one code unit to one).
char16_t UpperChar(char16_t c);
// Upper-cases every code unit with UpperChar.
Text Upper(TextView text);

// Exact code-unit comparisons; an empty needle is contained in every text.
bool Contains(TextView text, TextView needle);
bool StartsWith(TextView text, TextView prefix);
bool EndsWith(TextView text, TextView suffix);
// Case-insensitive forms: both sides upper-cased first.
bool ContainsNoCase(TextView text, TextView needle);
bool StartsWithNoCase(TextView text, TextView prefix);
bool EqualsNoCase(TextView a, TextView b);

// 1-based position of the first occurrence of needle at or after the 1-based start; 0 when none.
int Position(TextView text, TextView needle, int start = 1);
// Cuts at every occurrence of the separator, left to right, without overlap; empty items are
// kept; a text without the separator (and the empty text) gives one item.
std::vector<Text> Split(TextView text, TextView separator);
// Joins items with the separator.
Text Join(const std::vector<Text>& items, TextView separator);
// Replaces every occurrence, left to right, without overlap, in one pass.
Text ReplaceAll(TextView text, TextView from, TextView to);
// Replaces `from` by `to` repeatedly until no occurrence is left (e.g. "  " by " ").
// `to` must be shorter than `from`, so the loop ends.
Text ReplaceUntilGone(TextView text, TextView from, TextView to);

// --- keys (all start from Upper(Trim(text))) ------------------------------------------------------

// Upper(Trim(text)).
Text UpperTrim(TextView text);
// UpperTrim without " ", "-", "_" and ".".
Text CompactKey(TextView text);
// UpperTrim cut before the first " (" and then before the first " - " (each cut trimmed), then as
// CompactKey.
Text ModelKey(TextView text);
// UpperTrim keeping only "A"-"Z" and "0"-"9".
Text AlnumKey(TextView text);
// UpperTrim without . , : ; - _ ( ) [ ] | (blanks stay).
Text PunctuationKey(TextView text);

// --- validators ----------------------------------------------------------------------------------

// Four "."-separated parts of 1-3 ASCII digits each, on the text as passed (not trimmed).
bool IsIPv4Address(TextView text);
// Trim(text) non-empty and not an IPv4 address.
bool IsUsableName(TextView text);
// Non-empty, and not starting with 00:00:00 or FF:FF:FF ("-" read as ":", trimmed, upper-cased).
bool IsUsableMac(TextView mac);
// Bit 1 of the first octet, read as hexadecimal after removing ":" and "-".
bool IsLocallyAdministeredMac(TextView mac);
// Whether a host name can stand for a device's identity.
bool IsMeaningfulHostName(TextView name);
// keywords: words separated by "|"; returns the first (trimmed, upper-cased, non-empty) word
// contained in Upper(text), in that upper-case form; "" when none.
Text FirstListMatch(TextView text, TextView keywords);

// --- NameList operations -------------------------------------------------------------------------

// Trim(list) with the items of `more` appended that it does not hold yet (case-insensitive).
Text MergeUniqueList(TextView list, TextView more);
// Adds a host name to a host-name list, matching by CompactKey and ModelKey; `exclude` (the
// device's address) is never added.
Text MergeNameIntoList(TextView list, TextView name, TextView exclude);
// Rebuilds old then new through MergeNameIntoList (" / " read as " | ").
Text MergeNameLists(TextView old_list, TextView new_list, TextView exclude);
// A list field read back from the device cache: "#E#" escaped or " / " separated, de-duplicated.
Text NormalizeListField(TextView field);
// The list without items starting (case-insensitive) with "PORTE TCP:".
Text DropTcpPortItems(TextView list);
// Display form: repeated items dropped, "name.domain" after "name" cut to ".domain".
Text RemoveRepeatedSegments(TextView list);

}  // namespace tarvolis
