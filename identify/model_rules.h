// Rules on announced model texts and HTTP server banners, and the late vendor rules.
// The text operations are complete; the slot rules that are not built yet (banner rules, old
// camera, late vendor, Gigaset and dishwasher rules) leave the slot unchanged.
#pragma once

#include <cstdint>

#include "identify/text.h"

namespace tarvolis {

// The trimmed text with the label of the last known banner it matches appended.
Text AnnotateHttpServer(TextView text);
// Renames Time Capsule items of a ZimaOS host to the virtual service and collapses repeats.
Text RenameTimeCapsule(TextView list, TextView hostNames);
int32_t TypeFromModel(TextView text, int32_t type);
int32_t OsFromModel(TextView text, int32_t os);
int32_t TypeFromCastName(TextView banner, int32_t type);
bool IsRealtekVendor(TextView vendor);
bool IsChongqingFuguiVendor(TextView vendor);
bool IsZimaTimeMachine(TextView hostNames, TextView model, TextView probeNames);
// ports play no part; the address must equal the ZimaServerAddress installation setting.
bool IsZimaRealServer(TextView ip, TextView hostNames, TextView ports);
Text FindSynologyModel(TextView text);
Text SynologyDescription(TextView vendor, TextView model, TextView probeNames,
                         TextView description);

// Slot rules; the caller holds StatusMutex.
void ApplyHttpBannerRules(int32_t slot, TextView banner);
void ApplyOldDlinkCamRule(int32_t slot, TextView ports);
void ApplyLateVendorRules(int32_t slot, TextView vendor);
void ApplyGigasetRule(int32_t slot);
void ApplyDishwasherRule(int32_t slot);

}  // namespace tarvolis
