#include "app/alert_dispatch.h"

#include <charconv>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/alert_queue.h"
#include "base/text_keys.h"
#include "base/thread_start.h"
#include "mail/blacklist.h"
#include "mail/smtp_tls.h"
#include "model/installation_settings.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/files.h"

namespace tarvolis {

namespace {

constexpr int32_t kCheckMessageSize = 2048;
constexpr int32_t kSendLogSize = 16384;

// The engine of a test reset: nothing is sent or fetched until the test installs its fakes.
int32_t SendNothing(const char*, int32_t, const char*, const char*, const char*, const char*,
                    const char*, char* log, int32_t logSize) {
  if (log != nullptr && logSize > 0) log[0] = '\0';
  return 0;
}

int32_t CheckNothing(const char*, const char*, char* message, int32_t size) {
  if (message != nullptr && size > 0) message[0] = '\0';
  return 255;
}

uint32_t DayFromClock() { return static_cast<uint32_t>(UtcDayNumber()); }

// The engine's thread starter: a detached thread, false when none could be started.
bool StartJobThread(std::function<void()> job) { return StartDetachedThread(std::move(job)); }

AlertMailEngine& Engine() {
  static AlertMailEngine* const engine = new AlertMailEngine(DefaultAlertMailEngine());
  return *engine;
}

const AlertMailSettings*& SettingsOverride() {
  static const AlertMailSettings* settings = nullptr;
  return settings;
}

int64_t Today() { return static_cast<int64_t>(Engine().CurrentDay()); }

// The whole trimmed line as a decimal integer; nullopt for anything else.
std::optional<int64_t> ParseDay(const std::string& line) {
  const std::string text = TextToBytes(Trim(BytesToText(line)));
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Control characters (C0 and DEL) become blanks: device texts come from the network.
Text WithoutControls(TextView text) {
  Text out(text);
  for (char16_t& c : out)
    if (c < 32 || c == 127) c = u' ';
  return out;
}

}  // namespace

// ---- Engine and settings ------------------------------------------------------------------------

AlertMailEngine DefaultAlertMailEngine() {
  return AlertMailEngine{.SendMail = smtp_send_native,
                         .CheckBlacklist = email_blacklist_check_native,
                         .CurrentDay = email_current_day_native,
                         .StartThread = StartJobThread};
}

void SetAlertMailEngine(const AlertMailEngine& engine) { Engine() = engine; }

AlertMailSettings ReadAlertMailSettings() {
  if (const AlertMailSettings* override = SettingsOverride()) return *override;
  const InstallationSettings& installation = Installation();
  AlertMailSettings s;
  s.SmtpServerHost = Trim(installation.Get("SmtpServerHost"));
  s.AlertSenderAccount = installation.Get("AlertSenderAccount");
  s.AlertSenderPassword = installation.Get(kInstallationPasswordKey);
  s.BlacklistUrl = Trim(installation.Get("BlacklistUrl"));
  s.SupplierName = Trim(installation.Get("SupplierName"));
  return s;
}

bool AlertMailSettingsComplete(const AlertMailSettings& s) {
  return !Trim(s.SmtpServerHost).empty() &&
         IsValidEmail(DecodeStoredCredential(s.AlertSenderAccount)) != 0 &&
         !DecodeStoredCredential(s.AlertSenderPassword).empty() && !Trim(s.BlacklistUrl).empty() &&
         !Trim(s.SupplierName).empty();
}

void SetAlertMailSettingsForTest(const AlertMailSettings* settings) { SettingsOverride() = settings; }

Text DecodeStoredCredential(TextView stored) {
  Text text = Trim(stored);
  if (Contains(text, u"INCOLLARE_QUI")) text.clear();
  return text;
}

MailState& Mail() {
  static MailState* const state = new MailState();
  return *state;
}

// ---- State files ----------------------------------------------------------------------------------

SyncRecord ReadSyncRecord() {
  SyncRecord record;
  const std::string& path = Paths().ServiceSyncPath;
  if (FileType(path) != kFileRegular) return record;
  const std::optional<std::vector<std::string>> lines = ReadLines(path);
  if (!lines || lines->empty()) return record;
  const std::optional<int64_t> day = ParseDay((*lines)[0]);
  // A damaged day line leaves no usable record: the address alone proves nothing.
  if (!day || *day < 0) return record;
  record.day = *day;
  if (lines->size() > 1) record.email = Trim(BytesToText((*lines)[1]));
  return record;
}

bool WriteSyncRecord(int64_t day, TextView email) {
  return RewriteTextLines(Paths().ServiceSyncPath, {BytesToText(std::to_string(day)), Trim(email)});
}

bool WriteBlockState(int64_t day) {
  return RewriteLines(Paths().ServiceStatePath, {"2", std::to_string(day)});
}

// ---- The alert mail ---------------------------------------------------------------------------

AlertMailText ComposeAlertMail(TextView ip, TextView mac, TextView vendor, const LocalTime& at,
                               TextView supplier) {
  const Text safeIp = WithoutControls(ip);
  const Text safeMac = WithoutControls(mac);
  const Text safeVendor = WithoutControls(vendor);
  AlertMailText mail;
  mail.subject = u"Nuovo accesso: " + safeVendor + u" " + safeIp + u" " + safeMac;
  const Text lines[] = {
      u"NUOVO DISPOSITIVO CONNESSO ALLA RETE",
      u"",
      u"Indirizzo IP: " + safeIp,
      u"Indirizzo MAC: " + safeMac,
      u"Vendor: " + safeVendor,
      u"Ora: " + LocalTimeText(at),
      u"",
      u"Questo alert e' stato inviato dal software LanterixNetwork, installato su un computer "
      u"attualmente acceso in cui e' stato inserito manualmente il vostro indirizzo email.",
      u"Se non si fosse in possesso di una licenza del suddetto software, consigliamo di "
      u"contattare " + WithoutControls(supplier) + u" per segnalare l'accaduto.",
  };
  // Every line but the last ends in CR LF; the mail library ends the last one.
  for (size_t i = 0; i < std::size(lines); ++i) {
    if (i > 0) mail.body += u"\r\n";
    mail.body += lines[i];
  }
  return mail;
}

// ---- Thread bodies ----------------------------------------------------------------------------

void BlacklistCheckThread(const TEmailBlacklistTask& task, const Text& url,
                          const AlertMailEngine& engine) {
  std::vector<char> message(kCheckMessageSize, '\0');
  const int32_t code = engine.CheckBlacklist(TextToUtf8(url).c_str(), TextToUtf8(task.email).c_str(),
                                             message.data(), kCheckMessageSize);
  ScopedLock lock(Mutexes().MailMutex);
  MailState& m = Mail();
  m.BlacklistCode = code;
  m.BlacklistBusy = 0;
  m.BlacklistDone = 1;
  m.BlacklistCheckedEmail = task.email;
}

void EmailAlertThread(const TEmailAlertNativeTask& task, const Text& server,
                      const AlertMailEngine& engine) {
  std::vector<char> log(kSendLogSize, '\0');
  engine.SendMail(TextToUtf8(server).c_str(), kAlertSmtpPort, TextToUtf8(task.sender).c_str(),
                  TextToUtf8(task.password).c_str(), TextToUtf8(task.recipient).c_str(),
                  TextToUtf8(task.subject).c_str(), TextToUtf8(task.body).c_str(), log.data(),
                  kSendLogSize);
  ScopedLock lock(Mutexes().MailMutex);
  Mail().SmtpBusy = 0;
}

// ---- Per frame --------------------------------------------------------------------------------

void ScheduleBlacklistCheck() {
  if (RecipientBlocked()) return;
  const Text recipient = AlertRecipient();
  if (IsValidEmail(recipient) == 0) return;
  const AlertMailSettings settings = ReadAlertMailSettings();
  if (!AlertMailSettingsComplete(settings)) return;
  MailState& m = Mail();
  {
    // A result still waiting for HandleBlacklistResult must not be wiped by a new check.
    ScopedLock lock(Mutexes().MailMutex);
    if (m.BlacklistBusy != 0 || m.BlacklistDone != 0) return;
  }
  if (m.BlacklistRetryAt != 0 && NowMs() < m.BlacklistRetryAt) return;

  const int64_t today = Today();
  const SyncRecord sync = ReadSyncRecord();
  // A clean result holds for its own day and the four after it, for its own address only. A
  // record dated after today (the clock was set back) proves nothing.
  const int64_t age = today - sync.day;
  if (sync.day >= 0 && age >= 0 && age <= kCleanCheckValidDays &&
      UpperTrim(sync.email) == UpperTrim(recipient))
    return;

  TEmailBlacklistTask task;
  task.email = Trim(recipient);
  {
    ScopedLock lock(Mutexes().MailMutex);
    m.BlacklistBusy = 1;
    m.BlacklistDone = 0;
  }
  const AlertMailEngine engine = Engine();
  const bool started = engine.StartThread(
      [task, url = settings.BlacklistUrl, engine]() { BlacklistCheckThread(task, url, engine); });
  if (!started) {
    ScopedLock lock(Mutexes().MailMutex);
    m.BlacklistBusy = 0;
    m.BlacklistDone = 1;
    m.BlacklistCode = -1;
  }
}

void HandleBlacklistResult() {
  MailState& m = Mail();
  int32_t code = 0;
  Text checked;
  {
    ScopedLock lock(Mutexes().MailMutex);
    if (m.BlacklistDone == 0) return;
    m.BlacklistDone = 0;
    code = m.BlacklistCode;
    checked = m.BlacklistCheckedEmail;
  }
  if (code == 1) {
    // Blocked at once for this run, so that no alert slips out should the write fail.
    MarkRecipientListed();
    WriteBlockState(Today());
    ClearAlertQueue();
  } else if (code == 0) {
    WriteSyncRecord(Today(), checked);
    m.BlacklistRetryAt = 0;
  } else {
    m.BlacklistRetryAt = NowMs() + kBlacklistRetryMs;
  }
}

void DispatchAlertQueue() {
  MailState& m = Mail();
  {
    ScopedLock lock(Mutexes().MailMutex);
    if (m.SmtpBusy != 0 || m.BlacklistBusy != 0) return;
  }
  if (RecipientBlocked() || EmailAlertEnabled().load() == 0 ||
      IsValidEmail(AlertRecipient()) == 0)
    return;
  const int64_t now = NowMs();
  if (m.LastAlertSendTime != 0 && now - m.LastAlertSendTime < kAlertSpacingMs) return;
  const QueuedAlert alert = TakeOldestAlert();
  if (alert.ip.empty()) return;
  m.LastAlertSendTime = now;
  SendAlertUnlessBlocked(alert.ip, alert.mac, alert.vendor);
}

void SendAlertUnlessBlocked(TextView ip, TextView mac, TextView vendor) {
  if (!RecipientBlocked()) SendNewDeviceAlert(ip, mac, vendor);
}

void SendNewDeviceAlert(TextView ip, TextView mac, TextView vendor) {
  const AlertMailSettings settings = ReadAlertMailSettings();
  // Unconfigured settings drop the alert silently; its row is gone all the same.
  if (!AlertMailSettingsComplete(settings)) return;
  TEmailAlertNativeTask task;
  task.sender = DecodeStoredCredential(settings.AlertSenderAccount);
  task.password = DecodeStoredCredential(settings.AlertSenderPassword);
  task.recipient = Trim(AlertRecipient());
  AlertMailText mail = ComposeAlertMail(ip, mac, vendor, LocalNow(), settings.SupplierName);
  task.subject = std::move(mail.subject);
  task.body = std::move(mail.body);

  MailState& m = Mail();
  {
    ScopedLock lock(Mutexes().MailMutex);
    m.SmtpBusy = 1;
  }
  const AlertMailEngine engine = Engine();
  const bool started = engine.StartThread([task = std::move(task),
                                           server = settings.SmtpServerHost, engine]() {
    EmailAlertThread(task, server, engine);
  });
  if (!started) {
    ScopedLock lock(Mutexes().MailMutex);
    m.SmtpBusy = 0;
  }
}

void ResetAlertMailForTest() {
  {
    ScopedLock lock(Mutexes().MailMutex);
    Mail() = MailState();
  }
  Engine() = AlertMailEngine{.SendMail = SendNothing,
                             .CheckBlacklist = CheckNothing,
                             .CurrentDay = DayFromClock,
                             .StartThread = StartJobThread};
  SettingsOverride() = nullptr;
}

}  // namespace tarvolis
