#include "app/wiring.h"

#include "app/alert_arming.h"
#include "app/alert_queue.h"
#include "app/exit_program.h"
#include "app/panel_tasks.h"
#include "app/scan_log.h"
#include "app/stall_watch.h"
#include "identify/register_device.h"
#include "model/shared_state.h"
#include "platform/sound_queue.h"
#include "probes/port_scan.h"
#include "screen/button_bar.h"
#include "screen/requests.h"
#include "screen/ui_assets.h"

namespace tarvolis {

void ConnectLayers() {
  NewDeviceHooks& added = NewDeviceHandlers();
  added.slotFilled = &MaybeQueueAlert;
  added.deviceAdded = [] {
    CheckLargeLayout();
    QueueSound(Shared().AlertArmed.load() ? Assets().SoundNewDevice : Assets().SoundClick);
  };

  ScreenRequests& r = Requests();
  r.startPopupScan = &StartPopupScan;
  r.startDeviceStim = &StartDeviceStim;
  r.startIcmpTest = &StartIcmpTest;
  r.fullScanStart = &PortScanStart;
  r.fullScanRunning = &PortScanRunning;
  r.fullScanProgress = &PortScanProgress;
  r.fullScanOpenCount = &PortScanOpenCount;
  r.fullScanOpenList = &PortScanOpenList;
  r.fullScanAborted = &PortScanAborted;
  r.fullScanStop = &PortScanStop;
  r.probeActivity = &EngineProbeActivity;
  r.writeScanLog = &WriteScanLog;
  r.writeDeviceLog = &WriteDeviceLog;
  r.armAlerts = &ArmAlerts;
  r.exitProgram = &ExitProgram;
}

}  // namespace tarvolis
