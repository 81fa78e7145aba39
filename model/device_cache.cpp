#include "model/device_cache.h"

#include <optional>
#include <string>

#include "base/text_keys.h"
#include "model/device_codes.h"
#include "model/host_caches.h"
#include "model/key_files.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "platform/files.h"

namespace tarvolis {

namespace {

constexpr TextView kEscapedPrefix = u"#E#";
constexpr TextView kUnknownVendor = u"SCONOSCIUTO";

// Guarded by DeviceCacheMutex.
std::vector<DeviceCacheEntry>& Cache() {
  static auto* cache = new std::vector<DeviceCacheEntry>();
  return *cache;
}

// The cache key of an address: trimmed and upper-cased; "" when it must not be cached.
Text CacheAddress(TextView mac) {
  Text address = UpperTrim(mac);
  if (!IsUsableMac(address) || IsLocallyAdministeredMac(address)) return Text();
  return address;
}

bool IsUnknownVendor(TextView vendor) { return vendor.empty() || EqualsNoCase(vendor, kUnknownVendor); }

// Field 0 is written unescaped: an address holding a field or line separator cannot be stored.
bool IsWritableAddress(TextView address) {
  return address.find_first_of(TextView(u"|\r\n\0", 4)) == TextView::npos;
}

Text EntryLine(const DeviceCacheEntry& e) {
  Text line = e.mac;
  for (const Text* field : {&e.vendor, &e.model, &e.httpServer, &e.dhcpClass}) {
    line += u'|';
    line += EscapeCacheField(*field);
  }
  for (int32_t code : {e.osScan, e.osAssigned, e.osFinal, e.type}) {
    line += u'|';
    line += AsciiText(std::to_string(code).c_str());
  }
  line += u'|';
  line += EscapeCacheField(e.probeNames);
  line += u'|';
  line += EscapeCacheField(e.hostNames);
  return line;
}

// One file line as an entry; nullopt for a line to skip.
std::optional<DeviceCacheEntry> ParseEntryLine(TextView line) {
  const std::vector<Text> f = Split(line, u"|");
  if (f.size() < 10) return std::nullopt;
  DeviceCacheEntry e;
  e.mac = CacheAddress(f[0]);
  if (e.mac.empty()) return std::nullopt;
  e.vendor = UnescapeField(f[1]);
  e.model = NormalizeListField(f[2]);
  e.httpServer = NormalizeListField(f[3]);
  e.dhcpClass = NormalizeListField(f[4]);
  e.osScan = ReadLeadingInteger(f[5]);
  e.osAssigned = ReadLeadingInteger(f[6]);
  e.osFinal = ReadLeadingInteger(f[7]);
  e.type = ReadLeadingInteger(f[8]);
  e.probeNames = DropTcpPortItems(NormalizeListField(f[9]));
  if (f.size() >= 11) e.hostNames = UnescapeField(f[10]);
  return e;
}

}  // namespace

Text EscapeCacheField(TextView text) {
  Text out(kEscapedPrefix);
  for (char16_t c : text) {
    switch (c) {
      case u'%': out += u"%25"; break;
      case u'|': out += u"%7C"; break;
      case u'\r': out += u"%0D"; break;
      case u'\n': out += u"%0A"; break;
      case u'\0': break;
      default: out += c;
    }
  }
  return out;
}

Text UnescapeField(TextView field) {
  if (!StartsWith(field, kEscapedPrefix)) return Text(field);
  // Every "%" of an escaped text starts one escape, so decoding "%25" last cannot form a new one.
  Text text = ReplaceAll(field.substr(kEscapedPrefix.size()), u"%0A", u"\n");
  text = ReplaceAll(text, u"%0D", u"\r");
  text = ReplaceAll(text, u"%7C", u"|");
  return ReplaceAll(text, u"%25", u"%");
}

void LoadDeviceCache() {
  const auto lines = ReadTextLines(Paths().DeviceCachePath);
  if (!lines) return;
  std::vector<DeviceCacheEntry>& cache = Cache();
  for (const Text& line : *lines) {
    if (cache.size() >= static_cast<size_t>(kCacheCapacity)) break;
    if (auto entry = ParseEntryLine(line)) cache.push_back(std::move(*entry));
  }
}

int32_t FindDeviceCacheIndex(TextView mac) {
  const Text address = CacheAddress(mac);
  if (address.empty()) return -1;
  const std::vector<DeviceCacheEntry>& cache = Cache();
  for (size_t i = 0; i < cache.size(); ++i)
    if (cache[i].mac == address) return static_cast<int32_t>(i);
  return -1;
}

void ApplyCachesToDevice(int32_t slot) {
  if (slot < 0 || slot >= MaxDevices) return;
  DeviceTable& d = Devices();
  const Text address = CacheAddress(d.DeviceMac[slot]);
  if (address.empty()) return;

  const Text names = LookupHostCache(address);
  if (!names.empty()) d.DeviceHostNames[slot] = MergeNameLists(d.DeviceHostNames[slot], names, d.DeviceIp[slot]);

  {
    ScopedLock lock(Mutexes().DeviceCacheMutex);
    const int32_t index = FindDeviceCacheIndex(address);
    if (index >= 0) {
      const DeviceCacheEntry& e = Cache()[index];
      if (IsUnknownVendor(d.DeviceVendor[slot]) && !e.vendor.empty()) d.DeviceVendor[slot] = e.vendor;
      if (!e.model.empty()) d.DeviceModel[slot] = MergeUniqueList(d.DeviceModel[slot], e.model);
      if (!e.httpServer.empty())
        d.DeviceHttpServer[slot] = MergeUniqueList(d.DeviceHttpServer[slot], e.httpServer);
      if (!e.dhcpClass.empty()) d.DeviceDhcpClass[slot] = MergeUniqueList(d.DeviceDhcpClass[slot], e.dhcpClass);
      if (!e.hostNames.empty())
        d.DeviceHostNames[slot] = MergeNameLists(d.DeviceHostNames[slot], e.hostNames, d.DeviceIp[slot]);
      if (!e.probeNames.empty())
        d.DeviceProbeNames[slot] = MergeUniqueList(d.DeviceProbeNames[slot], DropTcpPortItems(e.probeNames));
      if (e.osScan > 0) d.DeviceOsScan[slot] = MergeOsCode(d.DeviceOsScan[slot], e.osScan);
      if (e.osAssigned > 0) d.DeviceOsAssigned[slot] = MergeOsCode(d.DeviceOsAssigned[slot], e.osAssigned);
      if (e.type > 0) d.DeviceType[slot] = e.type;
    }
  }

  d.DeviceOsFinal[slot] = PreferDistroOs(d.DeviceOsAssigned[slot], d.DeviceOsScan[slot]);
}

void FillDeviceInfoFromCache(TDeviceInfo& info) {
  ScopedLock lock(Mutexes().DeviceCacheMutex);
  const int32_t index = FindDeviceCacheIndex(info.mac);
  if (index < 0) return;
  const DeviceCacheEntry& e = Cache()[index];
  if (IsUnknownVendor(info.vendor)) info.vendor = e.vendor;
  if (info.model.empty()) info.model = e.model;
  if (info.httpServer.empty()) info.httpServer = e.httpServer;
  if (info.vclass.empty()) info.vclass = e.dhcpClass;
  if (info.os == 0 && e.osScan > 0) info.os = e.osScan;
}

void UpdateDeviceCacheEntry(int32_t slot) {
  DeviceTable& d = Devices();
  if (slot < 0 || slot >= d.DeviceCount.load()) return;
  const Text address = CacheAddress(d.DeviceMac[slot]);
  if (address.empty() || !IsWritableAddress(address)) return;

  ScopedLock lock(Mutexes().DeviceCacheMutex);
  std::vector<DeviceCacheEntry>& cache = Cache();
  int32_t index = FindDeviceCacheIndex(address);
  if (index < 0) {
    if (cache.size() >= static_cast<size_t>(kCacheCapacity)) return;
    index = static_cast<int32_t>(cache.size());
    cache.push_back(DeviceCacheEntry{});
    cache.back().mac = address;
  }
  DeviceCacheEntry& e = cache[index];

  if (!IsUnknownVendor(d.DeviceVendor[slot])) e.vendor = d.DeviceVendor[slot];
  const Text& hostNames = d.DeviceHostNames[slot];
  if (!hostNames.empty() && hostNames != d.DeviceIp[slot] && !IsIPv4Address(hostNames)) e.hostNames = hostNames;
  if (!d.DeviceModel[slot].empty()) e.model = d.DeviceModel[slot];
  if (!d.DeviceHttpServer[slot].empty()) e.httpServer = d.DeviceHttpServer[slot];
  if (!d.DeviceDhcpClass[slot].empty()) e.dhcpClass = d.DeviceDhcpClass[slot];
  if (!d.DeviceProbeNames[slot].empty()) e.probeNames = DropTcpPortItems(d.DeviceProbeNames[slot]);
  if (d.DeviceOsScan[slot] > 0) e.osScan = d.DeviceOsScan[slot];
  if (d.DeviceOsAssigned[slot] > 0) e.osAssigned = d.DeviceOsAssigned[slot];
  if (d.DeviceOsFinal[slot] > 0) e.osFinal = d.DeviceOsFinal[slot];
  if (d.DeviceType[slot] > 0) e.type = d.DeviceType[slot];

  SaveDeviceCache();
}

void SaveDeviceCache() {
  std::vector<Text> lines;
  lines.reserve(Cache().size());
  for (const DeviceCacheEntry& e : Cache()) lines.push_back(EntryLine(e));
  RewriteTextLines(Paths().DeviceCachePath, lines);
}

std::vector<DeviceCacheEntry> DeviceCacheEntries() {
  ScopedLock lock(Mutexes().DeviceCacheMutex);
  return Cache();
}

void ResetDeviceCacheForTest() { Cache().clear(); }

}  // namespace tarvolis
