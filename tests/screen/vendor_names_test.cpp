// Manufacturer names outside ASCII, from the embedded table through the real loader to every
// place a person reads them: the text the analysis panel draws, the alert's subject and body as
// handed to the mail library and as they go on the wire, and the scan and device logs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/scan_log.h"
#include "mail/smtp_tls.h"
#include "model/oui_database.h"
#include "screen/analysis_panel.h"
#include "screen/device_grid.h"
#include "tests/app/alert_queue_fixture.h"
#include "tests/support/mime_decode.h"

namespace tarvolis {
namespace {

struct Name {
  const char16_t* mac;
  const char* ip;
  std::string utf8;  // the name as the registry has it
  size_t characters;
  std::string cell;  // the scan log's vendor cell: 32 characters
};

const Name kNames[] = {
    {u"58:B5:68:77:00:05", "192.168.77.5", "SECURITAS DIRECT ESPA\xC3\x91" "A, SAU", 28,
     "SECURITAS DIRECT ESPA\xC3\x91" "A, SAU    "},
    {u"40:0A:E7:77:00:06", "192.168.77.6", "BSH Hausger\xC3\xA4te GmbH", 19,
     "BSH Hausger\xC3\xA4te GmbH             "},
    {u"04:20:8A:77:00:07", "192.168.77.7",
     "\xE6\xB5\x99\xE6\xB1\x9F\xE8\xB7\xAF\xE5\xB7\x9D\xE7\xA7\x91\xE6\x8A\x80\xE6\x9C\x89\xE9\x99"
     "\x90\xE5\x85\xAC\xE5\x8F\xB8",
     10,
     "\xE6\xB5\x99\xE6\xB1\x9F\xE8\xB7\xAF\xE5\xB7\x9D\xE7\xA7\x91\xE6\x8A\x80\xE6\x9C\x89\xE9\x99"
     "\x90\xE5\x85\xAC\xE5\x8F\xB8                      "},
    {u"4C:AD:DF:77:00:08", "192.168.77.8",
     "C\xC3\xB4ng ty C\xE1\xBB\x95 ph\xE1\xBA\xA7n Thi\xE1\xBA\xBFt b\xE1\xBB\x8B C\xC3\xB4ng "
     "nghi\xE1\xBB\x87p GEIC",
     41,
     "C\xC3\xB4ng ty C\xE1\xBB\x95 ph\xE1\xBA\xA7n Thi\xE1\xBA\xBFt b\xE1\xBB\x8B C\xC3\xB4ng ng"},
    // A no-break space inside the name.
    {u"10:83:21:77:00:09", "192.168.77.9", "Yichip\xC2\xA0Microelectronics (Hangzhou) Co.,Ltd", 42,
     "Yichip\xC2\xA0Microelectronics (Hangzho"},
};

std::vector<std::string> g_opened;
bool FakeEditor(const std::string& path) {
  g_opened.push_back(path);
  return true;
}
int NoDiagnostics(const char*, char* out, int32_t size, int) {
  if (size > 0) out[0] = '\0';
  return -1;
}

class VendorNames : public test::AlertFixture {
 protected:
  void SetUp() override {
    AlertFixture::SetUp();
    g_opened.clear();
    SetTextEditorStarterForTest(FakeEditor);
    SetModelDiagnosticsForTest(NoDiagnostics);
    EnsureOuiDatabase();
  }
  void TearDown() override {
    SetTextEditorStarterForTest(nullptr);
    SetModelDiagnosticsForTest(nullptr);
    AlertFixture::TearDown();
  }
  static std::string LastFile() {
    return g_opened.empty() ? std::string() : ReadFileBytes(g_opened.back()).value_or("");
  }
};

TEST_F(VendorNames, ReachTheScreenTheAlertAndTheLogsByteExact) {
  ASSERT_TRUE(WriteSyncRecord(20400, AlertRecipient()));  // no block-list check holds alerts
  for (const Name& n : kNames) InsertDevice(Utf8ToText(n.ip), n.mac, VendorForMac(n.mac));

  // The panel draws the vendor of the frame copy: one code unit per character, no byte soup.
  auto copy = std::make_unique<FrameCopy>();
  TakeFrameCopy(*copy);
  for (size_t slot = 0; slot < std::size(kNames); ++slot) {
    SCOPED_TRACE(kNames[slot].utf8);
    EXPECT_EQ(copy->slots[slot].vendor.size(), kNames[slot].characters);
    EXPECT_EQ(TextToUtf8(copy->slots[slot].vendor), kNames[slot].utf8);
  }

  // One alert per device, 5 s apart, each through the real composition and thread body.
  for (size_t i = 0; i < std::size(kNames); ++i) {
    SetFakeClock(kStart + 6000 * static_cast<int64_t>(i + 1));
    Frame();
    test::RunPendingJobs();
  }
  ASSERT_EQ(test::SentCount(), std::size(kNames));
  for (size_t i = 0; i < std::size(kNames); ++i) {
    const Name& n = kNames[i];
    SCOPED_TRACE(n.utf8);
    test::FakeSentMail sent;
    {
      std::lock_guard lock(test::Fake().m);
      sent = test::Fake().sent[i];
    }
    const std::string subject =
        "Nuovo accesso: " + n.utf8 + " " + n.ip + " " + TextToUtf8(n.mac);
    EXPECT_EQ(sent.subject, subject);
    EXPECT_NE(sent.body.find("\r\nVendor: " + n.utf8 + "\r\n"), std::string::npos) << sent.body;
    // On the wire, in either transfer encoding.
    for (bool eightBit : {true, false}) {
      const std::string block = mail::BuildDataBlock(mail::OutgoingMail{
          .sender = sent.sender,
          .recipient = sent.recipient,
          .subject = sent.subject,
          .body = sent.body,
          .date = mail::MailDate(0),
          .messageId = mail::NewMessageId(sent.sender, "[192.0.2.1]"),
          .eightBit = eightBit});
      const auto message = test::ParseDataBlock(block);
      ASSERT_TRUE(message.has_value()) << block;
      EXPECT_EQ(test::DecodeHeaderValue(message->Value("Subject")), subject);
      EXPECT_EQ(eightBit ? message->body : test::DecodeQuotedPrintable(message->body),
                sent.body + "\r\n");
      if (eightBit) {
        EXPECT_NE(block.find("\r\nVendor: " + n.utf8 + "\r\n"), std::string::npos);
      }
    }
  }

  // The scan log holds each vendor cell exactly; the device log the whole name.
  WriteScanLog(1.5f, 2);
  const std::string scanLog = LastFile();
  for (const Name& n : kNames)
    EXPECT_NE(scanLog.find(" | " + n.cell + " | "), std::string::npos) << n.utf8 << "\n" << scanLog;
  for (size_t slot = 0; slot < std::size(kNames); ++slot) {
    Panel().PanelIp = copy->slots[slot].ip;
    Panel().PanelMac = copy->slots[slot].mac;
    Panel().PanelVendor = copy->slots[slot].vendor;
    SetFakeLocalTime(LocalTime{2026, 12, 21, 9, 6, static_cast<int>(slot)});  // a file each
    WriteDeviceLog(static_cast<int32_t>(slot), u"", u"");
    EXPECT_NE(LastFile().find("\nProduttore: " + kNames[slot].utf8 + "\n"), std::string::npos)
        << LastFile();
  }
}

}  // namespace
}  // namespace tarvolis
