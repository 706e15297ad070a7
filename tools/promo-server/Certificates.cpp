// SPDX-License-Identifier: MIT
#include "tools/promo-server/Certificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace promo {

namespace {

// Builds X.509 certificates in memory with OpenSSL: a self-signed authority, and a localhost
// server certificate signed by whichever authority is passed in. Both start from blankCertificate,
// which fills in version, serial, dates, public key and subject; the caller then sets the issuer,
// adds extensions and signs. Signing has to come last, because the signature covers everything set
// before it. A call that fails inside check ends in a std::runtime_error.
constexpr long kValidSeconds = 2L * 24 * 60 * 60;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("certificate: ") + what);
}

// P-256 keys: made in a moment, and every TLS library takes them.
Key makeKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "no key could be made");
    return key;
}

void setName(X509_NAME* name, const std::string& commonName) {
    check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>("Archery promo server"), -1, -1, 0) == 1,
          "organisation name");
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1,
          "common name");
}

// A random serial: two runs' certificates must never look the same to a client's cache.
void setSerial(X509* cert) {
    BIGNUM* bn = BN_new();
    check(bn && BN_rand(bn, 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
    // This points at the serial inside the certificate, and the conversion below writes into it,
    // so only bn is freed here.
    ASN1_INTEGER* serial = X509_get_serialNumber(cert);
    check(BN_to_ASN1_INTEGER(bn, serial) != nullptr, "serial");
    BN_free(bn);
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The "hash" and "keyid" values are worked out from these two certificates, so the subject's
    // public key, and the issuer's key identifier, must be set before such an extension is added.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, which leaves ext to be freed here; -1 appends it at the end.
    check(X509_add_ext(cert, ext, -1) == 1, "extension");
    X509_EXTENSION_free(ext);
}

Cert blankCertificate(EVP_PKEY* key, const std::string& commonName) {
    Cert cert(X509_new());
    check(cert != nullptr, "no certificate");
    // The field counts from zero: 2 means version 3, the one that allows extensions.
    check(X509_set_version(cert.get(), 2) == 1, "version");
    setSerial(cert.get());
    // Starting a minute back lets a client whose clock runs slightly slow accept a certificate
    // made just now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidSeconds);
    check(X509_set_pubkey(cert.get(), key) == 1, "public key");
    setName(X509_get_subject_name(cert.get()), commonName);
    return cert;
}

} // namespace

Identity makeAuthority(const std::string& name) {
    Identity ca;
    ca.key = makeKey();
    ca.cert = blankCertificate(ca.key.get(), name);
    check(X509_set_issuer_name(ca.cert.get(), X509_get_subject_name(ca.cert.get())) == 1, "issuer");
    addExtension(ca.cert.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.cert.get(), ca.cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(ca.cert.get(), ca.cert.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(ca.cert.get(), ca.key.get(), EVP_sha256()) > 0, "signing the authority");
    return ca;
}

Identity makeServerIdentity(const Identity& authority) {
    Identity server;
    server.key = makeKey();
    server.cert = blankCertificate(server.key.get(), "localhost");
    // The issuer must equal the authority's subject, or a client cannot link this certificate to
    // it.
    check(X509_set_issuer_name(server.cert.get(), X509_get_subject_name(authority.cert.get())) == 1, "issuer");
    X509* issuer = authority.cert.get();
    addExtension(server.cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.cert.get(), issuer, NID_key_usage, "critical,digitalSignature");
    addExtension(server.cert.get(), issuer, NID_ext_key_usage, "serverAuth");
    addExtension(server.cert.get(), issuer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    addExtension(server.cert.get(), issuer, NID_subject_key_identifier, "hash");
    addExtension(server.cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
    check(X509_sign(server.cert.get(), authority.key.get(), EVP_sha256()) > 0, "signing the server certificate");
    return server;
}

std::string toPem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    check(bio && PEM_write_bio_X509(bio, cert) == 1, "PEM");
    char* data = nullptr;
    // data points into the BIO's own buffer, with no terminating zero promised, so it is copied by
    // length before BIO_free.
    const long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return pem;
}

} // namespace promo
