// The identification rules on hostile probe texts: the banner, Server header and model texts a
// device sends go through the text rules (AnnotateHttpServer, TypeFromModel, OsFromModel,
// TypeFromCastName, FindSynologyModel, SynologyDescription, FindTpLinkExtenderModel,
// IsZimaTimeMachine, RenameTimeCapsule) and the slot rules that read them (ApplySshBannerRule,
// ApplyHttpBannerRules, ApplyTpLinkExtenderRule) on one slot filled from the input, as registration
// and the scan worker run them. Input: 1 mode byte (bit 0: texts decoded as UTF-8, else byte by byte), then
// SSH banner, Server header, model, host names and vendor, separated by 0xFF.
#include <string>

#include "base/text_keys.h"
#include "identify/model_banner_rules.h"
#include "identify/model_rules.h"
#include "identify/port_rules.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "tests/fuzz/fuzz_support.h"

using namespace tarvolis;

namespace {

// Slot 0 as a fresh registration left it, with the device's texts.
void FillSlot(DeviceTable& d, const Text& server, const Text& model, const Text& hosts, const Text& vendor) {
  static const DeviceTable fresh;
  constexpr int s = 0;
  d.DeviceCount = 1;
  d.DeviceIp[s] = u"192.168.1.50";
  d.DeviceMac[s] = u"00:1A:2B:3C:4D:5E";
  d.DeviceHostNames[s] = hosts;
  d.DeviceVendor[s] = vendor;
  d.DeviceModel[s] = model;
  d.DeviceHttpServer[s] = server;
  d.DeviceDhcpClass[s] = fresh.DeviceDhcpClass[s];
  d.DeviceProbeNames[s] = AnnotateHttpServer(model);
  d.DeviceDescription[s] = fresh.DeviceDescription[s];
  d.DeviceRuleDescription[s] = fresh.DeviceRuleDescription[s];
  d.DeviceDescriptionShown[s] = fresh.DeviceDescriptionShown[s];
  d.DeviceType[s] = TypeFromModel(model, 0);
  d.DeviceOsAssigned[s] = OsFromModel(model, 0);
  d.DeviceOsScan[s] = d.DeviceOsFinal[s] = d.DeviceOsAssigned[s];
  d.DeviceState[s] = kDeviceAnswered;
  d.DevicePorts[s] = fresh.DevicePorts[s];
  d.DeviceCustomName[s] = fresh.DeviceCustomName[s];
  d.DeviceIdentifiedName[s] = fresh.DeviceIdentifiedName[s];
}

bool StartsWithText(TextView text, TextView prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const bool utf8 = in.Byte() & 1;
  const auto parts = fuzz::Split(in.RestView(), '\xff', 5);
  auto text = [utf8](std::string_view bytes) { return utf8 ? Utf8ToText(bytes) : BytesToText(bytes); };
  const Text banner = Trim(text(parts[0]));
  const Text server = Trim(text(parts[1]));
  const Text model = Trim(text(parts[2]));
  const Text hosts = text(parts[3]);
  const Text vendor = text(parts[4]);

  // The text rules alone.
  const Text annotated = AnnotateHttpServer(server);
  FUZZ_CHECK(StartsWithText(annotated, Trim(server)));
  TypeFromModel(model, 0);
  OsFromModel(model, 0);
  TypeFromCastName(server, 0);
  const Text synology = FindSynologyModel(model);
  if (!synology.empty()) FUZZ_CHECK(Contains(Upper(model), Upper(synology)));
  const Text extender = FindTpLinkExtenderModel(model + u" | " + server);
  if (!extender.empty()) {
    FUZZ_CHECK(StartsWithText(extender, u"TL-WPA") || StartsWithText(extender, u"TL-PA") ||
               StartsWithText(extender, u"TL-RE"));
  }
  IsZimaTimeMachine(hosts, model, annotated);
  RenameTimeCapsule(annotated + u" | " + model, hosts);
  SynologyDescription(vendor, model, annotated, banner);

  // The slot rules, in the scan worker's order, on a slot holding the device's texts.
  ScopedLock lock(Mutexes().StatusMutex);
  DeviceTable& d = Devices();
  FillSlot(d, server, model, hosts, vendor);
  ApplySshBannerRule(0, banner);
  ApplyHttpBannerRules(0, server);
  ApplyTpLinkExtenderRule(0);
  d.DeviceDescription[0] = SynologyDescription(vendor, d.DeviceModel[0], d.DeviceProbeNames[0], d.DeviceDescription[0]);
  return 0;
}
