// The user-list dialogs: the alert recipient, the device name and the icon chooser. They are
// immediate-mode widgets drawn over the frame while open; their state belongs to the main thread.
//
// Opening is done by the callers: they fill the edit text, the original and the caret, set the
// open flag and flush the keys. Each dialog closes itself by clearing its flag.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "platform/draw.h"

namespace tarvolis {

struct DialogState {
  int32_t RecipientDialogOpen = 0;
  Text RecipientEditText;
  Text RecipientOriginal;
  int32_t RecipientCursor = 0;
  // The first character shown in the input field: a text longer than the field scrolls so that
  // the caret stays inside it.
  int32_t RecipientFirstShown = 0;
  int32_t NameDialogOpen = 0;
  int32_t NameDialogSlot = 0;
  Text NameDialogText;
  Text NameDialogOriginal;
  int32_t NameDialogCursor = 0;
  int32_t NameDialogFirstShown = 0;
  int32_t IconChooserOpen = 0;
};

DialogState& Dialogs();

// One frame of each dialog: keys, typed characters and the latched click of the frame, then the
// drawing. Drawn by the main screen (the text dialogs) and the device panel (the chooser).
void EditAlertRecipientDialog();
void EditDeviceNameDialog();
void IconChooserDialog(int32_t slot, double mouseX, double mouseY);

// The device-type icons the chooser offers: codes 1 .. 99 with a loaded image, in code order.
int32_t LoadedTypeIcon(int32_t code);
int32_t LoadedTypeIconCount();
// The n-th (0-based) offered code, -1 when there is none.
int32_t NthLoadedTypeIcon(int32_t n);

// Draws the image at 1.5 times its size centred on (x, y); nothing for a missing or empty image.
// The scale is 1 afterwards.
void DrawImageCentredLarge(Image image, double x, double y);

}  // namespace tarvolis
