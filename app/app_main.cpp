#include "app/app_main.h"

#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/alert_arming.h"
#include "app/alert_dispatch.h"
#include "app/cycle_passes.h"
#include "app/cycle_plan.h"
#include "app/exit_program.h"
#include "app/key_commands.h"
#include "app/scan_worker.h"
#include "app/stall_watch.h"
#if TARVOLIS_FIXTURE_MODE
#include "app/test_fixture.h"
#endif
#include "app/wiring.h"
#include "base/thread_start.h"
#include "identify/code_icons.h"
#include "model/installation_settings.h"
#include "model/local_address.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/stores.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/sound_queue.h"
#include "platform/window.h"
#include "probes/dhcp_listener.h"
#include "probes/engine_core.h"
#include "probes/multicast_discovery.h"
#include "probes/neighbours.h"
#include "probes/passive_listener.h"
#include "resources/resources.h"
#include "screen/button_bar.h"
#include "screen/dialogs.h"
#include "screen/main_screen.h"
#include "screen/progress.h"
#include "screen/ui_assets.h"
#include "screen/wait_screens.h"

namespace tarvolis {

namespace {

// A thread the main loop waits for. A thread that cannot be started counts as finished at once.
class TrackedThread {
 public:
  template <typename Body>
  bool Start(Body body) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    done_ = done;
    const bool started = StartThread(thread_, [done, body = std::move(body)]() mutable {
      body();
      done->store(true, std::memory_order_release);
    });
    if (!started) done->store(true);
    return started;
  }
  bool Running() const { return done_ && !done_->load(std::memory_order_acquire); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> done_;
};

// Values of the main thread that live from one cycle to the next.
struct MainLoopState {
  int32_t WakeSweepCount = 0;
  int64_t CycleStartTime = 0;
  Text AnnouncedAddresses;
  std::vector<TrackedThread> workers;
};

Font LoadEmbeddedFont(int pixelSize) { return LoadFont(FindResource("mono.dll"), pixelSize); }

// The embedded interface images and sounds, by the asset they fill.
constexpr std::pair<Image UiAssets::*, const char*> kInterfaceImages[] = {
    {&UiAssets::PendingMarkImage, "res\\angolino.png"},
    {&UiAssets::HoverPointerImage, "res\\triangolino2.png"},
    {&UiAssets::EmptySlotImage, "res\\vuoto.png"},
    {&UiAssets::UntrustedMarkImage, "res\\untrusted.png"},
    {&UiAssets::ArpImage, "res\\arp.png"},
    {&UiAssets::TruncationArrowImage, "res\\freccia.png"},
};
constexpr std::pair<Sound UiAssets::*, const char*> kSounds[] = {
    {&UiAssets::SoundConfirm, "piccolo.wav"}, {&UiAssets::SoundClick, "medio.wav"},
    {&UiAssets::SoundToggle, "lungo.wav"},    {&UiAssets::SoundNewDevice, "nuovo.wav"},
    {&UiAssets::SoundShutter, "shut.wav"},
};

void SetLocalIp(Text ip) {
  ScopedLock lock(Mutexes().StatusMutex);
  Shared().LocalIp = std::move(ip);
}

// Keys "4" and "T", unless a dialog takes the keyboard.
void HandleKeys() {
  const DialogState& dialogs = Dialogs();
  if (dialogs.NameDialogOpen != 0 || dialogs.RecipientDialogOpen != 0) return;
  if (KeyHit(kKey4)) ToggleDisplay4k();
  if (KeyHit(kKeyT)) {
    AddTestDeviceOrWarn();
    FlushKeys();
  }
}

void ExitIfTerminationRequested() {
  if (TerminationRequested()) ExitProgram();
}

// Pops every pending window event; true when one is the close request or termination has been
// requested.
bool CloseOrTerminationAsked() {
  bool close = false;
  for (int event = PopWindowEvent(); event != kWindowEventNone; event = PopWindowEvent())
    if (event == kWindowEventClose) close = true;
  return close || TerminationRequested();
}

// Shows the waiting screen until a usable local address appears. A termination or close request
// ends the program at once: the one-second pause is slept in short steps that check for it.
void WaitForNetwork() {
  Text ip = GetLocalIp();
  SetLocalIp(ip);
  while (IsUsableIp(ip) == 0) {
    ExitIfTerminationRequested();
    PollWindowSystem();
    DrawNetworkWaitScreen();
    Flip();
    for (int64_t waited = 0; waited < 1000; waited += 20) {
      SleepMs(20);
      PollWindowSystem();
      // Only the close request matters here; no other window event is handled while waiting.
      if (CloseOrTerminationAsked()) ExitProgram();
    }
    ip = GetLocalIp();
    SetLocalIp(ip);
  }
}

void DrawWakeFrame(TextView banner, int32_t kind, bool withScreen) {
  if (withScreen) DrawMainScreen();
  DrawButtonBar();
  DrawPhaseBanner(banner, kind);
  Flip();
}

// The wake sweep over the subnet, then the mDNS browse (cycle 2 on).
void RunWakeAndBrowse(MainLoopState& loop, const WakePlan& plan) {
  static constexpr const char16_t* kWakeBanner = u"WAKE - sollecito dispositivi in corso...";
  loop.WakeSweepCount += 1;
  DrawWakeFrame(kWakeBanner, 1, false);

  TWakeSweepTask task;
  task.prefix = SubnetPrefix(ReadLocalIp());
  task.first = 1;
  task.last = 254;
  task.rounds = plan.rounds;
  task.gapMs = 1000;
  TrackedThread wake;
  // A sweep that cannot start is skipped: the cycle goes on as if it had ended at once.
  wake.Start([task]() { WakeSweepThread(task); });
  int64_t lastDraw = NowMs();
  while (wake.Running()) {
    PollWindowSystem();
    if (NowMs() - lastDraw > 1999) {
      DrawWakeFrame(kWakeBanner, 1, true);
      lastDraw = NowMs();
    }
    SleepMs(20);
  }
  wake.Join();
  DrawWakeFrame(kWakeBanner, 1, true);
  DrawWakeFrame(u"EXT - ricerca mDNS / Bonjour in corso...", 2, true);
  MdnsBrowse(plan.browseMs);
}

Text CollectAnnouncedAddresses() {
  char mdns[512] = {};
  char wsd[512] = {};
  MdnsSweepList(mdns, sizeof(mdns));
  WsDiscoveryProbe(wsd, sizeof(wsd));
  return JoinAnnouncedAddresses(EngineText(mdns, sizeof(mdns)), EngineText(wsd, sizeof(wsd)));
}

void FillScanQueue(TextView announced) {
  std::deque<TScanTask> queue = BuildScanQueue(SubnetPrefix(ReadLocalIp()), announced);
  Shared().ScanTotal = static_cast<int32_t>(queue.size());
  {
    ScopedLock lock(Mutexes().StatusMutex);
    Shared().ScanDone = 0;
  }
  StallWatch& stall = Stall();
  stall.StallWatchDone = 0;
  stall.StallWatchReported = 0;
  stall.StallWatchSince = NowMs();
  // No worker runs yet; the lock only keeps the guarded list's rule.
  ScopedLock lock(Mutexes().QueueMutex);
  Shared().ScanQueue = std::move(queue);
}

// Starts the workers. One that cannot start is left out; the others empty the queue.
void StartWorkers(MainLoopState& loop) {
  loop.CycleStartTime = NowMs();
  Shared().ScanRunning = true;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    SharedState& s = Shared();
    s.WorkerState.fill(0);
    s.WorkerSince.fill(0);
    for (Text& ip : s.WorkerIp) ip.clear();
  }
  loop.workers = std::vector<TrackedThread>(WorkerCount);
  for (int32_t slot = 0; slot < WorkerCount; ++slot) {
    TWorkerContext ctx;
    ctx.slot = slot;
    loop.workers[slot].Start([ctx]() { ScanWorkerThread(ctx); });
  }
}

bool AnyWorkerRunning(const MainLoopState& loop) {
  for (const TrackedThread& worker : loop.workers)
    if (worker.Running()) return true;
  return false;
}

void RunFrames(MainLoopState& loop) {
  for (;;) {
    PollWindowSystem();
    AdvanceTestDevices();
    HandleKeys();
    if (CloseOrTerminationAsked()) {
      QueueSound(Assets().SoundClick);
      ExitProgram();
    }
    int32_t done = 0;
    {
      ScopedLock lock(Mutexes().StatusMutex);
      done = Shared().ScanDone;
    }
    WatchStalledWorkers(done);
    ArmAlerts();
    ScheduleBlacklistCheck();
    HandleBlacklistResult();
    DispatchAlertQueue();
    DrawMainScreen();
    DrawProgressBar(done, Shared().ScanTotal.load());
    DrawStallPanelUnlessPaused();
    Flip();
    if (!AnyWorkerRunning(loop)) return;
    SleepMs(15);
  }
}

void EndCycle(MainLoopState& loop) {
  SleepMs(15);
  if (TerminationRequested() || CurrentWindowEvent() == kWindowEventClose) ExitProgram();
  for (TrackedThread& worker : loop.workers) worker.Join();
  loop.workers.clear();
  SharedState& s = Shared();
  s.ScanRunning = false;
  CloseCycle();
  s.LastCycleSeconds = static_cast<float>(static_cast<double>(NowMs() - loop.CycleStartTime) * 0.001);
  DrawMainScreen();
  Flip();
  s.CycleNumber += 1;
  ExitIfTerminationRequested();
}

void RunCycle(MainLoopState& loop) {
  PollWindowSystem();
  AdvanceTestDevices();
  HandleKeys();

  WaitForNetwork();
  ExitIfTerminationRequested();

  SharedState& s = Shared();
  if (s.CycleNumber.load() == 2 && s.Cycle2Start.load() == 0) s.Cycle2Start = NowMs();
  StartCycleTable();

  const WakePlan plan = WakePlanForCycle(s.CycleNumber.load(), loop.WakeSweepCount);
  SetFont(Assets().MainFont);
  if (plan.run) RunWakeAndBrowse(loop, plan);

  EnumNeighbours(&OnNeighbourEntry);
  ApplyTrustFile();
  DrawMainScreen();
  Flip();

  loop.AnnouncedAddresses = CollectAnnouncedAddresses();
  FillScanQueue(loop.AnnouncedAddresses);
  StartWorkers(loop);
  RunFrames(loop);
  EndCycle(loop);
}

void LoadIfRegularFile(const std::string& path, void (*load)()) {
  if (FileType(path) == kFileRegular) load();
}

void StartUp() {
  SetAppPaths(AppDir());
  SetWindowTitle(WindowTitle(Installation().Get("SupportAddress")));

  OpenAudio();
  UiAssets& assets = Assets();
  assets.MainFont = LoadEmbeddedFont(12);
  assets.SmallFont = LoadEmbeddedFont(11);
  assets.LargeFont = LoadEmbeddedFont(20);

  MigrateCacheFiles();
  const AppPaths& paths = Paths();
  LoadIfRegularFile(paths.HostCachePath, &LoadHostCache);
  LoadIfRegularFile(paths.DhcpCachePath, &LoadDhcpVendorCache);
  LoadIfRegularFile(paths.DeviceCachePath, &LoadDeviceCache);
  LoadIfRegularFile(paths.IconOverridePath, &LoadIconOverrides);
  LoadIfRegularFile(paths.DeviceNamesPath, &LoadDeviceNames);
  LoadEmailAlertConfig();

  SharedState& s = Shared();
  s.Display4k = ReadDisplay4kFlag() != 0;
  if (s.Display4k.load())
    OpenWindow(2700, 1420);
  else
    OpenWindow(1350, 710);
  ApplyVirtualResolution();
  SetFont(assets.MainFont);

  const Text vendor = GlVendorText();
  ClearScreen();
  SetColour(255, 255, 255);
  DrawText(u"produttore del driver video: <" + vendor + u">", 10, 10);
  Flip();
  // Blending always on: on Linux even the "Microsoft Corporation" driver (Mesa's d3d12) blends.
  ApplyBlendMode();

  ClearScreen();
  DrawText(u"Caricamento del database produttori...", 600, 300);
  Flip();
  if (!OuiDatabaseLoaded()) LoadOuiDatabase();

  for (const auto& [image, name] : kInterfaceImages)
    assets.*image = LoadImagePng(FindResource(name));
  LoadCodeIcons();
  for (const auto& [sound, name] : kSounds) assets.*sound = LoadSound(FindResource(name));

  ProbeEngineInit();
  s.DhcpListenerActive = DhcpListenerStart();
  s.PassiveListenerActive = PassiveListenerStart();
  SetLocalIp(GetLocalIp());
  s.TestDevices.clear();
}

}  // namespace

void ApplicationMain() {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return;
  ConnectLayers();
  StartUp();
  ExitIfTerminationRequested();
#if TARVOLIS_FIXTURE_MODE
  // The screen tests show a fixed device table instead of scanning (TARVOLIS_TEST_FIXTURE); only
  // the builds with tests have this mode.
  RunTestFixtureIfRequested();
#endif
  MainLoopState loop;
  for (;;) RunCycle(loop);
}

}  // namespace tarvolis
