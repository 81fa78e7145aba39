// Host-name and product rules run on every update of a slot: host keywords, vendor-and-host
// pairs, Sonoff and TP-Link model lists, Tuya and Wi-Fi words, Samsung phone codes, phone, watch,
// Apple, PC and distribution words, the tablet word and the Fire OS correction.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tarvolis {

struct HostRuleInput {
  int32_t slot = 0;
  Text key;              // the registration key
  Text effectiveVendor;  // vendor the rules read
  Text hostWords;        // the slot's host names, upper-cased
  Text model;            // the probed model text (the TP-Link lists read it)
  Text vclass;           // the probed DHCP vendor class
};

struct HostRuleOutput {
  int32_t* ruleOs = nullptr;    // OsCode candidate, overwritten by matching rules
  int32_t* probedOs = nullptr;  // the probed code, corrected for Fire OS on other vendors
  Text* rulePhrase = nullptr;   // phrase of the prefix rules (the Redmi label goes here)
  bool pcWordsFound = false;
};

// Runs the rules in their order on the slot: sets DeviceType and a few OS and description
// columns of the slot, *ruleOs and *probedOs; phrases go to PendingPhrases(). A slot outside the
// table is left alone. The caller holds StatusMutex.
void ApplyHostProductRules(const HostRuleInput& in, HostRuleOutput& out);

}  // namespace tarvolis
