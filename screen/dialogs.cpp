// Placeholder: the dialogs are not built yet; they never open and draw nothing.
#include "screen/dialogs.h"

namespace tarvolis {

DialogState& Dialogs() {
  static DialogState* const state = new DialogState();
  return *state;
}

void EditAlertRecipientDialog() {}
void EditDeviceNameDialog() {}
void IconChooserDialog(int32_t, double, double) {}

}  // namespace tarvolis
