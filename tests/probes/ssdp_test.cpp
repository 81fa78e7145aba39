// SSDP and WS-Discovery pieces: the M-SEARCH and Probe texts, LOCATION headers, keyword classes.
#include "probes/ssdp.h"

#include <gtest/gtest.h>

#include <string>

#include "probes/engine_core.h"

namespace tarvolis {
namespace {

TEST(SsdpTest, SearchTextNamesTheHost) {
  char out[256];
  const size_t n = FormatSsdpSearch("192.168.77.45", out, sizeof out);
  EXPECT_EQ(std::string(out, n),
            "M-SEARCH * HTTP/1.1\r\nHOST: 192.168.77.45:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\n"
            "ST: ssdp:all\r\nUSER-AGENT: Windows/10.0 UPnP/1.1 Quorvel/29\r\n\r\n");
  EXPECT_EQ(FormatSsdpSearch("192.168.77.45", out, 40), 0u);
}

TEST(SsdpTest, LocationHeaderGivesHostPortAndPath) {
  struct Case {
    const char* what;
    std::string reply;
    bool ok;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"port and path", "HTTP/1.1 200 OK\r\nLOCATION: http://192.168.77.45:49152/desc.xml\r\nST: x\r\n", true,
       "192.168.77.45", 49152, "/desc.xml"},
      {"any case name, blanks", "Location:   http://10.0.0.2/rootDesc.xml\r\n", true, "10.0.0.2", 80, "/rootDesc.xml"},
      {"no path", "location: http://10.0.0.2:8080\r\n", true, "10.0.0.2", 8080, "/"},
      {"bad port means 80", "location: http://10.0.0.2:99999/d\r\n", true, "10.0.0.2", 80, "/d"},
      {"port 0 means 80", "location: http://10.0.0.2:0/d\r\n", true, "10.0.0.2", 80, "/d"},
      {"value ends at the end", "location: http://h/x", true, "h", 80, "/x"},
      {"upper-case scheme", "LOCATION: HTTP://192.168.77.45/desc.xml\r\n", false, "", 0, ""},
      {"https", "LOCATION: https://192.168.77.45/desc.xml\r\n", false, "", 0, ""},
      {"empty host", "LOCATION: http:///desc.xml\r\n", false, "", 0, ""},
      {"only a port", "LOCATION: http://:8080/desc.xml\r\n", false, "", 0, ""},
      {"NUL in the host", std::string("LOCATION: http://\0\0h/d\r\n", 24), false, "", 0, ""},
      {"line break in the path", "LOCATION: http://h/d\nX-Extra: 1\r\n", false, "", 0, ""},
      {"blank in the path", "LOCATION: http://h/a b\r\n", false, "", 0, ""},
      {"trailing blanks dropped", "LOCATION: http://h/a  \r\n", true, "h", 80, "/a"},
      {"endless port", "LOCATION: http://h:" + std::string(30, '9') + "/d\r\n", true, "h", 80, "/d"},
      {"port with a letter", "LOCATION: http://h:80a/d\r\n", true, "h", 80, "/d"},
      {"host too long", "LOCATION: http://" + std::string(128, 'h') + "/d\r\n", false, "", 0, ""},
      {"path too long", "LOCATION: http://h/" + std::string(511, 'p') + "\r\n", false, "", 0, ""},
      {"no header", "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\n", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    SsdpLocation loc;
    ASSERT_EQ(ParseSsdpLocation(c.reply, &loc), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_STREQ(loc.host, c.host) << c.what;
    EXPECT_EQ(loc.port, c.port) << c.what;
    EXPECT_STREQ(loc.path, c.path) << c.what;
  }
  SsdpLocation longest;
  EXPECT_TRUE(ParseSsdpLocation("location: http://" + std::string(127, 'h') + "/" + std::string(510, 'p'), &longest));
  EXPECT_EQ(std::string(longest.path).size(), 511u);
}

TEST(SsdpTest, DescriptionGivesModelAndUsableFriendlyName) {
  ProbeEngineInit();
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<root><device>";
  struct Case {
    const char* what;
    std::string body;
    std::string model;
    std::string friendly;
  } cases[] = {
      {"both", "<friendlyName>Living Room TV</friendlyName><modelName>UE55</modelName>", "UE55", "Living Room TV"},
      {"tags in any case", "<FRIENDLYNAME>Den</FRIENDLYNAME><ModelName>X1</ModelName>", "X1", "Den"},
      {"model only", "<modelName>Renderer 2</modelName>", "Renderer 2", ""},
      {"unusable friendly names", "<friendlyName>12345</friendlyName>", "", ""},
      {"underscore name", "<friendlyName>_hidden</friendlyName>", "", ""},
      {"unclosed tag", "<friendlyName>Kitchen", "", ""},
      {"empty value", "<friendlyName></friendlyName><modelName></modelName>", "", ""},
      {"long values cut at 255", "<friendlyName>" + std::string(400, 'f') + "</friendlyName><modelName>" +
                                      std::string(300, 'm') + "</modelName>",
       std::string(255, 'm'), std::string(255, 'f')},
  };
  for (const Case& c : cases) {
    UpnpDescription d;
    ReadUpnpDescription((head + c.body + "</device></root>").c_str(), &d);
    EXPECT_EQ(d.modelName, c.model) << c.what;
    EXPECT_EQ(d.friendlyName, c.friendly) << c.what;
  }
}

TEST(SsdpTest, KeywordClassesInTableOrder) {
  struct Case {
    const char* reply;
    const char* cls;
  } cases[] = {
      {"server: linux upnp/1.0 amzn-wplay", "Amazon-Echo"},
      {"st: urn:firetv-device", "Amazon-FireTV"},
      {"server: alexa", "Amazon-Device"},
      {"server: echo sonos", "Amazon-Echo"},
      {"x-rincon: sonos zp", "Sonos"},
      {"server: roku/9.4", "Roku"},
      {"server: samsung-linux/4.0", "Samsung-TV"},
      {"server: webos/4.1 upnp lg", "LG-webOS-TV"},
      {"server: lg smart tv", nullptr},
      {"server: hp laserjet", "Stampante-Rete"},
      {"server: hpux", nullptr},
      {"server: miniupnpd/2.1", nullptr},
  };
  for (const Case& c : cases) {
    const char* got = SsdpKeywordClass(c.reply);
    EXPECT_STREQ(got ? got : "(none)", c.cls ? c.cls : "(none)") << c.reply;
  }
}

TEST(SsdpTest, WsDiscoveryProbeIsCompactSoap) {
  EXPECT_EQ(kWsdProbe.size(), 481u);
  EXPECT_EQ(kWsdProbe.substr(0, 38), "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  EXPECT_NE(kWsdProbe.find("<w:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</w:Action>"),
            std::string::npos);
  EXPECT_NE(kWsdProbe.find("<e:Body><d:Probe/></e:Body></e:Envelope>"), std::string::npos);
  EXPECT_EQ(kWsdProbe.find("><"), kWsdProbe.find(">") );  // no blank or break between elements
  EXPECT_EQ(kWsdProbe.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace tarvolis
