// Multicast discovery against the lab: the mDNS browse of the announcing avahi hosts, the sweep,
// WS-Discovery and the unicast SSDP search with its description fetch.
#include "probes/multicast_discovery.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "probes/engine_core.h"
#include "tests/probes/host_names_test_support.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

using test::EndsWithinMs;
using test::kPatienceMs;
using test::NowMs;
using test::WaitUntil;
constexpr auto Record = test::HostRecord;

// The windows of the operations: the shortest browse, the WS-Discovery probe's and the SSDP
// search's.
constexpr int64_t kShortestBrowseMs = 1200;
constexpr int64_t kWsdWindowMs = 900;
constexpr int64_t kSsdpWindowMs = 700;

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) items.push_back(item);
  return items;
}

int CountLines(const std::string& text, const std::string& prefix) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) ++n;
  return n;
}

class NamesDiscoveryLab : public ::testing::Test {
 protected:
  void SetUp() override {
    ProbeEngineInit();
    ResetEngineTablesForTest();
  }
};

TEST_F(NamesDiscoveryLab, BrowseReadsNamesModelsAndAppleFactsOfTheAnnouncers) {
  const uint64_t start = NowMs();
  const int32_t count = MdnsBrowse(0);
  const uint64_t took = NowMs() - start;
  EXPECT_GE(took, static_cast<uint64_t>(kShortestBrowseMs));
  EXPECT_LT(took, static_cast<uint64_t>(EndsWithinMs(kShortestBrowseMs)));
  EXPECT_EQ(count, HostInfoCount());
  // A responder multicasts a record at most once a second, so a browse right after another
  // test's queries (or on a busy machine) may hear only part of the announcers: browse again
  // until the box is named with its SRV target.
  for (const uint64_t since = NowMs(); Record("192.168.77.41").priority != kNameMdnsSrvWithA &&
                                       NowMs() - since < static_cast<uint64_t>(kPatienceMs);)
    MdnsBrowse(0);
  // The AirPlay instance's SRV target is the host's A record: the instance name wins (95).
  const THostInfo box = Record("192.168.77.41");
  EXPECT_STREQ(box.name, "Lab Airplay Box");
  EXPECT_EQ(box.priority, kNameMdnsSrvWithA);
  EXPECT_STREQ(box.info, "LabTV4,1");
  EXPECT_EQ(box.flags, kHostFlagAppleServices);
  EXPECT_EQ(box.darwinVersion, 21);
  // Hosts that announce no service of the list are not heard by the browse.
  EXPECT_EQ(Record("192.168.77.48").priority, 0);
}

// The questions the lab's mDNS listener heard from the scanner, in order.
std::vector<std::string> ScannerQueries() {
  std::vector<std::string> names;
  std::istringstream in(test::LabDeviceLog("mdnslog53", "python3.log"));
  for (std::string line; std::getline(in, line);) {
    const size_t from = line.find(" from 192.168.77.10 ");
    if (line.rfind("Q ", 0) == 0 && from != std::string::npos) names.push_back(line.substr(2, from - 2));
  }
  return names;
}

// The scanner's questions from the index `from` on, once the listener has logged a marker query
// sent now: whatever was sent before the marker is then in the log, however busy the machine.
std::vector<std::string> ScannerQueriesSince(size_t from) {
  const std::string marker = test::SendMarkerQuery();
  std::vector<std::string> all;
  std::vector<std::string>::iterator end;
  const bool heard = WaitUntil([&] {
    all = ScannerQueries();
    end = std::find(all.begin() + static_cast<long>(std::min(from, all.size())), all.end(), marker + " 12 0001");
    return end != all.end();
  }, kPatienceMs, 20);
  EXPECT_TRUE(heard) << "the listener never logged the marker " << marker << "; " << all.size()
                     << " questions logged";
  return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), end);
}

TEST_F(NamesDiscoveryLab, BrowseSendsOneBurstOfTheServiceTypesPer1200Ms) {
  struct Case {
    int32_t ms;
    size_t bursts;
  } cases[] = {{0, 1}, {1200, 1}, {1500, 2}};
  for (const Case& c : cases) {
    const size_t before = ScannerQueries().size();
    MdnsBrowse(c.ms);
    const std::vector<std::string> sent = ScannerQueriesSince(before);
    ASSERT_EQ(sent.size(), c.bursts * kMdnsServiceTypeCount) << "browse of " << c.ms << " ms";
    for (size_t i = 0; i < sent.size(); ++i)
      EXPECT_EQ(sent[i], std::string(kMdnsServiceTypes[i % kMdnsServiceTypeCount]) + " 12 0001");
  }
}

TEST_F(NamesDiscoveryLab, SweepListsEveryKnownAddressOnce) {
  StoreHostName(inet_addr("192.168.77.44"), "known-before", kNameReverseDns);
  char out[512];
  const int32_t n = MdnsSweepList(out, sizeof out);
  ASSERT_GT(n, 0) << "the sweep lists the addresses the engine knows";
  const auto items = Split(out);
  EXPECT_EQ(static_cast<size_t>(n), items.size()) << out;
  EXPECT_EQ(items.front(), "192.168.77.44") << "table order: the earlier record first";
  EXPECT_NE(std::find(items.begin(), items.end(), "192.168.77.41"), items.end()) << out;
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t k = i + 1; k < items.size(); ++k) EXPECT_NE(items[i], items[k]) << out;
}

TEST_F(NamesDiscoveryLab, WsDiscoveryListsEachResponderOnceAndNeverItself) {
  char out[512];
  const uint64_t start = NowMs();
  const int32_t n = WsDiscoveryProbe(out, sizeof out);
  EXPECT_GE(NowMs() - start, static_cast<uint64_t>(kWsdWindowMs));
  const auto items = Split(out);
  EXPECT_EQ(static_cast<size_t>(n), items.size()) << out;
  // The responder answers twice: listed once.
  EXPECT_EQ(std::count(items.begin(), items.end(), "192.168.77.50"), 1) << out;
  EXPECT_EQ(std::count(items.begin(), items.end(), "192.168.77.10"), 0) << out;
  EXPECT_NE(test::LabDeviceLog("wsdresp50", "python3.log").find("Probe from 192.168.77.10"), std::string::npos);
}

// Sends a WS-Discovery Probe for devices (with Types) to the multicast group and returns the
// senders of the answers heard until one came from `awaited` or ms passed.
std::vector<std::string> TypedWsdProbeSenders(const std::string& awaited, int64_t ms) {
  // A daemon answers a message only once: each probe gets an id of its own, unique across runs
  // against the same lab.
  static int probes = 0;
  char id[16];
  std::snprintf(id, sizeof id, "%08x%04x", static_cast<unsigned>(getpid()), static_cast<unsigned>(++probes & 0xffff));
  const std::string kTypedProbe =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
      "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
      "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
      "xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
      "xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\"><soap:Header>"
      "<wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
      "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action>"
      "<wsa:MessageID>urn:uuid:1b1b1b1b-1b1b-1b1b-1b1b-" + std::string(id) + "</wsa:MessageID>"
      "</soap:Header><soap:Body><wsd:Probe><wsd:Types>wsdp:Device</wsd:Types></wsd:Probe>"
      "</soap:Body></soap:Envelope>";
  std::vector<std::string> senders;
  const int fd = test::ScannerMulticastSocket();
  if (fd < 0) return senders;
  const sockaddr_in group = test::GroupPort(kSsdpWsdGroup, kWsDiscoveryPort);
  sendto(fd, kTypedProbe.data(), kTypedProbe.size(), 0, reinterpret_cast<const sockaddr*>(&group),
         sizeof group);
  const uint64_t end = NowMs() + static_cast<uint64_t>(ms);
  for (uint64_t now = NowMs(); now < end; now = NowMs()) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(end - now)) <= 0) continue;
    char buf[4096];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    if (recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len) < 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    senders.emplace_back(text);
    if (senders.back() == awaited) break;
  }
  close(fd);
  return senders;
}

// The lab's real WS-Discovery daemon (.49) answers a probe for devices, but not the program's
// probe, which names no type: such daemons are found by their announcements only.
TEST_F(NamesDiscoveryLab, RealWsDiscoveryDaemonIgnoresTheTypelessProbe) {
  const auto typed = TypedWsdProbeSenders("192.168.77.49", kPatienceMs);
  ASSERT_NE(std::count(typed.begin(), typed.end(), "192.168.77.49"), 0)
      << "the daemon at .49 answers a typed probe; heard " << typed.size() << " answers in "
      << kPatienceMs << " ms";
  char out[512];
  WsDiscoveryProbe(out, sizeof out);
  const auto items = Split(out);
  EXPECT_EQ(std::count(items.begin(), items.end(), "192.168.77.49"), 0) << out;
  EXPECT_EQ(std::count(items.begin(), items.end(), "192.168.77.50"), 1) << out;
}

TEST_F(NamesDiscoveryLab, UpnpDescriptionComesOnlyFromTheAnsweringHostAndOncePerWindow) {
  const auto fetches = [] { return CountLines(test::LabDeviceLog("upnp45", "python3.log"), "GET /desc.xml from 192.168.77.10"); };
  const int before = fetches();
  char name[256];
  // .46 names .45's description: it is not fetched, the SERVER keyword decides.
  EXPECT_EQ(ProbeSsdpUpnp("192.168.77.46", name), 1);
  EXPECT_STREQ(name, "Roku");
  EXPECT_EQ(Record("192.168.77.46").priority, kNameSsdpKeyword);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(fetches(), before);
  // .45 sends three replies with one location: one fetch.
  EXPECT_EQ(ProbeSsdpUpnp("192.168.77.45", name), 1);
  EXPECT_STREQ(name, "Lab Media Renderer");
  EXPECT_EQ(Record("192.168.77.45").priority, kNameUpnpFriendly);
  EXPECT_STREQ(Record("192.168.77.45").info, "LabRender 2");
  // The server logs the fetch after answering it: wait for the line, then allow no second one.
  EXPECT_TRUE(WaitUntil([&] { return fetches() >= before + 1; }))
      << "no fetch of .45's description logged; " << fetches() - before << " new";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(fetches(), before + 1);
}

// No usable friendly name ends the search early: every reply of the window is read, and each of
// the two locations among the five replies is fetched once.
TEST_F(NamesDiscoveryLab, UpnpDescriptionWithoutAFriendlyNameIsFetchedOncePerLocation) {
  const auto fetches = [](const char* path) {
    return CountLines(test::LabDeviceLog("upnp57", "python3.log"),
                      std::string("GET ") + path + " from 192.168.77.10");
  };
  const int beforeA = fetches("/a.xml");
  const int beforeB = fetches("/b.xml");
  char name[256] = "x";
  const uint64_t start = NowMs();
  EXPECT_EQ(ProbeSsdpUpnp("192.168.77.57", name), 0);
  EXPECT_GE(NowMs() - start, static_cast<uint64_t>(kSsdpWindowMs)) << "the whole window is used";
  EXPECT_STREQ(name, "");
  EXPECT_TRUE(WaitUntil([&] { return fetches("/a.xml") >= beforeA + 1 && fetches("/b.xml") >= beforeB + 1; }))
      << "fetches logged: /a.xml " << fetches("/a.xml") - beforeA << ", /b.xml " << fetches("/b.xml") - beforeB;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(fetches("/a.xml"), beforeA + 1);
  EXPECT_EQ(fetches("/b.xml"), beforeB + 1);
  // Both model names are kept; the unusable name "unknown" is not stored.
  const THostInfo bridge = Record("192.168.77.57");
  EXPECT_STREQ(bridge.name, "");
  EXPECT_NE(std::string(bridge.info).find("LabBridge A"), std::string::npos) << bridge.info;
  EXPECT_NE(std::string(bridge.info).find("LabBridge B"), std::string::npos) << bridge.info;
}

TEST_F(NamesDiscoveryLab, SsdpSearchOfAQuietHostEndsAfterItsWindow) {
  char name[256] = "x";
  const uint64_t start = NowMs();
  EXPECT_EQ(ProbeSsdpUpnp("192.168.77.59", name), 0);
  const uint64_t took = NowMs() - start;
  EXPECT_STREQ(name, "");
  EXPECT_GE(took, static_cast<uint64_t>(kSsdpWindowMs));
  EXPECT_LT(took, static_cast<uint64_t>(EndsWithinMs(kSsdpWindowMs)));
  EXPECT_EQ(ProbeSsdpUpnp("not an address", name), 0);
}

}  // namespace
}  // namespace tarvolis
