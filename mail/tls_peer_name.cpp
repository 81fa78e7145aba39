#include "mail/tls_peer_name.h"

#include <arpa/inet.h>
#include <openssl/x509v3.h>

namespace tarvolis::mail {

bool IsIpAddress(const std::string& text) {
  unsigned char address[16];
  return inet_pton(AF_INET, text.c_str(), address) == 1 ||
         inet_pton(AF_INET6, text.c_str(), address) == 1;
}

bool RequirePeerName(X509_VERIFY_PARAM* param, const std::string& server) {
  if (!param || server.empty()) return false;
  X509_VERIFY_PARAM_set_hostflags(
      param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
  if (IsIpAddress(server)) return X509_VERIFY_PARAM_set1_ip_asc(param, server.c_str()) == 1;
  return X509_VERIFY_PARAM_set1_host(param, server.c_str(), server.size()) == 1;
}

}  // namespace tarvolis::mail
