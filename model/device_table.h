// The device table (one slot per known device, stored as per-slot columns), the records handed to
// RegisterDevice and to threads, and the slot searches.
//
// Slots 0 .. DeviceCount-1 are occupied in order of first registration; a slot is never freed,
// moved or reused. Every column and DeviceCount are guarded by StatusMutex (model/mutexes.h);
// DeviceCount is also an atomic so that a lock-free look at the figure is never torn.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "base/text.h"

namespace tarvolis {

inline constexpr int32_t MaxDevices = 84;

// Result of a slot search that found nothing.
inline constexpr int32_t kNoSlot = -1;

// Values of DeviceState. Value 3 is not used.
enum DeviceStateCode : int32_t {
  kDeviceNotSeen = 0,
  kDeviceAnswered = 1,
  kDeviceGateway = 2,
  kDeviceThisComputer = 4,
  kDeviceUnconfirmed = 5,
};

// Values of WorkerState: what a scan worker is doing; WorkerPhaseName gives the progress text.
enum WorkerPhase : int32_t {
  kPhaseIdle = 0,
  kPhaseArpPresence = 1,
  kPhaseHostName = 2,
  kPhaseOsGuess = 3,
  kPhaseModel = 4,
  kPhaseSmbDhcpFallback = 5,
  kPhaseOsWithHostName = 6,
  kPhaseDhcpVendorClass = 7,
  kPhaseRandomMac = 8,
  kPhaseMdnsCacheModel = 9,
  kPhaseHttpServerBanner = 10,
  kPhaseFullTcpScan = 11,
};

// The progress text of a worker phase; empty for idle, "fase sconosciuta" for an unknown code.
Text WorkerPhaseName(int32_t code);

// Every column has MaxDevices elements, neutral (empty text, 0) until a slot is filled.
struct DeviceTable {
  template <typename T>
  using Column = std::array<T, MaxDevices>;

  std::atomic<int32_t> DeviceCount{0};

  Column<Text> DeviceIp;
  Column<Text> DeviceMac;
  Column<Text> DeviceHostNames;
  Column<Text> DeviceVendor;
  Column<Text> DeviceModel;
  Column<Text> DeviceHttpServer;
  Column<Text> DeviceDhcpClass;
  Column<Text> DeviceProbeNames;
  Column<Text> DeviceDescription;
  Column<Text> DeviceRuleDescription;
  Column<Text> DeviceDescriptionShown;
  Column<int32_t> DeviceType{};
  Column<int32_t> DeviceOsAssigned{};
  Column<int32_t> DeviceOsScan{};
  Column<int32_t> DeviceOsFinal{};
  Column<int32_t> DeviceState{};
  Column<int32_t> DeviceAnswered{};
  Column<int32_t> DeviceLaptopVendor{};
  Column<int32_t> DeviceDesktopVendor{};
  Column<Text> DevicePorts;
  Column<int32_t> DevicePortsCycle{};
  Column<int32_t> DevicePortsValid{};
  Column<int32_t> DeviceMissedCycles{};
  Column<Text> DeviceFirstSeen;
  Column<uint8_t> DeviceTrusted{};
  Column<uint8_t> DeviceObserved{};
  Column<Text> DeviceCustomName;
  Column<Text> DeviceIdentifiedName;
};

// The process's device table: created on first use, never destroyed.
DeviceTable& Devices();

// Slot of the first occupied slot whose DeviceIp equals ip exactly (whole text, case-sensitive),
// kNoSlot when none. The caller holds StatusMutex.
int32_t SlotOfIp(TextView ip);
// The slot whose identity (DeviceMac) equals mac exactly; kNoSlot when none. The caller holds
// StatusMutex. Two slots may share an address, never an identity.
int32_t SlotOfMac(TextView mac);

// 1 when some occupied slot has DeviceIp exactly equal to ip, else 0; takes StatusMutex itself.
int32_t IsIpInTable(TextView ip);

// ---- Records: every constructor leaves texts empty, integers 0 and references null. ------------

struct TDeviceInfo {
  Text ip;
  Text mac;
  Text HostName;
  Text vendor;
  int32_t os = 0;  // OsCode
  Text model;
  Text httpServer;
  Text vclass;
};

struct TScanTask {
  Text ip;
};

struct TWorkerContext {
  int32_t slot = 0;  // worker index 0 .. WorkerCount-1
};

struct TWakeSweepTask {
  Text prefix;
  int32_t first = 0;
  int32_t last = 0;
  int32_t rounds = 0;
  int32_t gapMs = 0;
};

struct TPopupScanTask_Async {
  Text ip;
  int32_t generation = 0;
};

struct TDeviceStimTask {
  Text ip;
  int32_t generation = 0;
};

// A test device that changes step by step (main thread only).
struct TDummyProgressivo {
  std::shared_ptr<TDeviceInfo> dev;
  int32_t fase = 0;
  int64_t prossimoCambio = 0;  // millisecond time of the next step
};

struct TEmailBlacklistTask {
  Text email;
};

struct TEmailAlertNativeTask {
  Text sender;
  Text password;
  Text recipient;
  Text subject;
  Text body;
};

}  // namespace tarvolis
