// Description phrases: joining, pruning and cleaning PhraseList texts.
//
// PhraseList: phrases joined by " - ", in the order they were added; a phrase may hold single
// hyphens ("Wi-Fi"). A word is a maximal run of code units other than the blank (32); word
// operations rejoin the kept words with single blanks. Every function is pure.
#pragma once

#include "base/text.h"

namespace tarvolis {

// The PhraseList separator.
inline constexpr TextView kPhraseSeparator = u" - ";

// a + " - " + b, unless b is empty or already contained in a (case-insensitive).
Text AppendPhrase(TextView a, TextView b);
// The list without empty items and without items equal (case-insensitive) to the phrase.
Text RemoveDashItem(TextView list, TextView phrase);
// Drops each word whose PunctuationKey repeats that of the latest earlier word with a key.
Text DropRepeatedWords(TextView text);
// Joins two descriptions without repeating the text they overlap in.
Text JoinDescription(TextView first, TextView second, TextView separator);
// 1-based position of the first case-insensitive whole-word occurrence at or after start; 0 when
// none or when the text is shorter than start.
int FindWholeWord(TextView text, TextView word, int start);
// The description as shown: repeated category words removed from later phrases.
Text StripCategoryWords(TextView description);
// The shown form of a slot's description, or of its rule description when the description is
// empty after trimming.
Text ShownDescription(TextView description, TextView ruleDescription);
// Removes every whole-word occurrence of the phrase after the first one.
Text RemoveRepeatedPhrase(TextView text, TextView phrase);
// Keeps only the first place of each word whose PunctuationKey has 3+ characters (except PRO, MAX,
// ULTRA, PLUS).
Text RemoveRepeatedWords(TextView text);
// A model text without repeated words, repeated brand phrases and stray separators.
Text CleanModelText(TextView text);

}  // namespace tarvolis
