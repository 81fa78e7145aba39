#include "identify/register_device.h"

#include <algorithm>
#include <cstdio>

#include "base/text_keys.h"
#include "identify/device_types.h"
#include "identify/host_product_rules.h"
#include "identify/model_banner_rules.h"
#include "identify/model_rules.h"
#include "identify/observation_rules.h"
#include "identify/os_codes.h"
#include "identify/phrases.h"
#include "identify/port_rules.h"
#include "identify/vendor_tables.h"
#include "identify/vendor_words.h"
#include "model/device_cache.h"
#include "model/device_keys.h"
#include "model/key_files.h"
#include "model/local_address.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace tarvolis {

namespace {

constexpr int64_t kDeviceLimitWarningMs = 8000;
constexpr int32_t kGatewayType = kTypeModem;

Text JoinDesc(TextView a, TextView b) { return JoinDescription(a, b, u" - "); }

bool IsOwnAddress(TextView ip) {
  const Text local = ReadLocalIp();
  return !local.empty() && ip == local;
}

bool EndsInGatewaySuffix(TextView ip) {
  return EndsWith(ip, u".1.1") || EndsWith(ip, u".0.1") || EndsWith(ip, u".254");
}

bool IsUnknownVendor(TextView vendor) {
  const Text t = UpperTrim(vendor);
  return t.empty() || t == u"SCONOSCIUTO";
}

int32_t ShownOs(int32_t assigned, int32_t scan) {
  return PreferDistroOs((assigned == 0 && scan > 0) ? scan : assigned, scan);
}

// The trust list holds one key a line; a line equal to the key (trimmed, any case) trusts it.
bool KeyInTrustList(TextView key) {
  ScopedLock lock(Mutexes().TrustFileMutex);
  const std::string path = TrustFilePath();
  if (FileType(path) != 1) return false;
  const Text wanted = Upper(key);
  for (const Text& line : ReadKeyListFile(path))
    if (line == wanted) return true;
  return false;
}

Text TimeOfDay() {
  const LocalTime t = LocalNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return AsciiText(buf);
}

// The update of an existing slot, every step in order.
void UpdateSlot(int32_t s, TDeviceInfo& info, const Text& key, Observation& obs, int32_t alive,
                int32_t neighbourState) {
  DeviceTable& d = Devices();
  SharedState& g = Shared();
  const int32_t count = d.DeviceCount.load();

  if (obs.LaptopHint) d.DeviceLaptopVendor[s] = 1;
  if (obs.DesktopHint) d.DeviceDesktopVendor[s] = 1;

  if (alive == 1) {
    d.DeviceState[s] = kDeviceAnswered;
    d.DeviceMissedCycles[s] = 0;
  } else if (neighbourState == 2) {
    if (d.DeviceState[s] == kDeviceNotSeen) d.DeviceState[s] = kDeviceAnswered;
    d.DeviceMissedCycles[s] = 0;
  } else if (d.DeviceMissedCycles[s] == 0) {
    if (d.DeviceState[s] == kDeviceNotSeen) d.DeviceState[s] = kDeviceUnconfirmed;
  }

  const Text& ip = info.ip;
  if (IsOwnAddress(ip)) {
    d.DeviceState[s] = kDeviceThisComputer;
    d.DeviceTrusted[s] = 1;
    TrustListAdd(DeviceKey(d.DeviceMac[s], d.DeviceHostNames[s]));
  }

  if (EndsInGatewaySuffix(ip)) {
    d.DeviceState[s] = kDeviceGateway;
    d.DeviceType[s] = kGatewayType;
    g.GatewaySlot = s;
    if (EndsWith(ip, u".1.1") || EndsWith(ip, u".254")) {
      int32_t& assigned = d.DeviceOsAssigned[s];
      const int32_t scan = d.DeviceOsScan[s];
      if (assigned == kOsLinux || assigned == kOsAndroidOrIos || assigned < kOsAndroid) {
        assigned = kOsLinux;
        d.DeviceOsFinal[s] = (scan >= kOsLinuxEmbedded && scan <= kOsFedora) ? scan : kOsLinux;
      } else if (assigned == kOsLinuxEmbedded || assigned == kOsLinuxNas) {
        d.DeviceOsFinal[s] = (scan >= kOsDebian && scan <= kOsFedora) ? scan : assigned;
      } else {
        d.DeviceOsFinal[s] = assigned;
      }
    }
  }

  d.DeviceIp[s] = ip;
  d.DeviceHostNames[s] = MergeNameLists(d.DeviceHostNames[s], info.HostName, ip);
  if (s < MaxDevices) ApplyCachesToDevice(s);

  Text vendor = obs.vendor;
  if (vendor.empty() || Upper(vendor) == u"SCONOSCIUTO")
    vendor = !d.DeviceVendor[s].empty() ? d.DeviceVendor[s] : obs.vendor;
  if (IsBshVendor(vendor)) {
    vendor = NormalizeBshVendor(vendor);
    d.DeviceVendor[s] = vendor;
  }
  if (IsLaptopOdmVendor(vendor)) d.DeviceLaptopVendor[s] = 1;
  if (IsPcBoardVendor(vendor)) d.DeviceDesktopVendor[s] = 1;

  int32_t ruleOs = obs.RuleOs;
  if (ruleOs == 0) ruleOs = d.DeviceOsAssigned[s] < 0 ? 0 : d.DeviceOsAssigned[s];
  if (d.DeviceType[s] == 0 && obs.RuleType > 0) d.DeviceType[s] = obs.RuleType;

  Text& pending = PendingPhrases();
  pending.clear();
  HostRuleInput hostIn{s, key, vendor, Upper(d.DeviceHostNames[s]), info.model, info.vclass};
  HostRuleOutput hostOut{&ruleOs, &info.os, &obs.RulePhrase, false};
  ApplyHostProductRules(hostIn, hostOut);

  if (ruleOs > 0) d.DeviceOsAssigned[s] = MergeOsCode(d.DeviceOsAssigned[s], ruleOs);
  if (hostOut.pcWordsFound) d.DeviceOsAssigned[s] = kOsWindows;
  if (info.os > 0) d.DeviceOsScan[s] = MergeOsCode(d.DeviceOsScan[s], info.os);
  d.DeviceOsFinal[s] = ShownOs(d.DeviceOsAssigned[s], d.DeviceOsScan[s]);
  if (hostOut.pcWordsFound) d.DeviceOsFinal[s] = kOsWindows;

  if (Contains(Upper(d.DeviceProbeNames[s]), u"ARMV7") && VendorIs(vendor, VendorWord::kGoogle)) {
    d.DeviceType[s] = kTypeChromecast;
    pending = MergeUniqueList(pending, u"Google Chromecast ");
    TrustListAdd(DeviceKey(d.DeviceMac[s], d.DeviceHostNames[s]));
  }

  const Text rulePhrase = Trim(obs.RulePhrase);
  if (!rulePhrase.empty())
    d.DeviceRuleDescription[s] = JoinDesc(d.DeviceRuleDescription[s], rulePhrase);

  const Text board = MotherboardPcLabel(vendor);
  if (!board.empty()) {
    d.DeviceDescription[s] = RemoveDashItem(d.DeviceDescription[s], u"Desktop/Laptop PC");
    d.DeviceDescription[s] = RemoveDashItem(d.DeviceDescription[s], u"PC fisso/Desktop");
    pending = MergeUniqueList(pending, board + u" ");
    d.DeviceType[s] = kTypeDesktop;
  }
  if (VendorIs(vendor, VendorWord::kJiangsu))
    pending = MergeUniqueList(pending, u"Scheda rete WIFI altamente integrata (CPU ATOM) ");
  if (VendorIs(vendor, VendorWord::kHefei))
    pending = MergeUniqueList(pending, u"Scheda rete ETH altamente integrata (CPU ATOM) ");

  if (!Trim(pending).empty()) {
    for (const Text& item : Split(pending, u" | ")) {
      const Text t = Trim(item);
      if (!t.empty()) d.DeviceDescription[s] = JoinDesc(d.DeviceDescription[s], t);
    }
  }
  pending.clear();
  const Text stripped = ShownDescription(d.DeviceDescription[s], d.DeviceRuleDescription[s]);
  d.DeviceDescriptionShown[s] = stripped;
  if (!d.DeviceDescription[s].empty()) d.DeviceDescription[s] = stripped;

  if (!info.model.empty()) {
    d.DeviceModel[s] = MergeUniqueList(d.DeviceModel[s], info.model);
    d.DeviceProbeNames[s] = MergeUniqueList(d.DeviceProbeNames[s], AnnotateHttpServer(info.model));
    d.DeviceProbeNames[s] = RenameTimeCapsule(d.DeviceProbeNames[s], d.DeviceHostNames[s]);
    d.DeviceType[s] = TypeFromModel(info.model, d.DeviceType[s]);
    d.DeviceOsAssigned[s] =
        MergeOsCode(d.DeviceOsAssigned[s], OsFromModel(info.model, d.DeviceOsAssigned[s]));
    d.DeviceOsFinal[s] = ShownOs(d.DeviceOsAssigned[s], d.DeviceOsScan[s]);
  }
  d.DeviceType[s] = TypeFromModel(d.DeviceModel[s], d.DeviceType[s]);

  if (!info.httpServer.empty()) {
    d.DeviceHttpServer[s] = MergeUniqueList(d.DeviceHttpServer[s], info.httpServer);
    ApplyHttpBannerRules(s, info.httpServer);
  }

  if (s < count) ApplyOldDlinkCamRule(s, d.DevicePorts[s]);
  ApplyLateVendorRules(s, vendor);
  if (s < count) ApplyZimaServerRule(s);
  if (VendorIs(vendor, VendorWord::kNintendo)) d.DeviceType[s] = kTypeNintendo;
  if (VendorIs(vendor, VendorWord::kPlayStation)) d.DeviceType[s] = kTypePlayStation;
  if (s < count) {
    ApplyTpLinkBe3600Rule(s);
    ApplyAmazonFireTvRule(s);
  }
  ApplyTpLinkExtenderRule(s);
  if (VendorIs(vendor, VendorWord::kGigaset)) ApplyGigasetRule(s);
  d.DeviceDescription[s] =
      SynologyDescription(vendor, d.DeviceModel[s], d.DeviceProbeNames[s], d.DeviceDescription[s]);
  if (VendorIs(vendor, VendorWord::kSynology)) d.DeviceDescriptionShown[s] = d.DeviceDescription[s];
  if (vendor == u"BSH HAUSGER") ApplyDishwasherRule(s);

  if (!info.vclass.empty()) d.DeviceDhcpClass[s] = info.vclass;
  if (alive == 1) d.DeviceAnswered[s] = 1;
  if (s < MaxDevices) RefreshObservedFlag(s);
  if (s < d.DeviceCount.load()) UpdateDeviceCacheEntry(s);
}

// The insertion into slot n = DeviceCount; returns after the second (update) pass.
void InsertSlot(TDeviceInfo& info, const Text& key, Observation& obs, int32_t alive,
                int32_t neighbourState) {
  DeviceTable& d = Devices();
  SharedState& g = Shared();
  const int32_t n = d.DeviceCount.load();
  const Text& ip = info.ip;

  d.DeviceHostNames[n] = MergeNameLists(Text(), info.HostName, ip);
  d.DeviceMac[n] = key;
  d.DeviceVendor[n] = obs.vendor;
  d.DeviceIp[n] = ip;
  d.DeviceModel[n].clear();
  d.DeviceHttpServer[n].clear();
  d.DeviceDhcpClass[n].clear();
  d.DeviceProbeNames[n].clear();
  d.DeviceLaptopVendor[n] = obs.LaptopHint ? 1 : 0;
  d.DeviceDesktopVendor[n] = obs.DesktopHint ? 1 : 0;

  ApplyCachesToDevice(n);

  Text vendor = obs.vendor;
  if (IsUnknownVendor(vendor) && !d.DeviceVendor[n].empty()) vendor = d.DeviceVendor[n];
  if (IsBshVendor(vendor)) {
    vendor = NormalizeBshVendor(vendor);
    d.DeviceVendor[n] = vendor;
  }
  if (IsLaptopOdmVendor(vendor)) d.DeviceLaptopVendor[n] = 1;
  if (IsPcBoardVendor(vendor)) d.DeviceDesktopVendor[n] = 1;

  int32_t t = d.DeviceType[n] > 0 ? d.DeviceType[n] : obs.RuleType;
  int32_t a = d.DeviceOsAssigned[n] > 0 ? d.DeviceOsAssigned[n] : obs.RuleOs;
  int32_t c = d.DeviceOsScan[n] > 0 ? d.DeviceOsScan[n] : info.os;

  if (!info.model.empty()) {
    d.DeviceModel[n] = MergeUniqueList(d.DeviceModel[n], info.model);
    d.DeviceProbeNames[n] = MergeUniqueList(d.DeviceProbeNames[n], AnnotateHttpServer(info.model));
    d.DeviceProbeNames[n] = RenameTimeCapsule(d.DeviceProbeNames[n], d.DeviceHostNames[n]);
    t = TypeFromModel(info.model, t);
    a = OsFromModel(info.model, a);
  }
  t = TypeFromModel(d.DeviceModel[n], t);

  if (!info.httpServer.empty()) {
    d.DeviceHttpServer[n] = MergeUniqueList(d.DeviceHttpServer[n], info.httpServer);
    t = TypeFromCastName(info.httpServer, t);
    const Text banner = Upper(info.httpServer);
    if (Contains(banner, u"LINUX") && !Contains(banner, u"ANDROID") &&
        !(a >= kOsLinuxEmbedded && a <= kOsFedora)) {
      a = kOsLinux;
      c = kOsLinux;
    }
    if (Contains(banner, u"MICROSOFT-IIS")) {
      a = kOsWindows;
      c = kOsWindows;
    }
  }

  if (!info.vclass.empty()) d.DeviceDhcpClass[n] = MergeUniqueList(d.DeviceDhcpClass[n], info.vclass);
  const Text vclass = !Trim(info.vclass).empty() ? Trim(info.vclass) : Trim(d.DeviceDhcpClass[n]);
  if (StartsWith(Upper(vclass), u"MSFT")) {
    const bool laptop = d.DeviceLaptopVendor[n] != 0, desktop = d.DeviceDesktopVendor[n] != 0;
    t = PcIconForVendor(vendor, laptop, desktop);
    d.DeviceDescription[n] = PcLabelForVendor(vendor, laptop, desktop);
  }

  Text& desc = d.DeviceDescription[n];
  const Text board = MotherboardPcLabel(vendor);
  if (!board.empty()) {
    desc = RemoveDashItem(desc, u"Desktop/Laptop PC");
    desc = RemoveDashItem(desc, u"PC fisso/Desktop");
    desc = JoinDesc(desc, board);
    t = kTypeDesktop;
  }
  if (VendorIs(vendor, VendorWord::kJiangsu))
    desc = JoinDesc(desc, u"Scheda rete WIFI altamente integrata (CPU ATOM)");
  if (VendorIs(vendor, VendorWord::kHefei))
    desc = JoinDesc(desc, u"Scheda rete ETH altamente integrata (CPU ATOM)");
  if (IsRealtekVendor(vendor)) {
    desc = JoinDesc(desc, u"Desktop/Laptop PC");
    t = kTypePc;
  }
  if (IsChongqingFuguiVendor(vendor)) {
    for (const char16_t* item : {u"Desktop/Laptop PC", u"PC fisso/Desktop", u"PC fisso Windows",
                                 u"Scheda di rete ETH su PC fisso HP"})
      desc = RemoveDashItem(desc, item);
    desc = JoinDesc(desc, u"Vecchio laptop HP/ASUS");
    t = kTypeLaptop;
  }
  if (IsZimaTimeMachine(d.DeviceHostNames[n], d.DeviceModel[n], d.DeviceProbeNames[n]) &&
      !IsZimaRealServer(d.DeviceIp[n], d.DeviceHostNames[n], d.DevicePorts[n])) {
    desc = u"Macchina virtuale";
    t = kTypeVirtualMachine;
  }

  d.DeviceType[n] = t;
  d.DeviceOsAssigned[n] = a;
  d.DeviceOsScan[n] = c;
  d.DeviceOsFinal[n] = ShownOs(a, c);

  d.DeviceRuleDescription[n] = Trim(obs.RulePhrase);
  desc = StripCategoryWords(desc);
  desc = SynologyDescription(vendor, d.DeviceModel[n], d.DeviceProbeNames[n], desc);
  d.DeviceDescriptionShown[n] = !desc.empty() ? desc : d.DeviceRuleDescription[n];

  if (VendorIs(vendor, VendorWord::kNintendo)) d.DeviceType[n] = kTypeNintendo;
  if (VendorIs(vendor, VendorWord::kPlayStation)) d.DeviceType[n] = kTypePlayStation;
  ApplyTpLinkExtenderRule(n);
  if (VendorIs(vendor, VendorWord::kGigaset)) ApplyGigasetRule(n);
  if (vendor == u"BSH HAUSGER") ApplyDishwasherRule(n);

  if (alive == 1 || neighbourState == 2) {
    d.DeviceState[n] = kDeviceAnswered;
    d.DeviceAnswered[n] = alive;
  } else {
    d.DeviceState[n] = kDeviceUnconfirmed;
    d.DeviceAnswered[n] = 0;
  }
  d.DeviceMissedCycles[n] = 0;
  d.DeviceFirstSeen[n] = TimeOfDay();

  // Trust is looked up and recorded under the store key, the one the trust file is written
  // with (the hardware address, or the host-name key of a randomised address).
  const Text storeKey = DeviceKey(d.DeviceMac[n], d.DeviceHostNames[n]);
  if (!storeKey.empty() && KeyInTrustList(storeKey)) d.DeviceTrusted[n] = 1;

  if (IsOwnAddress(ip)) {
    d.DeviceState[n] = kDeviceThisComputer;
    d.DeviceTrusted[n] = 1;
    TrustListAdd(storeKey);
  }
  if (EndsWith(ip, u".1.1") || EndsWith(ip, u".254")) {
    d.DeviceState[n] = kDeviceGateway;
    d.DeviceType[n] = kGatewayType;
    g.GatewaySlot = n;
    d.DeviceOsAssigned[n] = kOsLinux;
    d.DeviceOsFinal[n] = PreferDistroOs(kOsLinux, d.DeviceOsScan[n]);
    g.GatewayHostNames = d.DeviceHostNames[n];
    TrustListAdd(storeKey);
  } else if (EndsWith(ip, u".0.1")) {
    d.DeviceState[n] = kDeviceGateway;
    d.DeviceType[n] = kGatewayType;
  }

  if (n < MaxDevices) RefreshObservedFlag(n);
  NewDeviceHandlers().slotFilled(n);
  d.DeviceCount = n + 1;

  RegisterDevice(info, alive, neighbourState);

  NewDeviceHandlers().deviceAdded();
}

}  // namespace

void RegisterSeenDevice(TDeviceInfo& info) {
  auto& seen = Shared().DevicesThisCycle;
  seen.push_back(info);
  RegisterDevice(info, 1, -1);
  seen.back() = info;
}

int32_t DistinctDevicesThisCycle() {
  std::vector<int32_t> slots;
  for (const TDeviceInfo& info : Shared().DevicesThisCycle) {
    const int32_t s = SlotOfMac(info.mac);
    if (s != kNoSlot && std::find(slots.begin(), slots.end(), s) == slots.end()) slots.push_back(s);
  }
  return static_cast<int32_t>(slots.size());
}

NewDeviceHooks& NewDeviceHandlers() {
  static NewDeviceHooks* const hooks = new NewDeviceHooks();
  return *hooks;
}

Text& PendingPhrases() {
  static Text* pending = new Text();
  return *pending;
}

Text DeviceLimitWarningText() {
  return u"ATTENZIONE: LIMITE MASSIMO DISPOSITIVI RAGGIUNTO (" + AsciiText(std::to_string(MaxDevices).c_str()) + u")";
}

void RegisterDevice(TDeviceInfo& info, int32_t alive, int32_t neighbourState) {
  if (!IsProbedAddress(info.ip)) return;

  Text key;
  if (IsUsableMac(info.mac)) {
    key = info.mac;
  } else {
    if (info.HostName.empty() || info.HostName == info.ip || IsIPv4Address(info.HostName)) return;
    key = u"MDNS:" + info.ip;
    info.mac = key;
  }

  Observation obs = ObserveDevice(info, key);

  const int32_t s = SlotOfMac(key);
  if (s != kNoSlot) {
    UpdateSlot(s, info, key, obs, alive, neighbourState);
    return;
  }
  if (Devices().DeviceCount.load() < MaxDevices) {
    InsertSlot(info, key, obs, alive, neighbourState);
    return;
  }
  SharedState& g = Shared();
  if (!g.DeviceLimitWarned.load()) {
    g.DeviceLimitWarned = true;
    g.DeviceLimitWarningUntil = NowMs() + kDeviceLimitWarningMs;
  }
}

}  // namespace tarvolis
