#include "app/model_server_probes.h"

#include <string>

#include "model/local_address.h"
#include "model/shared_state.h"
#include "probes/service_probes.h"

namespace tarvolis {
namespace {

constexpr int kServerProbeMs = 5000;
constexpr int kProbeTextSize = 256;

// Runs probe on ip and returns its text when it found something, else "".
Text ProbeText(TextView ip, int (*probe)(const char*, char*, int32_t, int), int ms) {
  if (!IsProbedAddress(ip)) return Text();
  const std::string address = TextToBytes(ip);
  char out[kProbeTextSize] = {};
  if (probe(address.c_str(), out, sizeof out, ms) <= 0) return Text();
  return EngineText(out, sizeof out, EngineCoding::Utf8);
}

}  // namespace

Text ProbeModelText(TextView ip) { return ProbeText(ip, &::ProbeHttpModel, ProbeTimeLimitMs); }

Text ProbeHttpServerText(TextView ip) { return ProbeText(ip, &::ProbeHttpServer, kServerProbeMs); }

}  // namespace tarvolis
