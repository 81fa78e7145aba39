// Operating-system guess: labels a host's operating system or device family from a dozen TCP port
// tests, the time-to-live of one ICMP echo reply, what multicast announcements left in the
// host-information table and keywords of the host's name. The labels are an interface: the
// identification rules turn them into operating-system codes.
#pragma once

#include <cstdint>
#include <string>

extern "C" {

// 1 always; out = one operating-system label (at most size-1 characters). name may be null or
// empty (no name keywords then). Ends within about 2.3 s for a silent host.
int GuessOs(const char* ip, const char* name, char* out, int32_t size);
// 1 always: GuessOs with the name stored for the address, or, when none is stored yet, with what
// ResolveHostName returns (a " | " name list, or the address itself).
int GuessOsForIp(const char* ip, char* out, int32_t size);

}  // extern "C"

namespace tarvolis {

// The labels, in the order of the decision rules that give them.
enum class OsGuessLabel : int {
  kLinuxNasSamba,
  kAppleIos,
  kRouterGateway,
  kPrinterRouter,
  kAndroidAmazon,
  kGoogleCast,
  kAndroid,
  kAppleMacOsVersion,  // formatted with the macOS major version
  kAppleMacOs,
  kAppleIosOrMacOs,
  kIotFirmware,
  kWindows,
  kLinuxUnix,
  kLinuxOrAndroid,
  kEmbedded,
};
inline constexpr int kOsGuessLabelCount = 15;
inline constexpr const char* kOsGuessLabelTexts[kOsGuessLabelCount] = {
    "Linux / NAS (Samba)",
    "Apple iOS (iPhone / iPad)",
    "Router / Gateway",
    "Stampante / Router",
    "Android / dispositivo Amazon",
    "Google Cast / Android TV",
    "Android",
    "Apple macOS %d",
    "Apple macOS",
    "Apple (iOS / macOS)",
    "Firmware IoT (FreeRTOS)",
    "Windows",
    "Linux / Unix",
    "Linux o Android",
    "Dispositivo 'embedded'",
};

// What the guess is made from.
struct OsObservations {
  bool smb = false;          // 445, else 135, else 139 open
  bool ssh = false;          // 22
  bool adb = false;          // 5555 (200 ms)
  bool cast = false;         // 8009
  bool amazonPorts = false;  // 4070 and 55443
  bool printer = false;      // 9100, else 631
  bool nfs = false;          // 2049, else 111
  bool dns = false;          // 53
  bool iosPort = false;      // 62078 (200 ms)
  bool netbiosName = false;  // the stored name came from NetBIOS
  bool appleFlag = false;    // Apple services seen in multicast announcements
  int darwinVersion = 0;     // announced Darwin major version, 0 for none
  int ttl = -1;              // time-to-live of the echo reply, -1 without a reply
  std::string info;          // model and service texts of the host, lower case, at most 255
  std::string name;          // host name, lower case, at most 255
};

// The label of the first decision rule that holds (the macOS label formatted), at most 63
// characters.
std::string OsGuessFromObservations(const OsObservations& facts);

// The network the guess asks; tests replace it.
struct OsGuessNet {
  int (*tcpConnectTest)(const char* ip, int port, int ms);
  // Time-to-live of the reply to one echo of 32 bytes "A" within 600 ms; -1 without a reply.
  int (*echoTtl)(const char* ip);
  int (*resolveHostName)(const char* ip, char* out, int32_t size);
};
const OsGuessNet& DefaultOsGuessNet();

// Runs the port tests and the echo through net and reads the host-information table.
OsObservations ObserveOs(const OsGuessNet& net, const char* ip, const char* name);
int GuessOsWith(const OsGuessNet& net, const char* ip, const char* name, char* out, int32_t size);
int GuessOsForIpWith(const OsGuessNet& net, const char* ip, char* out, int32_t size);

}  // namespace tarvolis
