// The probe engine's core: start and stop, the routed local address, the host-information table,
// the probe-activity table and the small network and text primitives every probe builds on.
//
// Calling convention of every engine export: NUL-terminated 8-bit texts in; hosts as dotted IPv4
// texts (or 32-bit addresses in network order where a parameter says so); outputs in caller
// buffers given as pointer and size in bytes, written with at most size-1 characters and always
// terminated; small integer results (1 success, 0 nothing found or failure, counts, -1 where
// documented). Nothing returned has to be freed. Every network wait has its own limit in
// milliseconds. IPv4 only.
#pragma once

#include <cstdint>

extern "C" {

// ---- Life -------------------------------------------------------------------------------------

// Ignores SIGPIPE, readies the engine's tables (the activity table is zeroed on the first call
// only) and finds EngineLocalIp with GetRouteLocalIp. Returns that address (network order).
// Called once on the main thread at start-up before any other engine operation; may be repeated.
uint32_t ProbeEngineInit(void);

// Asks a running full port scan to stop (the hook registered with tarvolis::SetFullScanStopHook)
// and waits up to 5000 ms for it. Called once on every exit path after the listeners stopped.
void ProbeEngineShutdown(void);

// Writes the local address that routes toward the public internet as dotted text into out (at
// least 16 bytes; no size), "127.0.0.1" when none is found. Nothing is sent. 1 found, 0 not.
int GetRouteLocalIp(char* out);

// ---- Host information (all return 0 and do nothing before ProbeEngineInit) ---------------------

// Record of the host-information table.
struct THostInfo {
  uint32_t ip;            // network order; key, never 0
  char name[256];         // best cleaned host name so far
  char info[256];         // " | " list of model and service texts
  int32_t priority;       // priority of name; 0 while no name is stored
  uint32_t flags;         // bit 0: Apple services seen in multicast announcements
  int32_t darwinVersion;  // Darwin major version from an mDNS "osxvers=" TXT entry, 0 for none
};

enum : uint32_t { kHostFlagAppleServices = 1u };
enum : int32_t { kHostInfoCapacity = 1024 };

// Priorities of name sources: a stored name is replaced only by one of strictly higher priority.
enum NamePriority : int32_t {
  kNameMdnsTxt = 100,             // mDNS TXT "fn=" or "n="
  kNameMdnsSrvWithA = 95,         // SRV instance whose target matches an A record of the reply
  kNameMdnsA = 90,                // mDNS A record; SRV instance without a matching A record
  kNameReversePtrMulticast = 88,  // in-addr.arpa PTR answer over mDNS or LLMNR
  kNameUpnpFriendly = 85,         // UPnP description friendlyName
  kNameSnmpSysName = 80,
  kNameNetbios = 75,              // NetBIOS node-status name
  kNameReverseDns = 65,
  kNameDnsSdInstance = 60,        // DNS-SD service-instance PTR, credited to the sender
  kNameSsdpKeyword = 45,          // SSDP keyword class such as "Amazon-Echo"
  kNameHtmlTitle = 40,
};

// ip: dotted text. 1 when the address has a record with priority above 0. When a record exists
// and out is usable, out receives its name (empty for priority 0); without a record out is left
// untouched.
int GetCachedHostName(const char* ip, char* out, int32_t size);

// ip: dotted text. Clears out; copies the info list of the first record of the address whose info
// is non-empty and returns 1; else 0.
int GetHostInfoText(const char* ip, char* out, int32_t size);

// Cleans name (cuts ".local", a final ".lan" or ".home", blanks out non-printable characters,
// trims "-", "." and blanks) and stores it for ip when usable and of strictly higher priority than
// the stored one. ip in network order; 0 and 255.255.255.255 are refused.
void StoreHostName(uint32_t ip, const char* name, int32_t priority);

// Adds a model or service text to the record's info list (no equivalent duplicates); creates the
// record when missing.
void AddHostInfoText(uint32_t ip, const char* text);

// ORs flags into the record and sets darwinVersion when non-zero; creates the record when
// missing; does nothing when both are 0.
void AddHostInfoFlags(uint32_t ip, uint32_t flags, int32_t darwinVersion);

// 0 for names shorter than 2, only digits, a dotted IPv4 address, starting with "_", or one of the
// words local, arpa, in-addr, _tcp, _udp, _dns-sd, unknown (any case); else 1.
int IsUsableHostName(const char* name);

// ---- Probe activity ---------------------------------------------------------------------------

struct TProbeActivity {
  uint32_t threadId;
  uint64_t stepStartTick;  // engine clock (monotonic milliseconds) when the step began
  int32_t active;          // 0 = free slot
  char hostTag[32];
  char stepText[80];
};

enum : int32_t { kProbeActivitySlots = 64 };

// Records that the calling thread now runs stepText for hostTag (null hostTag: empty).
void SetProbeActivity(const char* hostTag, const char* stepText);
// Ends the calling thread's step and frees its slot.
void ClearProbeActivity(void);
// Clears stepOut; for the first active slot whose hostTag equals the argument copies its step
// text and returns the milliseconds since the step began, at least 1; 0 when none matches or
// hostTag is null.
int32_t GetProbeActivity(const char* hostTag, char* stepOut, int32_t size);
// Copies the calling thread's host and step into the last-stalled record, stamped now; nothing
// when the thread has no active step.
void RecordStalledProbe(void);
// Clears both outputs; when a stall was recorded copies its step text and host and returns its age
// in milliseconds (at least 1); else 0.
int32_t GetLastStalledProbe(char* stepOut, int32_t stepSize, char* hostOut, int32_t hostSize);

// ---- Primitives -------------------------------------------------------------------------------

// 1 when a TCP connection to ip:port completes within ms milliseconds with no socket error.
int TcpConnectTest(const char* ip, int port, int ms);
// TcpConnectTest with 120 ms.
int TcpPortOpen(const char* ip, int port);

enum : int32_t { kHttpGetBufferSize = 8192 };

// GET path from host:port. out must hold kHttpGetBufferSize bytes; it receives the raw response
// (status line, headers, body), terminated. Returns the byte count, 0 on any failure (out empty),
// also when path and host do not fit the 512-byte request. Ends within about 3 x ms in all.
int HttpGet(const char* host, int port, const char* path, char* out, int ms);

// Decodes the RFC 1035 name at offset of msg (len bytes) into out as dotted text. Returns the
// offset just behind the name (behind the first pointer when one was followed); -1 for a
// malformed name (label length 64-191, a label or pointer past the end, more than 16 pointers);
// offset + 1 for an offset at or past len; len + 1 for a name cut by the end of the message.
int DecodeDnsName(const unsigned char* msg, int32_t len, int32_t offset, char* out, int32_t size);

// Readies a UDP socket for mDNS: SO_REUSEADDR, multicast interface EngineLocalIp when valid,
// multicast TTL 255, loopback off, membership of 224.0.0.251. 1 when the membership was added.
int JoinMdnsGroup(int socket);

// One ARP query for ip (dotted text). 1 with out = MacText of the answer; 0 with out = "".
// out holds at least 18 bytes (no size).
int ArpMacString(const char* ip, char* out);

// Adds token to the "," list unless it is already an entry (bounded by the start or "," on the
// left and "," or the end on the right); "," is put before it only when *count > 0. Needs
// length(token) + length(list) + 2 below cap. 1 with *count incremented when added, else 0.
int AppendCsvUnique(char* list, int32_t cap, const char* token, int32_t* count);

// Adds text to the " | " list unless an equivalent entry is there (equal without regard to case,
// or equal once blanks, "-", "." and "_" are dropped). Never truncates: 0 when it would not fit.
// An empty list receives the text truncated to cap-1. 1 when added.
int AppendInfoUnique(char* list, int32_t cap, const char* text);

// 1 with out = the text between the first startMarker and the next endMarker (markers matched
// without regard to case, characters copied from the text as it is), truncated to size-1; else 0.
int ExtractBetween(const char* text, const char* startMarker, const char* endMarker, char* out,
                   int32_t size);

// ---- Text conventions -------------------------------------------------------------------------

enum : int32_t { kMacTextLength = 17 };

// Writes mac[0..5] as "%02X:%02X:%02X:%02X:%02X:%02X" into out (at least 18 bytes).
void FormatMacText(const unsigned char* mac, char* out);

// Writes the ports joined by ", " into out, or kNoStandardPortText when count is 0 and
// noneText is set. Returns 0 when out is too small (out then holds what fitted, cut at an entry).
int FormatPortList(const int* ports, int32_t count, int noneText, char* out, int32_t size);

}  // extern "C"

namespace tarvolis {

// The text of a fixed-list port scan without any open port; readers take any text starting with
// "Nessuna" to mean none is open.
inline constexpr const char* kNoStandardPortText = "Nessuna porta standard aperta";

// The local address found by ProbeEngineInit (network order); valid when neither 0 nor
// 255.255.255.255. It picks the interface for multicast sends and filters our own packets.
uint32_t EngineLocalIp();
bool EngineLocalIpValid();

// Full-scan stop hook: the port scan registers a function that asks its coordinator to stop and
// waits up to waitMs for it; ProbeEngineShutdown calls it with 5000. Null clears it.
using FullScanStopHook = void (*)(int waitMs);
void SetFullScanStopHook(FullScanStopHook hook);

// Copies out the record of ip (network order) under the table's lock; false when there is none.
bool CopyHostInfo(uint32_t ip, THostInfo* out);
// Number of records, read without the lock (a figure only).
int32_t HostInfoCount();
// Copies the addresses of the records (network order), in table order, under the table's lock;
// returns how many were copied (at most max).
int32_t CopyHostInfoAddresses(uint32_t* out, int32_t max);

// Test support: empties the host-information table, the activity table and the stall record and
// readies them as ProbeEngineInit does, without asking for the route.
void ResetEngineTablesForTest();

}  // namespace tarvolis
