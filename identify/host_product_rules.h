// Host-name and product rules run on every update of a slot: host keywords, vendor-and-host
// pairs, model lists, phone, watch, PC and distribution words.
// Not built yet: no rule fires.
#pragma once

#include <cstdint>

#include "identify/text.h"

namespace tarvolis {

struct HostRuleInput {
  int32_t slot = 0;
  Text key;              // the registration key
  Text effectiveVendor;  // vendor the rules read
  Text hostWords;        // the slot's host names, upper-cased
};

struct HostRuleOutput {
  int32_t* ruleOs = nullptr;    // OsCode candidate, overwritten by matching rules
  int32_t* probedOs = nullptr;  // the probed code, corrected for Fire OS on other vendors
  Text* rulePhrase = nullptr;   // phrase of the prefix rules (the Redmi label goes here)
  bool pcWordsFound = false;
};

// Runs the rules in their order on the slot; phrases go to PendingPhrases(). The caller holds
// StatusMutex.
void ApplyHostProductRules(const HostRuleInput& in, HostRuleOutput& out);

}  // namespace tarvolis
