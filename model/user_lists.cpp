// Custom names, icon overrides, the alert settings, the 4K flag and the device tests.
#include "model/user_lists.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "base/text_keys.h"
#include "model/device_codes.h"
#include "model/device_keys.h"
#include "model/installation_settings.h"
#include "model/key_files.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "platform/files.h"
#include "probes/smb_name.h"

namespace tarvolis {
namespace {

struct NameEntry {
  Text key;
  Text name;
};
struct IconEntry {
  Text key;
  int32_t type = 0;
};

// The two in-memory lists; created once, never destroyed.
struct UserLists {
  std::vector<NameEntry> names;  // DeviceNamesMutex
  std::vector<IconEntry> icons;  // IconOverrideMutex
};

UserLists& Lists() {
  static UserLists* const lists = new UserLists();
  return *lists;
}

struct AlertSettings {
  std::atomic<int32_t> enabled{0};
  std::mutex recipientMutex;  // leaf lock: nothing is taken while it is held
  Text recipient;
};

AlertSettings& Alerts() {
  static AlertSettings* const alerts = new AlertSettings();
  return *alerts;
}

bool IsOverrideCode(int32_t code) { return code > 0 && code < kTypeIconSlots; }

template <typename Entry>
const Entry* FindEntry(const std::vector<Entry>& entries, TextView key) {
  for (const Entry& e : entries)
    if (e.key == key) return &e;
  return nullptr;
}

// Value of hexadecimal digits read up to the first other character.
int HexPrefixValue(TextView text) {
  int value = 0;
  for (char16_t c : text) {
    int digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else break;
    value = value * 16 + digit;
  }
  return value;
}

bool HasNasMaker(TextView vendor) { return Contains(Upper(vendor), u"SYNOLOGY"); }

Text AddressPrefix(TextView ip) {
  const size_t dot = ip.rfind(u'.');
  return dot == TextView::npos ? Text() : Text(ip.substr(0, dot + 1));
}

}  // namespace

// ---- Custom names ------------------------------------------------------------------------------

void LoadDeviceNames() {
  ScopedLock lock(Mutexes().DeviceNamesMutex);
  std::vector<NameEntry>& names = Lists().names;
  names.clear();
  ReadKeyedLineFile(Paths().DeviceNamesPath, [&](KeyedLine& line) {
    Text name = Trim(line.value);
    if (!line.key.empty() && !name.empty()) {
      name.resize(std::min<size_t>(name.size(), kCustomNameMaxLength));
      names.push_back({std::move(line.key), std::move(name)});
    }
    return names.size() < static_cast<size_t>(kCacheCapacity);
  });
}

Text CustomNameFor(TextView mac, TextView hostNames) {
  return CustomNameForKey(DeviceKey(mac, hostNames));  // already trimmed and upper-cased
}

Text CustomNameForKey(TextView key) {
  if (key.empty()) return Text();
  ScopedLock lock(Mutexes().DeviceNamesMutex);
  const NameEntry* e = FindEntry(Lists().names, key);
  return e ? e->name : Text();
}

void SetDeviceName(TextView mac, TextView hostNames, TextView name) {
  const Text key = DeviceKey(mac, hostNames);
  if (key.empty()) return;
  Text clean = ReplaceAll(Trim(name), u"|", u" ");
  clean.resize(std::min<size_t>(clean.size(), kCustomNameMaxLength));

  ScopedLock lock(Mutexes().DeviceNamesMutex);
  std::vector<NameEntry>& names = Lists().names;
  auto it = std::find_if(names.begin(), names.end(), [&](const NameEntry& e) { return e.key == key; });
  if (clean.empty()) {
    // Every entry of the key goes: a later repeat (from a file that listed the key twice) would
    // otherwise bring back an old name the user has just cleared.
    std::erase_if(names, [&](const NameEntry& e) { return e.key == key; });
  } else if (it != names.end()) {
    it->name = clean;
  } else if (names.size() < static_cast<size_t>(kCacheCapacity)) {
    names.push_back({key, clean});
  }
  SaveDeviceNames();
}

bool SaveDeviceNames() {
  ScopedLock lock(Mutexes().DeviceNamesMutex);
  std::vector<KeyedLine> lines;
  for (const NameEntry& e : Lists().names) lines.push_back({e.key, e.name});
  return RewriteKeyedLineFile(Paths().DeviceNamesPath, lines);
}

// ---- Icon overrides ----------------------------------------------------------------------------

void LoadIconOverrides() {
  ScopedLock lock(Mutexes().IconOverrideMutex);
  std::vector<IconEntry>& icons = Lists().icons;
  icons.clear();
  ReadKeyedLineFile(Paths().IconOverridePath, [&](KeyedLine& line) {
    const int32_t code = ReadLeadingInteger(Trim(line.value));
    if (!line.key.empty() && IsOverrideCode(code)) icons.push_back({std::move(line.key), code});
    return icons.size() < static_cast<size_t>(kCacheCapacity);
  });
}

int32_t IconOverrideFor(TextView mac, TextView hostNames) { return IconOverrideForKey(DeviceKey(mac, hostNames)); }

int32_t IconOverrideForKey(TextView key) {
  if (key.empty()) return -1;
  ScopedLock lock(Mutexes().IconOverrideMutex);
  const IconEntry* e = FindEntry(Lists().icons, key);
  return e ? e->type : -1;
}

int32_t IconOverrideOr(TextView mac, TextView hostNames, int32_t type) {
  return IconOverrideOrForKey(DeviceKey(mac, hostNames), type);
}

int32_t IconOverrideOrForKey(TextView key, int32_t type) {
  const int32_t chosen = IconOverrideForKey(key);
  return chosen > 0 ? chosen : type;
}

void SetIconOverride(TextView mac, TextView hostNames, int32_t code) {
  const Text key = DeviceKey(mac, hostNames);
  if (key.empty() || !IsOverrideCode(code)) return;
  ScopedLock lock(Mutexes().IconOverrideMutex);
  std::vector<IconEntry>& icons = Lists().icons;
  for (IconEntry& e : icons) {
    if (e.key == key) {
      e.type = code;
      SaveIconOverrides();
      return;
    }
  }
  if (icons.size() >= static_cast<size_t>(kCacheCapacity)) return;
  icons.push_back({key, code});
  SaveIconOverrides();
}

void RemoveIconOverride(TextView mac, TextView hostNames) {
  const Text key = DeviceKey(mac, hostNames);
  if (key.empty()) return;
  ScopedLock lock(Mutexes().IconOverrideMutex);
  std::vector<IconEntry>& icons = Lists().icons;
  std::erase_if(icons, [&](const IconEntry& e) { return e.key == key; });
  SaveIconOverrides();
}

bool SaveIconOverrides() {
  ScopedLock lock(Mutexes().IconOverrideMutex);
  std::vector<KeyedLine> lines;
  for (const IconEntry& e : Lists().icons)
    if (e.type > 0) lines.push_back({e.key, AsciiText(std::to_string(e.type).c_str())});
  return RewriteKeyedLineFile(Paths().IconOverridePath, lines);
}

// ---- Alert settings ----------------------------------------------------------------------------

std::atomic<int32_t>& EmailAlertEnabled() { return Alerts().enabled; }

Text AlertRecipient() {
  AlertSettings& a = Alerts();
  std::lock_guard<std::mutex> lock(a.recipientMutex);
  return a.recipient;
}

void SetAlertRecipient(TextView recipient) {
  AlertSettings& a = Alerts();
  std::lock_guard<std::mutex> lock(a.recipientMutex);
  a.recipient = Text(recipient);
}

void LoadEmailAlertConfig() {
  const std::string& path = Paths().EmailAlertPath;
  if (FileType(path) == kFileRegular) {
    if (const auto lines = ReadTextLines(path)) {
      if (lines->size() > 0) EmailAlertEnabled() = Trim((*lines)[0]) == u"1" ? 1 : 0;
      if (lines->size() > 1) SetAlertRecipient(Trim((*lines)[1]));
    }
  }
  if (IsValidEmail(AlertRecipient()) == 0) EmailAlertEnabled() = 0;
}

bool SaveEmailAlertConfig() {
  const Text flag = EmailAlertEnabled().load() != 0 ? u"1" : u"0";
  return RewriteTextLines(Paths().EmailAlertPath, {flag, AlertRecipient()});
}

int32_t IsValidEmail(TextView text) {
  const Text t = Trim(text);
  const size_t at = t.find(u'@');
  if (at == Text::npos || at == 0) return 0;
  const TextView domain = TextView(t).substr(at + 1);
  if (domain.size() < 3) return 0;
  if (domain.find(u'.') == TextView::npos) return 0;
  // A blank is any code unit up to 32, as for Trim: a tab or another control character inside
  // the address would otherwise reach the mail commands.
  for (char16_t c : t)
    if (c <= 32 || c == u'|') return 0;
  return 1;
}

// ---- 4K flag -----------------------------------------------------------------------------------

int32_t ReadDisplay4kFlag() {
  const std::string& path = Paths().Display4kPath;
  if (FileType(path) != kFileRegular) return 0;
  const auto lines = ReadTextLines(path);
  if (!lines) return 0;
  const Text first = lines->empty() ? Text() : UpperTrim(lines->front());
  return first == u"1" || first == u"4K" || first == u"TRUE" ? 1 : 0;
}

// ---- Device tests ------------------------------------------------------------------------------

int32_t IsNextMac(TextView a, TextView b) {
  const std::vector<Text> pa = Split(UpperTrim(a), u":");
  const std::vector<Text> pb = Split(UpperTrim(b), u":");
  if (pa.size() != 6 || pb.size() != 6) return 0;
  int carry = 1;
  for (size_t i = 6; i-- > 0;) {
    if (pa[i].size() != 2 || pb[i].size() != 2) return 0;
    const int sum = HexPrefixValue(pa[i]) + carry;
    const int expected = sum == 256 ? 0 : sum;
    carry = sum == 256 ? 1 : 0;
    if (HexPrefixValue(pb[i]) != expected) return 0;
  }
  return carry == 0 ? 1 : 0;
}

int32_t IsSecondNasPort(int32_t slot) {
  return IsSecondNasPort(slot, Installation().Get("DualPortNasHost"));
}

int32_t IsSecondNasPort(int32_t slot, TextView nasHost) {
  const DeviceTable& d = Devices();
  const int32_t count = d.DeviceCount.load();
  if (slot < 0 || slot >= count) return 0;
  if (!HasNasMaker(d.DeviceVendor[slot])) return 0;
  // Without a configured NAS name nothing is that NAS (an empty key would match every
  // unnamed device).
  const Text nasKey = ModelKey(nasHost);
  if (nasKey.empty()) return 0;
  const Text hostKey = ModelKey(d.DeviceHostNames[slot]);
  if (hostKey != nasKey) return 0;
  const Text prefix = AddressPrefix(d.DeviceIp[slot]);
  for (int32_t j = 0; j < count; ++j) {
    if (d.DeviceIp[j] == d.DeviceIp[slot]) continue;
    if (!HasNasMaker(d.DeviceVendor[j])) continue;
    if (AddressPrefix(d.DeviceIp[j]) != prefix) continue;
    if (IsNextMac(d.DeviceMac[slot], d.DeviceMac[j]) == 0 && IsNextMac(d.DeviceMac[j], d.DeviceMac[slot]) == 0)
      continue;
    if (ModelKey(d.DeviceHostNames[j]) == hostKey) return 1;
  }
  return 0;
}

int32_t IsMarkedIp(TextView ip) {
  if (ip.empty()) return 0;
  Text item = u"|";
  item.append(ip);
  item.push_back(u'|');
  return Shared().StalledIps.find(item) != Text::npos ? 1 : 0;
}

Text FallbackHostName(TextView vendor, TextView mac) {
  // A view, not a static Text: scan threads call this and may run while the process exits.
  static constexpr TextView kNoHost = u"no host";
  if (vendor.empty() || mac.empty()) return Text(kNoHost);
  char out[128] = {};
  const std::string vendorBytes = TextToBytes(vendor);
  const std::string macBytes = TextToBytes(mac);
  if (VendorMacName(vendorBytes.c_str(), macBytes.c_str(), out, sizeof out) != 1) {
    return Text(kNoHost);
  }
  const Text name = Trim(EngineText(out, sizeof out));
  return name.empty() ? Text(kNoHost) : name;
}

void ResetUserListsForTest() {
  {
    ScopedLock lock(Mutexes().DeviceNamesMutex);
    Lists().names.clear();
  }
  {
    ScopedLock lock(Mutexes().IconOverrideMutex);
    Lists().icons.clear();
  }
  EmailAlertEnabled() = 0;
  SetAlertRecipient(Text());
}

void SetSlotCustomName(int32_t slot, TextView name) {
  ScopedLock lock(Mutexes().StatusMutex);
  DeviceTable& devices = Devices();
  if (slot < 0 || slot >= devices.DeviceCount.load() || slot >= MaxDevices) return;
  const size_t s = static_cast<size_t>(slot);
  SetDeviceName(devices.DeviceMac[s], devices.DeviceHostNames[s], name);
  devices.DeviceCustomName[s] = Trim(name);
}

const Text& RefreshCustomName(int32_t slot, TextView key) {
  DeviceTable& devices = Devices();
  devices.DeviceCustomName[slot] = CustomNameForKey(key);
  return devices.DeviceCustomName[slot];
}

bool ToggleObservation(int32_t slot) {
  if (slot < 0 || slot >= MaxDevices) return false;
  Text key;
  int32_t flag = 0;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    DeviceTable& d = Devices();
    key = DeviceKey(d.DeviceMac[slot], d.DeviceHostNames[slot]);
    if (key.empty()) return false;
    flag = d.DeviceObserved[slot] ? 0 : 1;
    d.DeviceObserved[slot] = static_cast<uint8_t>(flag);
  }
  SetObservation(key, flag);
  return true;
}

}  // namespace tarvolis
