// The SMB2 SESSION_SETUP reply reader on hostile bytes: SmbChallengeName picks the computer name
// out of the NTLM CHALLENGE. Input = the reply without its session header, at most one session
// message (kNbssBufferSize bytes) as ReadNbssMessage delivers it.
#include <string>

#include "probes/smb_name.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > tarvolis::kNbssBufferSize) return 0;
  const std::vector<uint8_t> reply(data, data + size);
  std::string name = "stale";
  const bool found = tarvolis::SmbChallengeName(reply.data(), reply.size(), &name);
  if (!found) {
    FUZZ_CHECK(name.empty());
    return 0;
  }
  // A name of UTF-16 characters from inside the reply, each made one printable byte.
  FUZZ_CHECK(name.size() >= 2 && name.size() <= reply.size() / 2);
  for (char c : name) FUZZ_CHECK(c >= 0x20 && c <= 0x7e);
  return 0;
}
