// The one rule by which both TLS connections of the mail library (SMTP and the block-list
// download) check that the server's certificate names the server they meant to reach.
#pragma once

#include <openssl/x509_vfy.h>

#include <string>

namespace tarvolis::mail {

// Sets on param the name that verification must find in the certificate: an IP address (v4 or
// v6, without brackets) as an IP entry of the subjectAltName, any other text as a DNS entry of
// it, no partial wildcards. A name found only in the subject's CN is refused. False when the
// name cannot be set (the caller then fails the connection).
bool RequirePeerName(X509_VERIFY_PARAM* param, const std::string& server);

// True when text is an IPv4 address in dotted form or an IPv6 address (without brackets).
bool IsIpAddress(const std::string& text);

}  // namespace tarvolis::mail
