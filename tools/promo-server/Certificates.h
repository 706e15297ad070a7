// SPDX-License-Identifier: MIT
// Certificates made on the spot for the promo server: an authority of its own, and a server
// certificate for "localhost" and 127.0.0.1 that it signs. Nothing is kept on disk but what the
// caller writes out.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace promo {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

struct Identity {
    Key key;
    Cert cert;
};

// A self-signed authority named `name`, valid from a minute ago for two days.
Identity makeAuthority(const std::string& name);
// A server certificate for DNS:localhost and IP:127.0.0.1, signed by authority.
Identity makeServerIdentity(const Identity& authority);
// The certificate as PEM text.
std::string toPem(X509* cert);

} // namespace promo
