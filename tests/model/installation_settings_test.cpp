/*
 * Checks how the installation file is parsed, when it is refused and how its path is chosen. The
 * fixture gives each test its own temporary folder, and Write puts a file there with an exact
 * mode, since a file holding a password is accepted or refused by its permissions and owner. A
 * refused or absent file leaves configured false and Get returning empty texts.
 */
#include "model/installation_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace tarvolis {
namespace {

class InstallationSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/tv_install_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so the file has to go first.
    unlink((dir_ + "/installation.conf").c_str());
    rmdir(dir_.c_str());
  }
  std::string Write(const std::string& content, mode_t mode) {
    const std::string path = dir_ + "/installation.conf";
    // The temporary stream closes at the end of this statement, so the content is complete before
    // the mode changes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    // chmod sets the mode whatever the umask, and also on a file left by an earlier call, whose
    // mode opening it would not change.
    chmod(path.c_str(), mode);
    return path;
  }
  std::string dir_;
};

TEST_F(InstallationSettingsTest, ParsesKeyValueLinesAndSkipsTheRest) {
  const auto values = ParseInstallationSettings(
      "# comment\r\n"
      "  SupportAddress =  help@example.org \r\n"
      "no equals sign\n"
      " = value without key\n"
      "\n"
      "SupplierName=Rete Bianchi \xC3\xA8\n"
      "SupplierName = later wins\n"
      "BlacklistUrl = https://example.org/list?a=b");
  // Three keys remain: the repeated SupplierName keeps its last value, and a line splits at its
  // first equals sign, so the URL keeps "a=b".
  EXPECT_EQ(values.size(), 3u);
  EXPECT_EQ(values.at("SupportAddress"), u"help@example.org");
  EXPECT_EQ(values.at("SupplierName"), u"later wins");
  EXPECT_EQ(values.at("BlacklistUrl"), u"https://example.org/list?a=b");
  EXPECT_EQ(ParseInstallationSettings("K=caf\xC3\xA9").at("K"), u"caf\u00e9");
}

TEST_F(InstallationSettingsTest, PasswordFileOpenToOthersIsRefused) {
  const std::string content = "SupportAddress = a@b.it\nAlertSenderPassword = s3cret\n";
  // Readable by others: they learn the password. Writable by others (even when not readable):
  // they can point the mail server and CA at a host of theirs.
  const struct {
    mode_t mode;
    const char* reason;
  } cases[] = {{0644, "read"}, {0640, "read"}, {0604, "read"},
               {0620, "written"}, {0602, "written"}, {0622, "written"}, {0666, "written"}};
  // Mode 0666 lets others both read and write; the refusal then names writing.
  for (const auto& c : cases) {
    const InstallationSettings s = LoadInstallationSettings(Write(content, c.mode));
    EXPECT_FALSE(s.configured) << std::oct << c.mode;
    // Refusal covers the whole file: settings that are no secret are withheld too.
    EXPECT_TRUE(s.Get("SupportAddress").empty()) << std::oct << c.mode;
    EXPECT_TRUE(s.Get("AlertSenderPassword").empty()) << std::oct << c.mode;
    EXPECT_NE(s.refusal.find(c.reason), std::string::npos) << s.refusal;
    EXPECT_NE(s.refusal.find("installation.conf"), std::string::npos) << s.refusal;
  }
  const InstallationSettings owner = LoadInstallationSettings(Write(content, 0600));
  EXPECT_TRUE(owner.configured);
  EXPECT_TRUE(owner.refusal.empty());
  EXPECT_EQ(owner.Get("AlertSenderPassword"), u"s3cret");
  // Without a password anyone may read the file.
  const InstallationSettings open = LoadInstallationSettings(Write("SupportAddress = a@b.it", 0644));
  EXPECT_TRUE(open.configured);
  EXPECT_EQ(open.Get("SupportAddress"), u"a@b.it");
}

TEST_F(InstallationSettingsTest, PasswordFileOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the file to another user needs root";
  const std::string path = Write("AlertSenderPassword = s3cret\n", 0600);
  // The mode stays 0600, so only the owner can be the reason for the refusal.
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  const InstallationSettings s = LoadInstallationSettings(path);
  EXPECT_FALSE(s.configured);
  EXPECT_NE(s.refusal.find("another user"), std::string::npos) << s.refusal;
}

TEST_F(InstallationSettingsTest, MissingFileOrFolderIsNotConfigured) {
  EXPECT_FALSE(LoadInstallationSettings(dir_ + "/none.conf").configured);
  // The path of a folder counts as not configured, just like a missing file.
  EXPECT_FALSE(LoadInstallationSettings(dir_).configured);
  EXPECT_TRUE(LoadInstallationSettings(dir_ + "/none.conf").Get("SupportAddress").empty());
}

TEST_F(InstallationSettingsTest, EnvironmentNamesTheFile) {
  unsetenv("TARVOLIS_INSTALLATION");
  EXPECT_EQ(InstallationSettingsPath("/opt/tv"), "/opt/tv/installation.conf");
  setenv("TARVOLIS_INSTALLATION", "/etc/tv.conf", 1);
  EXPECT_EQ(InstallationSettingsPath("/opt/tv"), "/etc/tv.conf");
  // A variable that is set but empty counts as unset, so the default name under the program folder
  // applies.
  setenv("TARVOLIS_INSTALLATION", "", 1);
  EXPECT_EQ(InstallationSettingsPath("/opt/tv"), "/opt/tv/installation.conf");
  // The environment belongs to the whole process, so a value left here would reach later tests.
  unsetenv("TARVOLIS_INSTALLATION");
}

}  // namespace
}  // namespace tarvolis
