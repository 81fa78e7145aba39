// Model, banner and late vendor rules that act on one slot of the device table.
#pragma once

#include <cstdint>

namespace tarvolis {

// A TP-Link range extender recognised by its model word: typed and described as such. 1 when
// applied, else 0. The caller holds StatusMutex and passes a slot below DeviceCount.
int32_t ApplyTpLinkExtenderRule(int32_t s);

}  // namespace tarvolis
