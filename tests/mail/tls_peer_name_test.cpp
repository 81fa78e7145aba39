// The name rule of both mail connections, applied to certificates made here: a chain of a small
// CA is verified offline with the verify parameters RequirePeerName sets.
#include "mail/tls_peer_name.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

namespace tarvolis::mail {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

Key NewKey() { return Key(EVP_EC_gen("P-256"), &EVP_PKEY_free); }

// A certificate for key with the common name cn and, when not empty, the subjectAltName (in
// OpenSSL's configuration form), signed by issuer with issuerKey (self-signed when null).
Cert MakeCert(EVP_PKEY* key, const char* cn, const char* subjectAltName, X509* issuer,
              EVP_PKEY* issuerKey, bool ca) {
  Cert cert(X509_new(), &X509_free);
  X509_set_version(cert.get(), 2);
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
  auto add = [&](int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    EXPECT_NE(ext, nullptr) << value;
    if (!ext) return;
    X509_add_ext(cert.get(), ext, -1);
    X509_EXTENSION_free(ext);
  };
  add(NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
  if (subjectAltName && *subjectAltName) add(NID_subject_alt_name, subjectAltName);
  EXPECT_GT(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()), 0);
  return cert;
}

// True when the chain of leaf verifies against the CA for server by the mail library's rule.
bool Verifies(X509* ca, X509* leaf, const std::string& server) {
  X509_STORE* store = X509_STORE_new();
  X509_STORE_add_cert(store, ca);
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  bool ok = X509_STORE_CTX_init(ctx, store, leaf, nullptr) == 1 &&
            RequirePeerName(X509_STORE_CTX_get0_param(ctx), server) &&
            X509_verify_cert(ctx) == 1;
  X509_STORE_CTX_free(ctx);
  X509_STORE_free(store);
  return ok;
}

TEST(TlsPeerName, OnlyTheSubjectAltNameNamesTheServer) {
  const Key caKey = NewKey();
  const Cert ca = MakeCert(caKey.get(), "Test CA", "", nullptr, nullptr, true);
  struct Case {
    const char* cn;
    const char* subjectAltName;
    const char* server;
    bool accepted;
  } cases[] = {
      {"list.example.lan", "DNS:list.example.lan", "list.example.lan", true},
      {"other", "DNS:LIST.Example.lan", "list.example.lan", true},  // names compare without case
      {"list.example.lan", "DNS:other.example.lan", "list.example.lan", false},
      // The CN alone, with no subjectAltName at all: refused (a CN fallback would take it).
      {"list.example.lan", "", "list.example.lan", false},
      {"192.0.2.7", "", "192.0.2.7", false},
      // Addresses only as IP entries: the address written as a DNS entry does not count.
      {"x", "IP:192.0.2.7", "192.0.2.7", true},
      {"x", "DNS:192.0.2.7", "192.0.2.7", false},
      {"x", "IP:192.0.2.8", "192.0.2.7", false},
      {"x", "IP:2001:db8::7", "2001:db8::7", true},
      {"x", "DNS:list.example.lan", "2001:db8::7", false},
      // Whole-label wildcards only.
      {"x", "DNS:*.example.lan", "list.example.lan", true},
      {"x", "DNS:l*.example.lan", "list.example.lan", false},
      {"x", "DNS:*.example.lan", "a.list.example.lan", false},
      // No name to check is no way around the check.
      {"x", "DNS:list.example.lan", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.subjectAltName) + " / CN " + c.cn + " for " + c.server);
    const Key key = NewKey();
    const Cert leaf = MakeCert(key.get(), c.cn, c.subjectAltName, ca.get(), caKey.get(), false);
    EXPECT_EQ(Verifies(ca.get(), leaf.get(), c.server), c.accepted);
  }
}

}  // namespace
}  // namespace tarvolis::mail
