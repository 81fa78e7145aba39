// Placeholder: the button bar and banners are not built yet; only the layout values work.
#include "screen/button_bar.h"

#include "core/shared_state.h"
#include "platform/draw.h"
#include "platform/window.h"

namespace tarvolis {

void SaveLogButton() {}
void ScreenshotButton() {}
void ExitButton() {}
void PauseButton() {}
void AlertEmailButton() {}
void DrawStatusBanner() {}
void UpdateStatusBanner() {}
void DrawDeviceLimitWarning() {}
void UpdateDeviceLimitWarning() {}
void EnterLargeLayout() {}

int ScreenWidth() { return Shared().LargeLayout.load() ? 1900 : 1350; }
int ScreenHeight() { return Shared().LargeLayout.load() ? 975 : 710; }
void ApplyVirtualResolution() { SetLogicalResolution(ScreenWidth(), ScreenHeight()); }
void ApplyBlendMode() {
  if (!Shared().SoftwareRenderer.load()) SetBlendMode(kBlendAlpha);
}

}  // namespace tarvolis
