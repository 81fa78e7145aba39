// The block-list check scheduling and the dispatch of queued new-device alerts, run once per
// frame by the main loop right after the alerts are armed.
//
// A check of the alert recipient against the remote block list runs on its own thread when no
// clean result for that address is at most four days old; a listed recipient stops alerts for
// good (the block state file), a clean result is recorded in the sync file, a failed check is
// retried one hour later. The oldest queued alert is mailed from its own thread, at most one
// every 5000 ms, never while a check or another send runs. Results are posted under MailMutex;
// nothing about a send is shown or kept.
//
// Every installation setting the mail needs (server, sender account and password, block-list
// address, supplier) must be set: with any of them missing no check starts and every
// dispatched alert is dropped without a trace.
#pragma once

#include <cstdint>
#include <functional>

#include "base/text.h"
#include "model/device_table.h"
#include "platform/clock.h"

namespace tarvolis {

// ---- The mail library and thread start, behind pointers so that tests run fakes -------------

struct AlertMailEngine {
  // Sends one mail over implicit TLS; 1 accepted, 0 any failure. The log is copied into the
  // buffer (cut, NUL-terminated).
  int32_t (*SendMail)(const char* server, int32_t port, const char* sender, const char* password,
                      const char* recipient, const char* subject, const char* body, char* log,
                      int32_t logSize) = nullptr;
  // Looks the address up in the block list at url: 1 listed, 0 not listed, 255 not checked.
  int32_t (*CheckBlacklist)(const char* url, const char* email, char* message,
                            int32_t messageSize) = nullptr;
  // Whole days since 1970-01-01 UTC.
  uint32_t (*CurrentDay)() = nullptr;
  // Runs job on a new detached thread; false when the thread cannot start.
  bool (*StartThread)(std::function<void()> job) = nullptr;
};

// The engine the program runs with: the mail library and detached std::threads.
AlertMailEngine DefaultAlertMailEngine();
// Replaces the engine; only while no check or send thread runs.
void SetAlertMailEngine(const AlertMailEngine& engine);

// ---- Installation settings of the mail --------------------------------------------------------

struct AlertMailSettings {
  Text SmtpServerHost;
  Text AlertSenderAccount;   // stored form, see DecodeStoredCredential
  Text AlertSenderPassword;  // stored form; never logged, shown or written anywhere
  Text BlacklistUrl;
  Text SupplierName;
};

// The settings from Installation(), or the ones a test set.
AlertMailSettings ReadAlertMailSettings();
// True when every setting is present (the credentials as decoded, the account a valid address).
bool AlertMailSettingsComplete(const AlertMailSettings& settings);
// Tests: settings used instead of the installation's; nullptr returns to the installation.
void SetAlertMailSettingsForTest(const AlertMailSettings* settings);

// The text of a stored credential: trimmed; empty when nothing is stored or the entry still
// holds the placeholder "INCOLLARE_QUI".
Text DecodeStoredCredential(TextView stored);

// ---- Mail state -------------------------------------------------------------------------------

struct MailState {
  // Guarded by MailMutex.
  int32_t BlacklistBusy = 0;  // a check thread runs
  int32_t BlacklistDone = 0;  // a check result waits for HandleBlacklistResult
  int32_t BlacklistCode = 0;  // 1 listed, 0 not listed, 255 not checked, -1 no thread
  Text BlacklistCheckedEmail;
  int32_t SmtpBusy = 0;  // a send thread runs

  // Main thread only.
  int64_t BlacklistRetryAt = 0;   // no check starts before this ms time; 0 = no wait
  int64_t LastAlertSendTime = 0;  // ms time the last alert was taken; 0 = none yet
};

// The process's mail state: created on first use, never destroyed.
MailState& Mail();

// ---- The state files --------------------------------------------------------------------------

inline constexpr int32_t kCleanCheckValidDays = 4;
inline constexpr int64_t kBlacklistRetryMs = 3600000;
inline constexpr int64_t kAlertSpacingMs = 5000;
inline constexpr int32_t kAlertSmtpPort = 465;

// The sync file: day of the last clean check and the address it was made for.
struct SyncRecord {
  int64_t day = -1;  // -1 when missing or unreadable
  Text email;
};
SyncRecord ReadSyncRecord();
bool WriteSyncRecord(int64_t day, TextView email);
// Writes the block state file: "2" and the day the recipient was found listed.
bool WriteBlockState(int64_t day);

// ---- The alert mail ---------------------------------------------------------------------------

struct AlertMailText {
  Text subject;
  Text body;
};

// Subject and body of the alert for one device, at local time `at`. Control characters of the
// device texts become blanks, so none can end a header line or a body line.
AlertMailText ComposeAlertMail(TextView ip, TextView mac, TextView vendor, const LocalTime& at,
                               TextView supplier);

// ---- Per frame, main thread ---------------------------------------------------------------------

void ScheduleBlacklistCheck();
void HandleBlacklistResult();
void DispatchAlertQueue();

// Sends the alert unless the recipient has been found on the block list.
void SendAlertUnlessBlocked(TextView ip, TextView mac, TextView vendor);
// Composes the alert and starts its send thread; nothing when the settings are incomplete.
void SendNewDeviceAlert(TextView ip, TextView mac, TextView vendor);

// ---- Thread bodies ----------------------------------------------------------------------------

// Runs the check and posts its result under MailMutex.
void BlacklistCheckThread(const TEmailBlacklistTask& task, const Text& url,
                          const AlertMailEngine& engine);
// Sends the mail and clears SmtpBusy under MailMutex; the result is not used.
void EmailAlertThread(const TEmailAlertNativeTask& task, const Text& server,
                      const AlertMailEngine& engine);

// Tests: fresh mail state, the installation's settings and an engine that sends and fetches
// nothing (a check gives 255, a send 0). Only while no check or send thread runs.
void ResetAlertMailForTest();

}  // namespace tarvolis
