// The user lists: custom device names, icon overrides, the trust and observation lists, the
// alert settings and the 4K flag, plus the small device tests that work on the same keys.
//
// Every device-keyed list is keyed by DeviceKey (model/device_keys.h); nothing is stored under
// the empty key. Names and icons are held in memory (DeviceNamesMutex, IconOverrideMutex) and
// their files rewritten whole on every change; the trust and observation lists live only in
// their files (TrustFileMutex) and are read each time. Lock order: StatusMutex first, then one
// of these. Files are rewritten atomically: a failed write keeps the old file whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/text.h"
#include "model/device_table.h"

namespace tarvolis {

// A custom name is cut to this many characters.
inline constexpr int32_t kCustomNameMaxLength = 60;

inline constexpr const char* ObservationFileName = "osservazione_config.txt";

// The trust and observation files: their names in AppDir (the working directory), or relative
// to the working directory while AppDir is not set.
std::string TrustFilePath();
std::string ObservationFilePath();

// ---- Custom names (DeviceNamesMutex) ------------------------------------------------------------

// Replaces the in-memory list with the entries of DeviceNamesPath (nothing when it cannot be
// read): "KEY|name" lines, key upper-cased, name trimmed and cut to 60 characters; lines
// without a key or a name are skipped; a key listed twice keeps both (the first is used).
void LoadDeviceNames();
// The name stored for the device's key, "" when none or when the device has no key.
Text CustomNameFor(TextView mac, TextView hostNames);
// The same by the device's key (DeviceKey).
Text CustomNameForKey(TextView key);
// Stores (non-empty name) or removes (empty name: every entry of the key) the device's name and
// rewrites the file, also when nothing changed. The name is trimmed, "|" becomes a blank, cut to 60 characters. A new
// key is not stored when the list is full. Nothing for a device without a key.
void SetDeviceName(TextView mac, TextView hostNames, TextView name);
// Rewrites DeviceNamesPath from the list; false when the write failed (the old file stays).
bool SaveDeviceNames();
// The name dialog's save: stores the name for the slot's device and shows it at once
// (DeviceCustomName, trimmed); nothing for a slot outside the table. Takes StatusMutex.
void SetSlotCustomName(int32_t slot, TextView name);
// DeviceCustomName of the slot set from the name stored for key, the slot's DeviceKey, and
// returned. The caller holds StatusMutex; the slot lies within the table.
const Text& RefreshCustomName(int32_t slot, TextView key);

// ---- Icon overrides (IconOverrideMutex) ---------------------------------------------------------

// Replaces the in-memory list with the entries of IconOverridePath: "KEY|N" lines with a
// DeviceTypeCode 0 < N < 100; other lines are skipped.
void LoadIconOverrides();
// The type code chosen for the device, -1 when none or when the device has no key.
int32_t IconOverrideFor(TextView mac, TextView hostNames);
// The chosen type code when there is one above 0, else type.
int32_t IconOverrideOr(TextView mac, TextView hostNames, int32_t type);
// The same two by the device's key (DeviceKey).
int32_t IconOverrideForKey(TextView key);
int32_t IconOverrideOrForKey(TextView key, int32_t type);
// Sets the device's code (0 < code < 100, else nothing) and rewrites the file; a new key on a
// full list changes and writes nothing.
void SetIconOverride(TextView mac, TextView hostNames, int32_t code);
// Removes every entry of the device's key and rewrites the file (also when none was there).
void RemoveIconOverride(TextView mac, TextView hostNames);
// Rewrites IconOverridePath from the list; false when the write failed.
bool SaveIconOverrides();

// ---- Trust list (TrustFileMutex) -----------------------------------------------------------------

// Appends the key (trimmed, upper-cased) to the trust file unless it is already listed (in any
// case, with any blanks); the file is rewritten with its lines trimmed and upper-cased. Nothing
// for an empty key. The caller holds StatusMutex.
void TrustListAdd(TextView key);
// Sets trusted[i] = 1 for every slot 0 .. count-1 (at most MaxDevices) whose DeviceKey of macs[i]
// and hostNames[i] is listed in the trust file; never clears a mark. The caller holds
// StatusMutex.
void MarkTrustedDevices(const DeviceTable::Column<Text>& macs,
                        const DeviceTable::Column<Text>& hostNames,
                        DeviceTable::Column<uint8_t>& trusted, int32_t count);
// Lists the slot's key in the trust file when DeviceTrusted of the slot is 1, else unlists it;
// every other key of the file is kept. Takes StatusMutex, then TrustFileMutex. True without a
// change for a slot without a key; false for a slot outside 0 .. MaxDevices-1 or a failed write.
bool SaveTrustList(int32_t slot);
// Flips DeviceTrusted of the slot (under StatusMutex) and saves the trust list; nothing for a
// slot outside 0 .. MaxDevices-1.
void ToggleTrust(int32_t slot);

// ---- Observation list (TrustFileMutex; never takes StatusMutex) -------------------------------

// 1 when the key (trimmed, upper-cased) is listed in the observation file, else 0.
int32_t IsObservedKey(TextView key);
// DeviceObserved of the slot from the observation file (0 for a slot without a key). The caller
// holds StatusMutex; nothing for a slot outside 0 .. MaxDevices-1.
void RefreshObservedFlag(int32_t slot);
// Lists (flag 1) or unlists (flag 0) the key, rewriting the file with its other lines trimmed,
// upper-cased and without repeats of the key. Nothing for an empty key.
void SetObservation(TextView key, int32_t flag);
// Flips DeviceObserved of the slot (under StatusMutex) and lists or unlists its key; false,
// changing nothing, for a slot without a key or outside 0 .. MaxDevices-1.
bool ToggleObservation(int32_t slot);

// ---- Alert settings ------------------------------------------------------------------------------

// The alert switch (0 off, 1 on); written on the main thread, read by the mail threads.
std::atomic<int32_t>& EmailAlertEnabled();
// The recipient address, copied under its own small lock (the mail threads read it).
Text AlertRecipient();
void SetAlertRecipient(TextView recipient);

// Reads EmailAlertPath: line 1 "1" switches alerts on, line 2 is the recipient (trimmed). Alerts
// end up off whenever the recipient is not a valid address.
void LoadEmailAlertConfig();
// Writes the switch ("1"/"0") and the recipient to EmailAlertPath; false when the write failed.
bool SaveEmailAlertConfig();
// 1 when the trimmed text has an "@" that is not first, at least three characters after it of
// which one is ".", and no blank (no code unit up to 32) and no "|"; else 0.
int32_t IsValidEmail(TextView text);

// ---- 4K flag -------------------------------------------------------------------------------------

// 1 when Display4kPath holds a first line that reads "1", "4K" or "TRUE" (trimmed, any case).
int32_t ReadDisplay4kFlag();

// ---- Device tests --------------------------------------------------------------------------------

// 1 when b is a + 1 as a 48-bit number (both six ":"-separated two-digit hex parts), else 0.
int32_t IsNextMac(TextView a, TextView b);
// 1 when the slot and another slot of the same /24 are the two ports of the configured two-port
// NAS (setting DualPortNasHost): both of its maker, consecutive hardware addresses, the same
// host-name key. The caller holds StatusMutex.
int32_t IsSecondNasPort(int32_t slot);
// The same test against the given NAS host name; 0 when that name is empty.
int32_t IsSecondNasPort(int32_t slot, TextView nasHost);
// 1 when "|" + ip + "|" occurs in StalledIps (0 for ""); the caller holds StatusMutex.
int32_t IsMarkedIp(TextView ip);
// The vendor's first word, "-" and the last two bytes of the address, or "no host" when either
// text is empty or no name can be formed.
Text FallbackHostName(TextView vendor, TextView mac);

// Tests: empties the name and icon lists and resets the alert settings to their start values.
void ResetUserListsForTest();

}  // namespace tarvolis
