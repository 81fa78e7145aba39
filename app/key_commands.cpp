#include "app/key_commands.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/exit_program.h"
#include "identify/register_device.h"
#include "model/local_address.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/window.h"
#include "screen/button_bar.h"
#include "screen/ui_assets.h"

namespace tarvolis {

// ---- 4K toggle -----------------------------------------------------------------------------------

void WriteDisplay4kFlag(bool on) {
  const std::string& path = Paths().Display4kPath;
  if (path.empty()) return;
  if (on) {
    RewriteLines(path, {"4K"});
  } else if (FileType(path) == kFileRegular) {
    DeleteFile(path);
  }
}

namespace {

// One line centred on the logical width.
void DrawCentred(TextView text, double y) {
  const int width = static_cast<int>(std::trunc(TextWidth(text)));
  DrawText(text, (ScreenWidth() - width) / 2, y);
}

}  // namespace

void ShowDisplayModeNotice(bool on) {
  const bool large = Shared().LargeLayout.load();
  const double dy = large ? 132 : 0;
  const int64_t start = NowMs();
  while (NowMs() - start < kDisplayModeNoticeMs) {
    ClearScreen();
    SetAlpha(1.0);
    SetScale(1, 1);
    SetColour(20, 20, 20);
    DrawRect(0, 0, ScreenWidth(), ScreenHeight());
    SetFont(Assets().MainFont);
    SetColour(255, 220, 40);
    DrawCentred(on ? u"MODALITA' 4K ATTIVATA" : u"MODALITA' 4K DISATTIVATA", 310 + dy);
    SetColour(235, 235, 235);
    DrawCentred(u"L'applicazione verra' chiusa.", 350 + dy);
    DrawCentred(on ? u"Al prossimo avvio partira' in modalita' 4K."
                   : u"Al prossimo avvio partira' in modalita' normale.",
                375 + dy);
    Flip(true);
    SleepMs(10);
  }
}

void ToggleDisplay4k() {
  const bool on = !Shared().Display4k.load();
  WriteDisplay4kFlag(on);
  ShowDisplayModeNotice(on);
  ExitProgram();
}

// ---- Test device ---------------------------------------------------------------------------------

namespace {

void PrintLine(const Text& line) {
  std::printf("%s\n", TextToUtf8(line).c_str());
  std::fflush(stdout);
}

}  // namespace

Text TestDeviceMac(int32_t hostNumber) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(hostNumber) & 0xFFu);
  return u"00:AA:BB:CC:DD:" + AsciiText(hex);
}

void AddTestDeviceOrWarn() {
  SharedState& s = Shared();
  if (Devices().DeviceCount.load() < MaxDevices) {
    CreateTestDevice();
  } else if (!s.DeviceLimitWarned.load()) {
    s.DeviceLimitWarned = true;
    s.DeviceLimitWarningUntil = NowMs() + 8000;
  }
}

void CreateTestDevice() { CreateTestDeviceOnSubnet(SubnetPrefix(GetLocalIp())); }

void CreateTestDeviceOnSubnet(TextView prefix) {
  int32_t host = 253;
  Text ip;
  for (; host >= 2; --host) {
    ip = Text(prefix) + AsciiText(std::to_string(host).c_str());
    if (IsIpInTable(ip) == 0) break;
  }
  if (host < 2) return;

  auto dev = std::make_shared<TDeviceInfo>();
  dev->ip = ip;
  dev->mac = TestDeviceMac(host);
  dev->HostName = ip;
  dev->vendor = u"Amazon tehcmnloogicies Inc.";
  {
    ScopedLock lock(Mutexes().StatusMutex);
    Shared().DevicesThisCycle.push_back(*dev);
    RegisterDevice(*dev, 1, -1);
  }
  TDummyProgressivo test;
  test.dev = dev;
  test.fase = 1;
  test.prossimoCambio = NowMs() + TestPhaseIntervalMs;
  Shared().TestDevices.push_back(std::move(test));
  PrintLine(u"[DUMMY] FASE 1 - MAC/vendor: " + dev->mac + u" / " + dev->vendor);
}

void AdvanceTestDevices() {
  for (TDummyProgressivo& test : Shared().TestDevices) {
    if (!test.dev || test.fase < 1 || test.fase > 2) continue;
    const int64_t now = NowMs();
    if (now < test.prossimoCambio) continue;
    TDeviceInfo& dev = *test.dev;
    if (test.fase == 1) {
      dev.HostName = kTestDeviceHostName;
      {
        ScopedLock lock(Mutexes().StatusMutex);
        RegisterDevice(dev, 1, -1);
      }
      test.fase = 2;
      test.prossimoCambio = now + TestPhaseIntervalMs;
      PrintLine(u"[DUMMY] FASE 2 - HOST ricevuto: " + dev.HostName);
    } else {
      dev.httpServer = u"AGHP";
      {
        ScopedLock lock(Mutexes().StatusMutex);
        RegisterDevice(dev, 1, -1);
      }
      test.fase = 3;
      PrintLine(u"[DUMMY] FASE 3 - HTTP Server ricevuto: " + dev.httpServer);
    }
  }
}

}  // namespace tarvolis
