#include "identify/model_banner_rules.h"

#include "base/text_keys.h"
#include "identify/device_types.h"
#include "identify/model_rules.h"
#include "model/device_table.h"

namespace tarvolis {

namespace {

bool IsPowerlineModel(TextView model) {
  return StartsWith(model, u"TL-WPA") || StartsWith(model, u"TL-PA");
}

}  // namespace

Text FindTpLinkExtenderModel(TextView text) {
  for (Text w : ModelWords(text, {u"|", u"/", u"(", u")", u"[", u"]", u",", u";"})) {
    while (!w.empty() && (w.back() == u'.' || w.back() == u':')) w.pop_back();
    if (IsPowerlineModel(w) || StartsWith(w, u"TL-RE")) return w;
  }
  return Text();
}

int32_t ApplyTpLinkExtenderRule(int32_t s) {
  if (s < 0 || s >= MaxDevices) return 0;
  DeviceTable& d = Devices();
  const Text m = FindTpLinkExtenderModel(d.DeviceHostNames[s] + u" | " + d.DeviceModel[s] + u" | " +
                                         d.DeviceProbeNames[s] + u" | " + d.DeviceHttpServer[s]);
  if (m.empty()) return 0;
  const Text phrase =
      (IsPowerlineModel(m) ? u"Range extender Powerline TP-Link " : u"Range extender TP-Link ") + m;
  d.DeviceType[s] = kTypeRangeExtender;
  SetNetworkDeviceOs(s);
  RemoveApplePhrases(s);
  JoinSlotDescription(s, phrase);
  return 1;
}

}  // namespace tarvolis
