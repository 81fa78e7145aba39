// Placeholder: the sound queue, layout switch and test device are not built yet.
#include "core/sound_and_layout.h"

#include "core/exit_program.h"

namespace tarvolis {

void QueueSound(Sound) {}
void PumpSoundQueue() {}
void CheckLargeLayout() {}
void ToggleDisplay4k() { ExitProgram(); }
void WriteDisplay4kFlag(bool) {}
void ShowDisplayModeNotice(bool) {}
void AddTestDeviceOrWarn() {}
void CreateTestDevice() {}
void AdvanceTestDevices() {}

}  // namespace tarvolis
