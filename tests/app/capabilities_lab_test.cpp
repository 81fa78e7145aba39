// The program started the way an installed copy runs: file capabilities on its binary, an
// unprivileged user (nobody), and an environment that names a library of that user through
// LD_PRELOAD and SDL_DYNAMIC_API. The library never runs; the program's own process holds no
// capability while it scans the lab through sockets of its helper: AF_PACKET for ARP, raw ICMP
// (the scanner's ping_group_range is closed for the test, so echo needs the raw socket) and UDP
// port 67 for the DHCP listener.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/lab_guard.h"
#include "tests/support/screen_harness.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The value of a "Name:\tvalue" line of /proc/PID/status, "" when there is none.
std::string StatusField(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + ":", 0) == 0) {
      const size_t v = line.find_first_not_of(" \t", name.size() + 1);
      return v == std::string::npos ? "" : line.substr(v);
    }
  return "";
}

// Socket inodes the process holds now.
std::set<std::string> SocketInodes(pid_t pid) {
  std::set<std::string> inodes;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  return inodes;
}

// Inodes of a /proc/net table whose row passes `want` (columns split on blanks).
template <typename Want>
std::set<std::string> TableInodes(const std::string& table, int inodeColumn, Want want) {
  std::set<std::string> inodes;
  std::ifstream in("/proc/net/" + table);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::vector<std::string> cols;
    for (std::string c; row >> c;) cols.push_back(c);
    if (static_cast<int>(cols.size()) > inodeColumn && want(cols)) inodes.insert(cols[inodeColumn]);
  }
  return inodes;
}

bool Meets(const std::set<std::string>& a, const std::set<std::string>& b) {
  for (const std::string& x : a)
    if (b.count(x)) return true;
  return false;
}

// The scanner namespace's ping_group_range, closed for the test and restored after it.
class ClosedPingGroups {
 public:
  ClosedPingGroups() : saved_(ReadAll(kPath)) { Write("1\t0\n"); }
  ~ClosedPingGroups() { Write(saved_); }

 private:
  static constexpr const char* kPath = "/proc/sys/net/ipv4/ping_group_range";
  static void Write(const std::string& value) { std::ofstream(kPath) << value; }
  std::string saved_;
};

TEST(CapabilitiesLab, TheProgramHoldsNoCapabilityAndItsHelperStillGivesTheSockets) {
  ASSERT_TRUE(test::InLabScannerNamespace()) << "runs only in the lab's scanner namespace";
  ASSERT_EQ(geteuid(), 0u) << "needs root to set file capabilities and become nobody";
  test::TempFolder dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  // A copy with the capabilities, in a folder nobody owns (the program writes beside itself);
  // the library is nobody's too, as an attacker's would be.
  const std::string program = dir / "tarvolis", probe = dir / "capeff_probe.so";
  const std::string out = dir / "capeff.out";
  std::filesystem::copy_file(TARVOLIS_PROGRAM, program);
  std::filesystem::copy_file(CAPEFF_PROBE, probe);
  for (const std::string& p : {dir.path(), program, probe}) ASSERT_EQ(chown(p.c_str(), kNobody, kNogroup), 0);
  ASSERT_EQ(std::system(("setcap cap_net_raw,cap_net_bind_service+ep " + program).c_str()), 0);

  ClosedPingGroups closed;
  test::VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string envs[] = {"DISPLAY=" + display.name(), "HOME=" + dir.path(),
                                "PATH=/usr/bin:/bin", "LD_PRELOAD=" + probe,
                                "SDL_DYNAMIC_API=" + probe, "CAPEFF_PROBE_OUT=" + out};
    std::vector<char*> envp;
    for (const std::string& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int null = open("/dev/null", O_RDWR);
    const int log = open((dir / "program.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(log, 2);
    // Nothing of the test process's goes along (its sockets would count as the program's).
    syscall(SYS_close_range, 3u, ~0u, 0u);
    if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) _exit(126);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);

  // The helper is the program's child; it keeps only CAP_NET_RAW (13) and CAP_NET_BIND_SERVICE
  // (10). The program keeps nothing, from its first frame on.
  pid_t helper = -1;
  bool arp = false, raw = false, dhcp = false;
  std::string capEff, helperCapEff;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kPatienceMs);
  while (std::chrono::steady_clock::now() < until && !(arp && raw && dhcp)) {
    if (helper < 0) {
      std::istringstream children(ReadAll("/proc/" + std::to_string(pid) + "/task/" +
                                          std::to_string(pid) + "/children"));
      pid_t child = -1;
      if (children >> child && StatusField(child, "Name") == "tarvolis-socks") helper = child;
    }
    if (StatusField(pid, "CapEff").empty()) break;  // the program ended
    const std::set<std::string> held = SocketInodes(pid);
    // /proc/net/packet: sk RefCnt Type Proto Iface R Rmem User Inode; the ARP sockets are
    // bound to protocol 0806.
    arp = arp || Meets(held, TableInodes("packet", 8, [](const auto& c) { return c[3] == "0806"; }));
    // /proc/net/raw: protocol 1 (ICMP) shows as local port 0001; inode is column 9.
    raw = raw || Meets(held, TableInodes("raw", 9, [](const auto& c) {
                         return c[1].size() > 5 && c[1].substr(c[1].size() - 4) == "0001";
                       }));
    // /proc/net/udp: local address 00000000:0043 is port 67; inode is column 9.
    dhcp = dhcp || Meets(held, TableInodes("udp", 9, [](const auto& c) { return c[1] == "00000000:0043"; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Right after the exec the file's capabilities are there until the program's first code drops
  // them; from the scan on, every thread of the program must show none.
  for (int round = 0; round < 100 && arp && raw && dhcp; ++round) {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
      const std::string tid = task.path().filename().string();
      const std::string now = StatusField(static_cast<pid_t>(std::stol(tid)), "CapEff");
      if (!now.empty() && now != "0000000000000000") capEff = "thread " + tid + ": " + now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (helper > 0) helperCapEff = StatusField(helper, "CapEff");
  const std::string uid = StatusField(pid, "Uid");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);

  EXPECT_EQ(capEff, "") << "the program held capabilities " << capEff;
  EXPECT_EQ(uid.substr(0, uid.find('\t')), "65534");
  EXPECT_GT(helper, 0) << "no helper process";
  EXPECT_EQ(helperCapEff, "0000000000002400");
  EXPECT_TRUE(arp) << "the program never held an ARP packet socket";
  EXPECT_TRUE(raw) << "the program never held a raw ICMP socket";
  EXPECT_TRUE(dhcp) << "the program never held the DHCP listener's UDP 67 socket";
  EXPECT_FALSE(std::filesystem::exists(out)) << "the library ran: " << ReadAll(out);
}

}  // namespace
}  // namespace tarvolis
