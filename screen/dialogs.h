// The user-list dialogs: the alert recipient, the device name and the icon chooser. Their state
// belongs to the main thread.
#pragma once

#include <cstdint>

#include "identify/text.h"

namespace tarvolis {

struct DialogState {
  int32_t RecipientDialogOpen = 0;
  Text RecipientEditText;
  Text RecipientOriginal;
  int32_t RecipientCursor = 0;
  int32_t NameDialogOpen = 0;
  int32_t NameDialogSlot = 0;
  Text NameDialogText;
  Text NameDialogOriginal;
  int32_t NameDialogCursor = 0;
  int32_t IconChooserOpen = 0;
};

DialogState& Dialogs();

// Drawn by the main screen every frame while the dialog is open.
void EditAlertRecipientDialog();
void EditDeviceNameDialog();
void IconChooserDialog(int32_t slot, double mouseX, double mouseY);

}  // namespace tarvolis
