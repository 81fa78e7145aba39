// Rules on announced model texts and HTTP server banners, and the late vendor rules.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/text.h"

namespace tarvolis {

// The trimmed text with the label of the last known banner it matches appended.
Text AnnotateHttpServer(TextView text);
// Renames Time Capsule items of a ZimaOS host to the virtual service and collapses repeats.
Text RenameTimeCapsule(TextView list, TextView hostNames);
int32_t TypeFromModel(TextView text, int32_t type);
int32_t OsFromModel(TextView text, int32_t os);
// "ARCH" or "ARCHLINUX" as a word of its own (no letter on either side), in any case: Arch Linux,
// and not the ARCHER routers or a word that merely contains it.
bool HasArchLinuxWord(TextView text);
int32_t TypeFromCastName(TextView banner, int32_t type);
bool IsRealtekVendor(TextView vendor);
bool IsChongqingFuguiVendor(TextView vendor);
bool IsZimaTimeMachine(TextView hostNames, TextView model, TextView probeNames);
// ports play no part; the address must equal the ZimaServerAddress installation setting.
bool IsZimaRealServer(TextView ip, TextView hostNames, TextView ports);
Text FindSynologyModel(TextView text);
Text SynologyDescription(TextView vendor, TextView model, TextView probeNames,
                         TextView description);

// The text upper-cased, each separator turned into a blank, split at blanks; words trimmed,
// empty ones dropped.
std::vector<Text> ModelWords(TextView text, std::initializer_list<const char16_t*> separators);

// Slot rules and their shared steps; the caller holds StatusMutex. Slots outside the table are
// left alone.

// An embedded network device: assigned OS 6, shown OS the scanned distribution (17..23) or 6.
void SetNetworkDeviceOs(int32_t slot);
// Drops the phone and tablet phrases that an Apple guess left in DeviceDescription.
void RemoveApplePhrases(int32_t slot);
// Joins the phrase into DeviceDescription and recomputes DeviceDescriptionShown from it.
void JoinSlotDescription(int32_t slot, TextView phrase);

// Linux, "AGHP", cast names and "MICROSOFT-IIS" in the probed banner.
void ApplyHttpBannerRules(int32_t slot, TextView banner);
// "CHECKING LANGUAGE" host with RTSP or a D-Link word: an old camera. ports: a PortList.
void ApplyOldDlinkCamRule(int32_t slot, TextView ports);
// Realtek and Chongqing Fugui PC chips, then a ZimaOS Time Machine that is not the real server.
void ApplyLateVendorRules(int32_t slot, TextView vendor);
// Gigaset phones: type 91, assigned and shown OS 3.
void ApplyGigasetRule(int32_t slot);
// A "BSH HAUSGER" appliance: dishwasher when its host names say so, else washing machine.
void ApplyDishwasherRule(int32_t slot);

// Run on every slot each time a frame copies the table: a device still of a generic type
// (code 19 or below) whose probe names tell Ubuntu becomes a PC. True when the rule holds (the
// slot is a PC now). The caller holds StatusMutex; the slot lies within the table.
bool ApplyUbuntuPcRule(int32_t slot);

}  // namespace tarvolis
