// Operating-system codes (OsCode): the code table with names and icons, the conversions from probe
// texts and DHCP classes, the merge and display choices, the refinement of devices behind a
// randomised hardware address, and the Android and macOS release names.
//
// Everything is pure except RefineDeviceOs, which asks the probe engine for the DHCP class of the
// device and may try a TCP connection (up to about 700 ms).
#pragma once

#include <cstdint>

#include "base/text.h"
#include "model/device_codes.h"

namespace tarvolis {

struct TDeviceInfo;


// An OsCode row: display name and embedded icon resource.
struct OsCodeRow {
  int code;
  const char16_t* name;
  const char* icon;  // embedded resource name
};

// Number of OsIcons slots; codes 26 to 29 have no icon.
inline constexpr int kOsIconSlots = 30;
// Codes with a name and an icon: 0 to kOsCodeCount - 1.
inline constexpr int kOsCodeCount = 26;

// Display name and icon of every code; row k holds code k. Codes 7 and 10 share the macOS icon.
inline constexpr OsCodeRow kOsCodes[kOsCodeCount] = {
    {0, u"", "res\\arp.png"},
    {1, u"Android", "osicon\\android.png"},
    {2, u"Android/Linux", "osicon\\androidlinux.png"},
    {3, u"Microcontrollore", "osicon\\binario.png"},
    {4, u"ChromeOS", "osicon\\chromeos.png"},
    {5, u"iOS", "osicon\\ios.png"},
    {6, u"Linux", "osicon\\linux.png"},
    {7, u"macOS", "osicon\\macos.png"},
    {8, u"webOS", "osicon\\webos.png"},
    {9, u"Windows", "osicon\\windows.png"},
    {10, u"Apple", "osicon\\macos.png"},
    {11, u"Wear OS", "osicon\\wear.png"},
    {12, u"Tizen", "osicon\\tizen.png"},
    {13, u"Fire OS", "osicon\\fireos.png"},
    {14, u"Android / iOS", "osicon\\androios.png"},
    {15, u"Android / ChromeOS", "osicon\\androchrome.png"},
    {16, u"Linux / Fire OS", "osicon\\linuxfire.png"},
    {17, u"Linux Embedded", "osicon\\linuxE.png"},
    {18, u"Linux / NAS (Samba)", "osicon\\linuxS.png"},
    {19, u"Linux Debian", "osicon\\linuxD.png"},
    {20, u"Linux Arch", "osicon\\linuxA.png"},
    {21, u"Linux Ubuntu", "osicon\\linuxU.png"},
    {22, u"Linux Mint", "osicon\\linuxM.png"},
    {23, u"Linux Fedora", "osicon\\linuxF.png"},
    {24, u"Windows / Linux", "osicon\\winlinux.png"},
    {25, u"Arduino", "osicon\\arduino.png"},
};

// Embedded icon resource of a code; nullptr outside 0..25.
const char* OsIconResource(int code);

// Display name; "" for 0 and every value outside 1..25.
Text OsName(int code);
// OsCode of a free operating-system text (such as the operating-system guess label); 0 for none.
int OsCodeFromText(TextView text);
// OsCode of a DHCP vendor class or DHCP host name; 0 when it tells nothing.
int OsFromDhcpName(TextView text);

// The probe-engine calls RefineDeviceOs makes; tests replace them with fakes.
struct OsRefineEngine {
  // DHCP vendor class recorded for a hardware address: 1 with the text in out, else 0.
  int (*dhcp_vendor_for_mac)(const char* mac, char* out, int32_t size);
  // TCP connect test: 1 connected, 2 refused, 0 no answer within ms.
  int (*tcp_connect_state)(const char* ip, int port, int ms);
};
// The real engine.
const OsRefineEngine& DefaultOsRefineEngine();

// What RefineDeviceOs reads of a TDeviceInfo.
struct OsRefineFacts {
  Text mac;
  Text host_name;
  Text http_server;
  int os = 0;
};
// OsCode of a device whose hardware address is locally administered; ip is its IPv4 address.
// Blocks for up to about 700 ms (a TCP connect to port 22).
int RefineDeviceOs(const OsRefineFacts& facts, TextView ip,
                   const OsRefineEngine& engine = DefaultOsRefineEngine());
int RefineDeviceOs(const TDeviceInfo& info, TextView ip,
                   const OsRefineEngine& engine = DefaultOsRefineEngine());

// Release name of an Android version ("13" -> "Tiramisu"), exact match; "" otherwise.
Text AndroidCodename(TextView version);
// "Android N" or "Android N (name)" from a DHCP vendor class; "" when it tells no version.
Text AndroidFromDhcpClass(TextView text);
// Release name of a macOS version ("14" -> "Sonoma"), exact match; "" otherwise.
Text MacOsCodename(TextView version);
// "macOS V" or "macOS V (name)" from a model or banner text; "" when it tells no version.
Text MacOsFromText(TextView text);

}  // namespace tarvolis
