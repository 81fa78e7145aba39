// The frame's mail work with a fake mail engine: when the recipient check starts and what its
// results do, the state files, when an alert leaves, the composed mail, and the settings gate.
#include "app/alert_dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "tests/app/alert_queue_fixture.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

using test::AlertFixture;
using test::CheckCount;
using test::Fake;
using test::QueueCount;
using test::RunPendingJobs;
using test::SentCount;
using namespace std::literals;

constexpr uint32_t kToday = 20400;

class AlertDispatchTest : public AlertFixture {
 protected:
  static void SetCheckResult(int32_t code) {
    std::lock_guard lock(Fake().m);
    Fake().checkResult = code;
  }
  static void SetThreads(test::FakeThreadMode mode) {
    std::lock_guard lock(Fake().m);
    Fake().threads = mode;
  }
  static test::FakeSentMail Sent(size_t i) {
    std::lock_guard lock(Fake().m);
    return Fake().sent.at(i);
  }
  static int32_t BlacklistBusy() {
    ScopedLock lock(Mutexes().MailMutex);
    return Mail().BlacklistBusy;
  }
  // A clean result recorded for the recipient today, so that no check starts.
  static void RecordCleanCheck() { ASSERT_TRUE(WriteSyncRecord(kToday, AlertRecipient())); }
  // Runs one check to its end with the given result.
  static void RunCheck(int32_t code) {
    SetCheckResult(code);
    ScheduleBlacklistCheck();
    RunPendingJobs();
    HandleBlacklistResult();
  }
  std::string FileBytes(const std::string& name) const {
    return ReadFileBytes(CachePath(name)).value_or("<missing>");
  }
};

// ---- The recipient check --------------------------------------------------------------------

TEST_F(AlertDispatchTest, ACheckStartsForTheTrimmedRecipientAndOnlyOneRunsAtATime) {
  SetAlertRecipient(u"  Ops@Example.org ");
  ScheduleBlacklistCheck();
  ScheduleBlacklistCheck();
  EXPECT_EQ(BlacklistBusy(), 1);
  RunPendingJobs();
  ASSERT_EQ(CheckCount(), 1u);
  EXPECT_EQ(Fake().checks[0].url, "https://lists.example.org/black.txt");
  EXPECT_EQ(Fake().checks[0].email, "Ops@Example.org");
  EXPECT_EQ(BlacklistBusy(), 0);
}

TEST_F(AlertDispatchTest, ASyncRecordSkipsTheCheckOnlyForItsAddressAndFourDays) {
  struct Case {
    const char* name;
    std::string sync;  // bytes of the sync file; "" for no file
    bool checks;
  };
  const std::string today = std::to_string(kToday);
  const Case cases[] = {
      {"same day, same address", today + "\r\nOps@Example.org\r\n", false},
      {"four days, other case", std::to_string(kToday - 4) + "\r\n ops@EXAMPLE.org \r\n", false},
      {"five days", std::to_string(kToday - 5) + "\r\nOps@Example.org\r\n", true},
      {"another address", today + "\r\nother@example.org\r\n", true},
      {"dated after today", std::to_string(kToday + 1) + "\r\nOps@Example.org\r\n", true},
      {"damaged day", today + "x\r\nOps@Example.org\r\n", true},
      {"no day", "\r\nOps@Example.org\r\n", true},
      {"negative day", "-1\r\nOps@Example.org\r\n", true},
      {"no address line", today + "\r\n", true},
      {"binary junk", std::string("\xff\x00\x01\r\n", 5), true},
      {"no file", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (!c.sync.empty()) {
      ASSERT_TRUE(RewriteFileBytes(Paths().ServiceSyncPath, c.sync));
    }
    ScheduleBlacklistCheck();
    EXPECT_EQ(BlacklistBusy(), c.checks ? 1 : 0);
  }
}

TEST_F(AlertDispatchTest, ACleanResultIsRecordedAndTrustedUntilFourDaysHavePassed) {
  RunCheck(0);
  EXPECT_EQ(FileBytes("network_service_sync.dat"), "20400\r\nOps@Example.org\r\n");
  const SyncRecord record = ReadSyncRecord();
  EXPECT_EQ(record.day, kToday);
  EXPECT_EQ(record.email, u"Ops@Example.org");

  for (uint32_t day = kToday; day <= kToday + 4; ++day) {
    Fake().day = day;
    ScheduleBlacklistCheck();
  }
  EXPECT_EQ(BlacklistBusy(), 0);
  Fake().day = kToday + 5;
  ScheduleBlacklistCheck();
  EXPECT_EQ(BlacklistBusy(), 1);
}

TEST_F(AlertDispatchTest, AFailedCheckIsRetriedAfterOneHourWhileAlertsKeepLeaving) {
  struct Case {
    const char* name;
    test::FakeThreadMode threads;
    int32_t code;
  };
  for (const Case& c : {Case{"not checked", test::kPendingThreads, 255},
                        Case{"no thread", test::kThreadsFail, 0}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SetThreads(c.threads);
    RunCheck(c.code);
    EXPECT_EQ(FileType(Paths().ServiceSyncPath), kFileNone);
    EXPECT_EQ(FileType(Paths().ServiceStatePath), kFileNone);
    EXPECT_EQ(Mail().BlacklistRetryAt, kStart + 3600000);

    SetThreads(test::kPendingThreads);
    InsertDevice(u"192.168.77.20", u"a4:5e:60:01:02:03", u"Apple");
    SetFakeClock(kStart + 3599999);
    Frame();
    EXPECT_EQ(BlacklistBusy(), 0);
    EXPECT_EQ(QueueCount(), 0);  // the alert went out during the wait
    RunPendingJobs();
    EXPECT_EQ(SentCount(), 1u);

    SetFakeClock(kStart + 3600000);
    ScheduleBlacklistCheck();
    EXPECT_EQ(BlacklistBusy(), 1);
  }
}

TEST_F(AlertDispatchTest, AListedRecipientStopsEveryAlertForGood) {
  for (int i = 0; i < 10; ++i)
    InsertDevice(BytesToText("192.168.77." + std::to_string(100 + i)), u"", u"");
  ASSERT_EQ(QueueCount(), 10);
  RunCheck(1);
  EXPECT_EQ(FileBytes("network_service_state.dat"), "2\r\n20400\r\n");
  EXPECT_EQ(QueueCount(), 0);

  InsertDevice(u"192.168.77.120", u"", u"");
  for (int i = 0; i < 3; ++i) {
    AdvanceFakeClock(3600000);
    Frame();
  }
  EXPECT_EQ(QueueCount(), 0);
  EXPECT_EQ(CheckCount(), 1u);
  EXPECT_EQ(SentCount(), 0u);

  // A new run finds the state file: nothing is checked, queued or sent.
  ResetAlertQueueForTest();
  ResetAlertMailForTest();
  InstallFakeMail();
  InsertDevice(u"192.168.77.121", u"", u"");
  Frame();
  EXPECT_EQ(QueueCount(), 0);
  EXPECT_EQ(CheckCount(), 1u);
}

TEST_F(AlertDispatchTest, AListedResultBlocksTheRunEvenWhenItsFileCannotBeWritten) {
  std::filesystem::remove_all(folder_ / "CACHE");
  InsertDevice(u"192.168.77.20", u"", u"");
  RunCheck(1);
  EXPECT_EQ(FileType(Paths().ServiceStatePath), kFileNone);
  EXPECT_EQ(QueueCount(), 0);
  InsertDevice(u"192.168.77.21", u"", u"");
  EXPECT_EQ(QueueCount(), 0);
  AdvanceFakeClock(3600000);
  Frame();
  RunPendingJobs();
  EXPECT_EQ(CheckCount(), 1u);
  EXPECT_EQ(SentCount(), 0u);
}

TEST_F(AlertDispatchTest, TheRecipientIsCheckedEvenWithAlertsSwitchedOff) {
  EmailAlertEnabled() = 0;
  ScheduleBlacklistCheck();
  EXPECT_EQ(BlacklistBusy(), 1);
}

TEST_F(AlertDispatchTest, AResultForAnOldRecipientIsRecordedForThatAddress) {
  ScheduleBlacklistCheck();
  SetAlertRecipient(u"nuovo@example.org");
  RunPendingJobs();
  HandleBlacklistResult();
  EXPECT_EQ(ReadSyncRecord().email, u"Ops@Example.org");
  ScheduleBlacklistCheck();
  RunPendingJobs();
  ASSERT_EQ(CheckCount(), 2u);
  EXPECT_EQ(Fake().checks[1].email, "nuovo@example.org");
}

// ---- The dispatch ---------------------------------------------------------------------------

TEST_F(AlertDispatchTest, NoAlertLeavesWhileACheckRuns) {
  InsertDevice(u"192.168.77.20", u"a4:5e:60:01:02:03", u"Apple");
  Frame();  // starts the check
  EXPECT_EQ(BlacklistBusy(), 1);
  EXPECT_EQ(QueueCount(), 1);
  RunPendingJobs();
  Frame();  // takes the result, then the alert
  EXPECT_EQ(QueueCount(), 0);
  RunPendingJobs();
  EXPECT_EQ(SentCount(), 1u);
  // The result that arrived between two frames was recorded, not overrun by a new check.
  EXPECT_EQ(CheckCount(), 1u);
  EXPECT_EQ(ReadSyncRecord().day, kToday);
}

TEST_F(AlertDispatchTest, AlertsLeaveOneAtATimeAtLeast5000MsApart) {
  RecordCleanCheck();
  for (int i = 0; i < 3; ++i)
    InsertDevice(BytesToText("192.168.77." + std::to_string(20 + i)), u"", u"");

  Frame();
  EXPECT_EQ(QueueCount(), 2);
  // The send still runs: nothing else leaves, however long it takes.
  SetFakeClock(kStart + 9000);
  Frame();
  EXPECT_EQ(QueueCount(), 2);
  RunPendingJobs();
  Frame();
  EXPECT_EQ(QueueCount(), 1);
  RunPendingJobs();
  // Spacing counts from when the previous alert was taken.
  SetFakeClock(kStart + 9000 + 4999);
  Frame();
  EXPECT_EQ(QueueCount(), 1);
  SetFakeClock(kStart + 9000 + 5000);
  Frame();
  EXPECT_EQ(QueueCount(), 0);
  RunPendingJobs();
  ASSERT_EQ(SentCount(), 3u);
  EXPECT_NE(Sent(0).subject.find("192.168.77.20"), std::string::npos);
  EXPECT_NE(Sent(1).subject.find("192.168.77.21"), std::string::npos);
  EXPECT_NE(Sent(2).subject.find("192.168.77.22"), std::string::npos);
}

TEST_F(AlertDispatchTest, AFailedAlertIsNotRetriedAndNothingOfItIsShownOrKept) {
  RecordCleanCheck();
  Fake().sendResult = 0;
  InsertDevice(u"192.168.77.20", u"a4:5e:60:01:02:03", u"Apple");
  InsertDevice(u"192.168.77.21", u"", u"");
  Frame();
  RunPendingJobs();
  EXPECT_EQ(Mail().SmtpBusy, 0);
  SetFakeClock(kStart + 5000);
  Frame();
  RunPendingJobs();
  SetFakeClock(kStart + 10000);
  Frame();
  ASSERT_EQ(SentCount(), 2u);
  EXPECT_NE(Sent(1).subject.find("192.168.77.21"), std::string::npos);
  EXPECT_EQ(QueueCount(), 0);
  EXPECT_TRUE(ReadBanner().text.empty());
  EXPECT_EQ(FileType(Paths().ServiceStatePath), kFileNone);
}

TEST_F(AlertDispatchTest, ASendThatCannotStartLosesTheAlertAndFreesTheSender) {
  RecordCleanCheck();
  SetThreads(test::kThreadsFail);
  InsertDevice(u"192.168.77.20", u"", u"");
  InsertDevice(u"192.168.77.21", u"", u"");
  Frame();
  EXPECT_EQ(Mail().SmtpBusy, 0);
  EXPECT_EQ(QueueCount(), 1);
  SetThreads(test::kPendingThreads);
  SetFakeClock(kStart + 5000);
  Frame();
  RunPendingJobs();
  ASSERT_EQ(SentCount(), 1u);
  EXPECT_NE(Sent(0).subject.find("192.168.77.21"), std::string::npos);
}

TEST_F(AlertDispatchTest, WithAlertsOffTheQueueWaitsAndThenLeavesInOrder) {
  RecordCleanCheck();
  InsertDevice(u"192.168.77.20", u"", u"");
  InsertDevice(u"192.168.77.21", u"", u"");
  EmailAlertEnabled() = 0;
  for (int i = 0; i < 3; ++i) {
    AdvanceFakeClock(5000);
    Frame();
  }
  EXPECT_EQ(QueueCount(), 2);
  EmailAlertEnabled() = 1;
  Frame();
  RunPendingJobs();
  AdvanceFakeClock(5000);
  Frame();
  RunPendingJobs();
  ASSERT_EQ(SentCount(), 2u);
  EXPECT_NE(Sent(0).subject.find("192.168.77.20"), std::string::npos);
  EXPECT_NE(Sent(1).subject.find("192.168.77.21"), std::string::npos);
}

TEST_F(AlertDispatchTest, TheMailGoesToTheServerAsComposed) {
  RecordCleanCheck();
  InsertDevice(u"192.168.77.20", u"a4:5e:60:01:02:03", u"Apple, Inc.");
  Frame();
  RunPendingJobs();
  ASSERT_EQ(SentCount(), 1u);
  const test::FakeSentMail mail = Sent(0);
  EXPECT_EQ(mail.server, "smtp.example.org");
  EXPECT_EQ(mail.port, 465);
  EXPECT_EQ(mail.sender, "allarmi@example.org");
  EXPECT_EQ(mail.password, "s3greto-di-prova");
  EXPECT_EQ(mail.recipient, "Ops@Example.org");
  EXPECT_EQ(mail.subject, "Nuovo accesso: Apple, Inc. 192.168.77.20 a4:5e:60:01:02:03");
  EXPECT_EQ(mail.body,
            "NUOVO DISPOSITIVO CONNESSO ALLA RETE\r\n"
            "\r\n"
            "Indirizzo IP: 192.168.77.20\r\n"
            "Indirizzo MAC: a4:5e:60:01:02:03\r\n"
            "Vendor: Apple, Inc.\r\n"
            "Ora: 09:05:03\r\n"
            "\r\n"
            "Questo alert e' stato inviato dal software LanterixNetwork, installato su un computer "
            "attualmente acceso in cui e' stato inserito manualmente il vostro indirizzo email.\r\n"
            "Se non si fosse in possesso di una licenza del suddetto software, consigliamo di "
            "contattare Rete Sicura Srl per segnalare l'accaduto.");
}

TEST(AlertMailText, DeviceTextsCannotBreakALineAndNonAsciiIsKept) {
  const AlertMailText mail =
      ComposeAlertMail(u"10.0.0.9\r\nBcc: x@y.z", u"aa:bb\n.\n", u"Caf\u00e9\r\n\tSrl\x7f\x00"sv,
                       LocalTime{2026, 1, 2, 23, 59, 7}, u"Fornitore");
  EXPECT_EQ(mail.subject.find_first_of(u"\r\n"), Text::npos);
  EXPECT_EQ(mail.subject, u"Nuovo accesso: Caf\u00e9   Srl   10.0.0.9  Bcc: x@y.z aa:bb . ");
  // Nine lines, CR LF between them only.
  int32_t lineEnds = 0;
  for (size_t at = mail.body.find(u"\r\n"); at != Text::npos; at = mail.body.find(u"\r\n", at + 2))
    ++lineEnds;
  EXPECT_EQ(lineEnds, 8);
  for (size_t i = 0; i < mail.body.size(); ++i) {
    const char16_t c = mail.body[i];
    if (c == u'\r' || c == u'\n') continue;
    EXPECT_GE(static_cast<int>(c), 32) << "control character at " << i;
  }
  EXPECT_NE(mail.body.find(u"\r\nOra: 23:59:07\r\n"), Text::npos);
}

// ---- The settings gate ----------------------------------------------------------------------

TEST_F(AlertDispatchTest, AnyMissingSettingMeansNoCheckAndNoMailWhileRowsAreTaken) {
  struct Case {
    const char* name;
    Text AlertMailSettings::*field;
    Text value;
  };
  const Case cases[] = {
      {"server", &AlertMailSettings::SmtpServerHost, u" "},
      {"account", &AlertMailSettings::AlertSenderAccount, u""},
      {"account placeholder", &AlertMailSettings::AlertSenderAccount, u"INCOLLARE_QUI"},
      {"account not an address", &AlertMailSettings::AlertSenderAccount, u"allarmi"},
      {"password", &AlertMailSettings::AlertSenderPassword, u""},
      {"password placeholder", &AlertMailSettings::AlertSenderPassword, u"xx INCOLLARE_QUI"},
      {"block list", &AlertMailSettings::BlacklistUrl, u""},
      {"supplier", &AlertMailSettings::SupplierName, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    settings_.*c.field = c.value;
    InsertDevice(u"192.168.77.20", u"", u"");
    InsertDevice(u"192.168.77.21", u"", u"");
    Frame();
    EXPECT_EQ(BlacklistBusy(), 0);
    EXPECT_EQ(QueueCount(), 1);
    AdvanceFakeClock(5000);
    Frame();
    RunPendingJobs();
    EXPECT_EQ(QueueCount(), 0);
    EXPECT_EQ(CheckCount(), 0u);
    EXPECT_EQ(SentCount(), 0u);
    EXPECT_EQ(Mail().SmtpBusy, 0);
    EXPECT_TRUE(ReadBanner().text.empty());
  }
}

TEST(AlertMailSettings, DecodeStoredCredentialTreatsThePlaceholderAsNotConfigured) {
  EXPECT_EQ(DecodeStoredCredential(u"  pass word "), u"pass word");
  EXPECT_EQ(DecodeStoredCredential(u""), u"");
  EXPECT_EQ(DecodeStoredCredential(u"INCOLLARE_QUI"), u"");
  EXPECT_EQ(DecodeStoredCredential(u"<INCOLLARE_QUI>"), u"");
}

// ---- Real threads -------------------------------------------------------------------------------

TEST_F(AlertDispatchTest, CheckAndSendOnTheirOwnThreadsPostUnderTheMailLock) {
  SetThreads(test::kRealThreads);
  InsertDevice(u"192.168.77.20", u"a4:5e:60:01:02:03", u"Apple");
  InsertDevice(u"192.168.77.21", u"", u"");
  // Frames go on until both alerts were sent, however long the threads take.
  ASSERT_TRUE(test::WaitUntil(
      [] {
        Frame();
        AdvanceFakeClock(15);
        return SentCount() >= 2;
      },
      test::kPatienceMs, 1))
      << "awaited 2 sent alerts, got " << SentCount();
  ASSERT_EQ(SentCount(), 2u);
  EXPECT_TRUE(test::WaitUntil([] {
    ScopedLock lock(Mutexes().MailMutex);
    return Mail().SmtpBusy == 0;
  })) << "awaited the send thread's end";
  ScopedLock lock(Mutexes().MailMutex);
  EXPECT_EQ(Mail().SmtpBusy, 0);
  EXPECT_EQ(Mail().BlacklistBusy, 0);
  EXPECT_EQ(AlertQueue().AlertQueueCount, 0);
  EXPECT_EQ(FileBytes("network_service_sync.dat"), "20400\r\nOps@Example.org\r\n");
  // Nothing the program wrote holds the password.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ReadFileBytes(entry.path().string()).value_or("");
    EXPECT_EQ(bytes.find("s3greto"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace tarvolis
