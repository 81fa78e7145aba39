// The receive step of the SSDP search loop on hostile datagrams: ReceiveSsdpReply takes one reply
// of the searched host and lowers it, then the loop's readers (ParseSsdpLocation on the reply,
// SsdpKeywordClass on the lowered copy) get what it gave. The datagrams go over loopback inside
// the harness's own network namespace, from the searched host (127.0.0.1) or another sender
// (127.0.0.2). Input: 1 byte of sender bits, then datagrams, each a 2-byte big-endian length
// (cut at 4096) and its bytes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>

#include <string_view>

#include "probes/multicast_discovery.h"
#include "probes/ssdp.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

int receiver = -1;
int fromHost = -1;
int fromOther = -1;
sockaddr_in receiverAddress{};
const uint32_t kHost = htonl(INADDR_LOOPBACK);

int UdpSocket(const char* address) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  FUZZ_CHECK(fd >= 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  FUZZ_CHECK(inet_pton(AF_INET, address, &a.sin_addr) == 1);
  FUZZ_CHECK(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
  return fd;
}

// Loopback of this namespace up (a fresh `unshare -n` leaves it down).
void LoopbackUp() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  FUZZ_CHECK(fd >= 0);
  ifreq req{};
  std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
  FUZZ_CHECK(ioctl(fd, SIOCGIFFLAGS, &req) == 0);
  req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
  FUZZ_CHECK(ioctl(fd, SIOCSIFFLAGS, &req) == 0);
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RequireLoopbackOnlyNamespace("ssdp_receive_fuzz");
  LoopbackUp();
  receiver = UdpSocket("127.0.0.1");
  fromHost = UdpSocket("127.0.0.1");
  fromOther = UdpSocket("127.0.0.2");
  socklen_t len = sizeof receiverAddress;
  FUZZ_CHECK(getsockname(receiver, reinterpret_cast<sockaddr*>(&receiverAddress), &len) == 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t senders = in.Byte();
  std::string_view rest = in.RestView();
  fuzz::OutBuffer buf(tarvolis::kSsdpReplyBufferSize);
  fuzz::OutBuffer lower(tarvolis::kSsdpReplyBufferSize);

  for (int i = 0; i < 8 && rest.size() >= 2; ++i) {
    const size_t want = (static_cast<uint8_t>(rest[0]) << 8 | static_cast<uint8_t>(rest[1])) & 0xfff;
    rest.remove_prefix(2);
    const std::string_view datagram = rest.substr(0, want);
    rest.remove_prefix(datagram.size());
    const bool other = senders >> i & 1;
    const ssize_t sent = sendto(other ? fromOther : fromHost, datagram.data(), datagram.size(), 0,
                                reinterpret_cast<const sockaddr*>(&receiverAddress), sizeof receiverAddress);
    FUZZ_CHECK(sent == static_cast<ssize_t>(datagram.size()));

    const size_t n = tarvolis::ReceiveSsdpReply(receiver, kHost, 0, buf.data(), lower.data());
    const bool taken = !other && !datagram.empty() && datagram.size() <= tarvolis::kSsdpReplyBufferSize - 1;
    FUZZ_CHECK(n == (taken ? datagram.size() : 0));
    // Nothing is left queued: a dropped datagram was still taken off the socket.
    char spare[1];
    FUZZ_CHECK(recv(receiver, spare, sizeof spare, MSG_DONTWAIT) < 0);
    if (n == 0) continue;

    FUZZ_CHECK(std::memcmp(buf.data(), datagram.data(), n) == 0);
    for (size_t k = 0; k < n; ++k) {
      const char c = datagram[k];
      FUZZ_CHECK(lower.data()[k] == (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c));
    }
    tarvolis::SsdpLocation location;
    if (tarvolis::ParseSsdpLocation(std::string_view(buf.data(), n), &location)) {
      FUZZ_CHECK(std::memchr(location.host, 0, sizeof location.host));
      FUZZ_CHECK(std::memchr(location.path, 0, sizeof location.path));
    }
    if (const char* name = tarvolis::SsdpKeywordClass(std::string_view(lower.data(), n))) {
      FUZZ_CHECK(*name);
    }
  }
  return 0;
}
