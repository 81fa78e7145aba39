#include "identify/display_identity.h"

#include <initializer_list>

#include "base/text_keys.h"
#include "identify/model_rules.h"
#include "identify/os_codes.h"
#include "identify/phrases.h"
#include "identify/vendor_tables.h"
#include "identify/vendor_words.h"
#include "model/device_table.h"
#include "model/mutexes.h"

namespace tarvolis {

namespace {

bool HasAny(TextView text, std::initializer_list<TextView> words) {
  for (TextView word : words)
    if (Contains(text, word)) return true;
  return false;
}

Text FirstNonEmpty(std::initializer_list<Text> texts) {
  for (const Text& text : texts)
    if (!text.empty()) return text;
  return {};
}

}  // namespace

IdentityResult ComputeDisplayIdentity(const IdentityInputs& in) {
  const Text host = Upper(in.cardHost);
  const bool amazon = VendorIs(in.vendor, VendorWord::kAmazon);

  int32_t base = OsFromDhcpName(in.dhcpClass);
  if (base == 0 || (base == kOsLinux && in.osAssigned >= kOsDebian && in.osAssigned <= kOsFedora)) base = in.osAssigned;

  int32_t guess = base;
  if (HasAny(host, {u"IPHONE", u"IPAD"}))
    guess = kOsIos;
  else if (HasAny(host, {u"MACBOOK", u"IMAC", u"MAC MINI", u"MACMINI"}))
    guess = kOsMacos;
  else if (HasAny(host, {u"CHROMEBOOK", u"CHROMEOS"}))
    guess = kOsChromeOs;
  else if (amazon && HasAny(host, {u"FIRETV", u"FIRE TV", u"FIREOS", u"FIRE OS"}))
    guess = kOsFireOs;
  else if (Contains(host, u"WEBOS"))
    guess = kOsWebOs;
  else if (Contains(host, u"ANDROID"))
    guess = kOsAndroid;
  else if (base == 0 && Contains(Upper(in.description), u"SMARTPHONE"))
    guess = kOsAndroid;
  guess = MergeOsCode(guess, OsFromModel(in.probeNames, guess));

  IdentityResult out;
  out.osAssigned = in.osAssigned;
  out.osScan = in.osScan;
  if (guess == kOsFireOs) {
    if (amazon) {
      out.osAssigned = MergeOsCode(out.osAssigned, kOsFireOs);
    } else {
      // Fire OS from a model text on a device that is not Amazon's: plain Android.
      const int32_t code = Contains(host, u"ANDROID") ? kOsAndroid : kOsAndroidLinux;
      out.osAssigned = out.osScan = code;
    }
  } else if (guess != 0) {
    out.osAssigned = MergeOsCode(out.osAssigned, guess);
  }
  out.osFinal = PreferDistroOs(out.osAssigned, out.osScan);

  const bool android = Contains(Upper(in.model), u"ANDROID") || Contains(Upper(in.cardHostText), u"ANDROID");
  const Text extra = android && in.description.size() <= 3 ? Text(u"Smartphone") : Text();
  Text name = Trim(in.description + u" " + extra);
  const Text google = FirstNonEmpty({GoogleModelName(in.model), GoogleModelName(in.dhcpClass),
                                     GoogleModelName(in.httpServer)});
  if (!google.empty()) name = AppendPhrase(name, google);
  const Text androidRelease = AndroidFromDhcpClass(in.dhcpClass);
  if (!androidRelease.empty()) name = AppendPhrase(name, androidRelease);
  const Text apple = AppleModelName(in.model);
  if (!apple.empty()) name = JoinDescription(name, apple, kPhraseSeparator);
  const Text macos = FirstNonEmpty({MacOsFromText(in.probeNames), MacOsFromText(in.model), MacOsFromText(in.hostNames)});
  if (!macos.empty()) name = AppendPhrase(name, macos);
  out.identifiedName = CleanModelText(name);
  return out;
}

void WriteBackDisplayIdentity(int32_t slot, const SlotSnapshot& from, int32_t osAssigned, int32_t osScan,
                              const IdentityResult& r) {
  DeviceTable& t = Devices();
  ScopedLock lock(Mutexes().StatusMutex);
  const bool sameSlot = slot >= 0 && slot < t.DeviceCount.load() && slot < MaxDevices &&
                        t.DeviceMac[slot] == from.mac && t.DeviceIp[slot] == from.ip &&
                        t.DeviceHostNames[slot] == from.hostNames && t.DeviceVendor[slot] == from.vendor &&
                        t.DeviceDescriptionShown[slot] == from.descriptionShown &&
                        t.DeviceDhcpClass[slot] == from.dhcpClass && t.DeviceProbeNames[slot] == from.probeNames &&
                        t.DeviceModel[slot] == from.model && t.DeviceHttpServer[slot] == from.httpServer &&
                        t.DeviceOsAssigned[slot] == osAssigned && t.DeviceOsScan[slot] == osScan;
  if (!sameSlot) return;
  t.DeviceOsAssigned[slot] = r.osAssigned;
  t.DeviceOsScan[slot] = r.osScan;
  t.DeviceOsFinal[slot] = r.osFinal;
  t.DeviceIdentifiedName[slot] = r.identifiedName;
}

}  // namespace tarvolis
