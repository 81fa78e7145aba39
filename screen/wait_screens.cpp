#include "screen/wait_screens.h"

#include <string>

#include "model/shared_state.h"
#include "platform/draw.h"
#include "platform/font.h"

namespace tarvolis {

namespace {

bool Large() { return Shared().LargeLayout.load(); }

}  // namespace

void DrawNetworkWaitScreen() {
  const bool large = Large();
  ClearScreen();
  SetColour(220, 60, 60);
  DrawText(u"NESSUNA RETE ATTIVA RILEVATA", large ? 830 : 555, large ? 467 : 335);
  SetColour(180, 180, 180);
  DrawText(u"In attesa di una connessione Wi-Fi o Ethernet...", large ? 785 : 510,
           large ? 492 : 360);
}

void DrawPhaseBanner(TextView text, int32_t kind) {
  const double x0 = Large() ? 1526 : 976;
  SetAlpha(0.7);
  SetColour(255, 220, 0);
  DrawRect(x0, 14, 360, 46);
  SetAlpha(0.9);
  if (kind == 1)
    SetColour(90, 190, 255);
  else
    SetColour(120, 235, 170);
  DrawRect(x0, 14, 5, 46);
  SetAlpha(1);
  SetColour(0, 0, 0);
  DrawText(text, x0 + 16, 22);
  SetColour(45, 45, 45);
  const std::string cycle = std::to_string(Shared().CycleNumber.load());
  DrawText(Text(u"risveglio automatico - ciclo ") + AsciiText(cycle.c_str()), x0 + 16, 37);
  SetColour(255, 255, 255);
}

void DrawButtonBar() {
  const double y = Large() ? 940 : 675;
  SetAlpha(0.82);
  SetColour(18, 18, 18);
  DrawRect(40, y, 90, 30);
  DrawRect(145, y, 90, 30);
  DrawRect(250, y, 90, 30);
  DrawRect(355, y, 90, 30);
  DrawRect(460, y, 180, 30);
  SetAlpha(1);
  SetColour(70, 70, 70);
  DrawText(u"SALVA LOG", 52, y + 9);
  DrawText(u"SCREENSHOT", 152, y + 9);
  DrawText(u"ESCI", 280, y + 9);
  if (Shared().Paused.load())
    DrawText(u"RIPRENDI", 370, y + 9);
  else
    DrawText(u"PAUSA", 382, y + 9);
  DrawText(u"ALERT EMAIL", 478, y + 9);
}

}  // namespace tarvolis
