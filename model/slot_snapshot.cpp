#include "model/slot_snapshot.h"

#include "model/device_table.h"

namespace tarvolis {

SlotSnapshot SnapshotOfSlot(int32_t slot) {
  const DeviceTable& d = Devices();
  SlotSnapshot s;
  s.type = d.DeviceType[slot];
  s.mac = d.DeviceMac[slot];
  s.hostNames = d.DeviceHostNames[slot];
  s.model = d.DeviceModel[slot];
  s.httpServer = d.DeviceHttpServer[slot];
  s.identifiedName = d.DeviceIdentifiedName[slot];
  s.osFinal = d.DeviceOsFinal[slot];
  s.osAssigned = d.DeviceOsAssigned[slot];
  s.osScan = d.DeviceOsScan[slot];
  s.state = d.DeviceState[slot];
  s.trusted = d.DeviceTrusted[slot];
  s.observed = d.DeviceObserved[slot];
  return s;
}

}  // namespace tarvolis
