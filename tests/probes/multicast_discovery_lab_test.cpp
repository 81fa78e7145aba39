// Multicast discovery against the lab: the mDNS browse of the announcing avahi hosts, the sweep,
// WS-Discovery and the unicast SSDP search with its description fetch.
#include "probes/multicast_discovery.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "probes/engine_core.h"
#include "tests/probes/host_names_test_support.h"

namespace tarvolis {
namespace {

using test::NowMs;
constexpr auto Record = test::HostRecord;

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
  EXPECT_GE(took, 1200u);
  EXPECT_LT(took, 1500u);
  EXPECT_EQ(count, HostInfoCount());
  // A responder multicasts a record at most once a second, so a browse right after another
  // test's queries may hear only part of the announcers: browse again, a bounded number of times.
  for (int again = 0; again < 3 && Record("192.168.77.41").priority != kNameMdnsSrvWithA; ++again)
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

TEST_F(NamesDiscoveryLab, BrowseSendsOneBurstOfTheServiceTypesPer1200Ms) {
  struct Case {
    int32_t ms;
    size_t bursts;
  } cases[] = {{0, 1}, {1200, 1}, {1500, 2}};
  for (const Case& c : cases) {
    const size_t before = ScannerQueries().size();
    MdnsBrowse(c.ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto all = ScannerQueries();
    const std::vector<std::string> sent(all.begin() + static_cast<long>(before), all.end());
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
  EXPECT_GE(NowMs() - start, 900u);
  const auto items = Split(out);
  EXPECT_EQ(static_cast<size_t>(n), items.size()) << out;
  // The responder answers twice: listed once.
  EXPECT_EQ(std::count(items.begin(), items.end(), "192.168.77.50"), 1) << out;
  EXPECT_EQ(std::count(items.begin(), items.end(), "192.168.77.10"), 0) << out;
  EXPECT_NE(test::LabDeviceLog("wsdresp50", "python3.log").find("Probe from 192.168.77.10"), std::string::npos);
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
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(fetches(), before + 1);
}

TEST_F(NamesDiscoveryLab, SsdpSearchOfAQuietHostEndsAfterItsWindow) {
  char name[256] = "x";
  const uint64_t start = NowMs();
  EXPECT_EQ(ProbeSsdpUpnp("192.168.77.59", name), 0);
  const uint64_t took = NowMs() - start;
  EXPECT_STREQ(name, "");
  EXPECT_GE(took, 700u);
  EXPECT_LT(took, 900u);
  EXPECT_EQ(ProbeSsdpUpnp("not an address", name), 0);
}

}  // namespace
}  // namespace tarvolis
