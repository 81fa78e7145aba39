// A fresh alert set-up for the queue and dispatch tests: empty state, a temporary program folder
// with its CACHE, a fake clock, a valid recipient with alerts on and armed, complete mail
// settings, and a fake mail engine that records every call and sends nothing.
//
// Threads: by default a started check or send is kept pending until RunPendingJobs, so a test
// decides when a thread "finishes"; kRealThreads runs them on real threads, kThreadsFail makes
// every start fail.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/alert_dispatch.h"
#include "app/alert_queue.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace tarvolis::test {

enum FakeThreadMode { kPendingThreads, kRealThreads, kThreadsFail };

struct FakeSentMail {
  std::string server, sender, password, recipient, subject, body;
  int32_t port = 0;
};

struct FakeCheck {
  std::string url, email;
};

struct FakeMailEngine {
  std::mutex m;
  std::vector<FakeSentMail> sent;
  std::vector<FakeCheck> checks;
  std::vector<std::function<void()>> pending;
  int32_t checkResult = 0;
  int32_t sendResult = 1;
  uint32_t day = 20400;
  FakeThreadMode threads = kPendingThreads;
};

inline FakeMailEngine& Fake() {
  static FakeMailEngine* const fake = new FakeMailEngine();
  return *fake;
}

inline int32_t FakeSend(const char* server, int32_t port, const char* sender, const char* password,
                        const char* recipient, const char* subject, const char* body, char* log,
                        int32_t logSize) {
  std::lock_guard lock(Fake().m);
  Fake().sent.push_back({server, sender, password, recipient, subject, body, port});
  if (log != nullptr && logSize > 0) log[0] = '\0';
  return Fake().sendResult;
}

inline int32_t FakeCheckBlacklist(const char* url, const char* email, char* message, int32_t size) {
  std::lock_guard lock(Fake().m);
  Fake().checks.push_back({url, email});
  if (message != nullptr && size > 0) message[0] = '\0';
  return Fake().checkResult;
}

inline uint32_t FakeDay() {
  std::lock_guard lock(Fake().m);
  return Fake().day;
}

inline bool FakeStartThread(std::function<void()> job) {
  FakeThreadMode mode;
  {
    std::lock_guard lock(Fake().m);
    mode = Fake().threads;
    if (mode == kPendingThreads) Fake().pending.push_back(std::move(job));
  }
  if (mode == kRealThreads) return DefaultAlertMailEngine().StartThread(std::move(job));
  return mode == kPendingThreads;
}

// Runs the jobs of the threads started so far, as if those threads had finished.
inline void RunPendingJobs() {
  std::vector<std::function<void()>> jobs;
  {
    std::lock_guard lock(Fake().m);
    jobs.swap(Fake().pending);
  }
  for (std::function<void()>& job : jobs) job();
}

inline size_t SentCount() {
  std::lock_guard lock(Fake().m);
  return Fake().sent.size();
}

inline size_t CheckCount() {
  std::lock_guard lock(Fake().m);
  return Fake().checks.size();
}

inline int32_t QueueCount() {
  ScopedLock lock(Mutexes().MailMutex);
  return AlertQueue().AlertQueueCount;
}

class AlertFixture : public testing::Test {
 protected:
  static constexpr int64_t kStart = 9'000'000;

  void SetUp() override {
    ResetCoreStateForTest();
    ResetUserListsForTest();
    ResetAlertQueueForTest();
    ResetAlertMailForTest();
    {
      std::lock_guard lock(Fake().m);
      Fake().sent.clear();
      Fake().checks.clear();
      Fake().pending.clear();
      Fake().checkResult = 0;
      Fake().sendResult = 1;
      Fake().day = 20400;
      Fake().threads = kPendingThreads;
    }
    InstallFakeMail();
    settings_.SmtpServerHost = u"smtp.example.org";
    settings_.AlertSenderAccount = u"allarmi@example.org";
    settings_.AlertSenderPassword = u"s3greto-di-prova";
    settings_.BlacklistUrl = u"https://lists.example.org/black.txt";
    settings_.SupplierName = u"Rete Sicura Srl";
    std::filesystem::remove_all(folder_ / "CACHE");
    std::filesystem::create_directories(folder_ / "CACHE");
    SetAppPaths(folder_.path());
    SetFakeClock(kStart);
    SetFakeLocalTime(LocalTime{2026, 12, 21, 9, 5, 3});

    SetAlertRecipient(u"Ops@Example.org");
    EmailAlertEnabled() = 1;
    Shared().AlertArmed = true;
  }

  // The fake engine and this test's settings; again after a reset of the mail state.
  void InstallFakeMail() {
    SetAlertMailEngine(AlertMailEngine{.SendMail = FakeSend,
                                       .CheckBlacklist = FakeCheckBlacklist,
                                       .CurrentDay = FakeDay,
                                       .StartThread = FakeStartThread});
    SetAlertMailSettingsForTest(&settings_);
  }

  void TearDown() override {
    RunPendingJobs();
    ResetAlertMailForTest();
    UseRealClock();
  }

  // Inserts a new slot as the registration does: columns written, the gate called with
  // StatusMutex held, then the slot counted. Returns the slot.
  static int32_t InsertDevice(const Text& ip, const Text& mac, const Text& vendor,
                              const Text& hostNames = Text()) {
    ScopedLock lock(Mutexes().StatusMutex);
    DeviceTable& d = Devices();
    const int32_t slot = d.DeviceCount.load();
    d.DeviceIp[slot] = ip;
    d.DeviceMac[slot] = mac;
    d.DeviceVendor[slot] = vendor;
    d.DeviceHostNames[slot] = hostNames;
    MaybeQueueAlert(slot);
    d.DeviceCount = slot + 1;
    return slot;
  }

  // One frame of the mail work, in the main loop's order.
  static void Frame() {
    ScheduleBlacklistCheck();
    HandleBlacklistResult();
    DispatchAlertQueue();
  }

  std::string CachePath(const std::string& name) const { return folder_ / ("CACHE/" + name); }

  TempFolder folder_;
  AlertMailSettings settings_;
};

}  // namespace tarvolis::test
