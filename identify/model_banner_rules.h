// Model, banner and late vendor rules that act on one slot of the device table.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tarvolis {

// The first word of the text (upper-cased, split at blanks and list punctuation, trailing "."
// and ":" dropped) that starts with "TL-WPA", "TL-PA" or "TL-RE"; "" when none.
Text FindTpLinkExtenderModel(TextView text);

// A TP-Link range extender recognised by its model word: typed and described as such. 1 when
// applied, else 0 (also for a slot outside the table). The caller holds StatusMutex.
int32_t ApplyTpLinkExtenderRule(int32_t s);

}  // namespace tarvolis
