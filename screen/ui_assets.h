// The fonts, interface images and sounds loaded once at start-up (main thread, before any other
// thread starts) and only read afterwards.
#pragma once

#include "platform/draw.h"
#include "platform/font.h"
#include "platform/sound.h"

namespace tarvolis {

struct UiAssets {
  Font MainFont;   // 12 px
  Font SmallFont;  // 11 px
  Font LargeFont;  // 20 px

  Image PendingMarkImage;      // res\angolino.png
  Image HoverPointerImage;     // res\triangolino2.png
  Image EmptySlotImage;        // res\vuoto.png
  Image UntrustedMarkImage;    // res\untrusted.png
  Image ArpImage;              // res\arp.png
  Image TruncationArrowImage;  // res\freccia.png

  Sound SoundConfirm;    // piccolo.wav
  Sound SoundClick;      // medio.wav
  Sound SoundToggle;     // lungo.wav
  Sound SoundNewDevice;  // nuovo.wav
  Sound SoundShutter;    // shut.wav
};

UiAssets& Assets();

}  // namespace tarvolis
