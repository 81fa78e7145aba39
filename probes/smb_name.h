// Computer names through SMB2 with an anonymous NTLM session setup, and vendor-based fallback
// names. Engine calling convention (see probes/engine_core.h).
//
// SmbNtlmHostName sends an SMB2 NEGOTIATE and a SESSION_SETUP carrying an NTLM NEGOTIATE to
// TCP 445 and reads the computer names of the server's NTLM CHALLENGE; it never logs in and sends
// nothing else. Every wait is bounded: 600 ms for the connect and for each receive, and a whole
// reply must be in within kSmbReplyLimitMs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {

// 1 with the computer name in out (at most size-1 characters); 0 with "".
int SmbNtlmHostName(const char* ip, char* out, int32_t size);
// 1 with "<first vendor word>-<fifth and sixth address byte as hex>" in out; 0 with "".
int VendorMacName(const char* vendor, const char* mac, char* out, int32_t size);
// Reads one session-framed message from a connected socket into buffer (kNbssBufferSize bytes):
// the message length without its 4-byte header, or 0 on failure, time-out or a length of 0 or
// above the buffer.
int32_t ReadNbssMessage(int socket, unsigned char* buffer);

}  // extern "C"

namespace tarvolis {

inline constexpr size_t kNbssBufferSize = 4096;
// Limit of the connect and of every single receive.
inline constexpr int kSmbWaitMs = 600;
// Limit of one whole reply, so a peer trickling bytes cannot hold a scan worker.
inline constexpr int kSmbReplyLimitMs = 1200;

// The two requests, whole frames with their session header.
std::array<uint8_t, 108> Smb2NegotiateRequest();
std::array<uint8_t, 124> Smb2SessionSetupRequest();

// Picks the name out of the NTLM CHALLENGE inside a SESSION_SETUP reply (without its session
// header): the NetBIOS computer name, else the DNS computer name, else the target name, the first
// of them that is usable. False with name empty when the reply holds no challenge or no usable
// name. Reads only inside reply[0, length).
bool SmbChallengeName(const uint8_t* reply, size_t length, std::string* name);

// The exchange on a connected TCP 445: the NEGOTIATE, whose reply must be an SMB2 message, then
// the SESSION_SETUP, whose reply SmbChallengeName reads. False with name empty on any failure.
bool SmbNameExchange(int socket, std::string* name);

}  // namespace tarvolis
