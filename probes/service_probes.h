// Service probes: ask one service of one host what it is. Web servers for a model name, a NAS
// model token or a Server header; the Tuya local protocol on TCP 6668; whatever answers on TCP
// 8081; the SSH banner; and a plain ICMP echo for the reply time. Every wait is bounded; every
// answer is read only as far as it was received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {

// 1 with out = a " | " list of diagnostic lines (cached info, then per web port and path the
// model, NAS token and Server header found); 0 with out = "Nessuna informazione modello
// diagnostica restituita" when nothing was found; 0 with out untouched when out is null or
// size < 1; 0 with out cleared for an empty address. Ends about max(ms, 200) ms after it began
// (a request under way may run past it by its own limit).
int ModelDiagnostics(const char* ip, char* out, int32_t size, int ms);
// 1 with out = " | " list of model texts (cached info, NAS model tokens, model headers); 0 when
// nothing was found; -1 when nothing was found and a "/" request of a connected port got no
// answer. out is "" unless 1.
int ProbeHttpModel(const char* ip, char* out, int32_t size, int ms);
// 1 with out = " | " list of the Server header values of the web ports; 0 or -1 with out = "" as
// ProbeHttpModel.
int ProbeHttpServer(const char* ip, char* out, int32_t size, int ms);
// 1 with out = the first NAS model token of text (copied in its own case), else 0 with out = "".
// out holds at least 64 bytes.
int FindNasModelToken(const char* text, char* out);
// 1 when TCP 6668 accepted a connection, out = a verdict text; 0 otherwise with out = "" (out
// untouched when null or size < 1). At most 350 + 180 + 600 ms.
int ProbeTuya(const char* ip, char* out, int32_t size);
// 1 when TCP 8081 accepted a connection, out = the text, or a hex dump, of what it sent; 0
// otherwise. At most 400 + 220 + 700 ms.
int GrabBanner8081(const char* ip, char* out, int32_t size);
// 1 when TCP 22 accepted within 300 ms, out = the first banner line or "Porta 22 Aperta (Nessun
// banner)"; 0 otherwise (out untouched). At most 300 + 500 ms.
int GrabSshBanner(const char* ip, char* out, int32_t size);
// Round trip of one ICMP echo in ms, or -1 (no reply within 1200 ms, bad address, no socket).
int IcmpPing(const char* ip);

}  // extern "C"

namespace tarvolis {

// Port lists of the HTTP probes, in the order they are tried.
inline constexpr int kHttpProbePorts[] = {80, 8081, 8080, 8008, 5000, 49152, 631};
inline constexpr int kDiagnosticPorts[] = {80, 8080, 8081, 5000};
inline constexpr const char* kNasPaths[] = {
    "/cgi-bin/authLogin.cgi", "/cgi-bin/management/manaRequest.cgi?subfunc=sysinfo&hd=no", "/"};

inline constexpr const char* kNoDiagnosticsText =
    "Nessuna informazione modello diagnostica restituita";
inline constexpr const char* kSshNoBannerText = "Porta 22 Aperta (Nessun banner)";
inline constexpr const char* kTuyaSilentText =
    "Servizio TCP 6668 attivo (nessuna risposta 'Heartbeat')";
inline constexpr const char* kBanner8081SilentText =
    "Connessione accettata, ma nessun dato restituito";

// ---- Parsing of what a service sent (no network; visible for tests) ----------------------------

// Adds text to a " | " list output: copied (at most size-1 characters) into an empty list,
// AppendInfoUnique otherwise.
void AddListEntry(char* out, int32_t size, const char* text);

// The value of header `name` (given with its colon, matched without regard to case) among the
// header lines of an HTTP response: up to the line's end, leading blanks and tabs removed. Only
// lines between the status line and the first empty line count. "" when absent.
std::string HttpHeaderValue(const char* response, const char* name);

// The value of the first model marker pair that matches in response (the four markup and JSON
// markers; with diagnostics also "x-device-model:" and "product:" up to CR LF), leading blanks
// and tabs removed. "" when none matches.
std::string FindModelMarker(const char* response, bool diagnostics);

// A <modelName> value without its CDATA wrapping.
std::string UnwrapCdata(std::string model);

// The 24-byte heartbeat frame of the Tuya local protocol.
void BuildTuyaHeartbeat(unsigned char out[24]);

// The verdict for what TCP 6668 sent (or the silent-service text).
const char* TuyaVerdict(const unsigned char* data, size_t len);

// What TCP 8081 sent, shown as text or as a hex dump, into out (at most size-1 characters).
void FormatBanner8081(const unsigned char* data, size_t len, char* out, int32_t size);

// The banner of a connected TCP 22: one receive (at most 255 bytes, waiting up to 500 ms), cut at
// its first CR, LF or NUL, into out (at most size-1 characters; nothing when out is null or size
// < 1); "Porta 22 Aperta (Nessun banner)" when nothing came.
void ReadSshBanner(int fd, char* out, int32_t size);

}  // namespace tarvolis
