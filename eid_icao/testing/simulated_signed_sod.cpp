/*
 * Builds the hash list of the data groups, has OpenSSL sign it as CMS with a key and certificate
 * made for this one call, and wraps the result in tag 77. Two calls with the same groups therefore
 * give different bytes.
 */
#include "simulated_signed_sod.h"

#include "tlv.h"

#include <QCryptographicHash>

#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace SimulatedChipFiles {

QByteArray signedSod(const std::vector<std::pair<IcaoDataGroup, QByteArray>>& groups)
{
    const QByteArray sha256 = tlv(0x30, tlv(0x06, QByteArray::fromHex("608648016503040201")));
    QByteArray hashes;
    for (const auto& [group, bytes] : groups)
        hashes += tlv(0x30, tlv(0x02, QByteArray(1, char(number(group)))) + tlv(0x04, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)));
    const QByteArray lds = tlv(0x30, tlv(0x02, QByteArray(1, '\0')) + sha256 + tlv(0x30, hashes));

    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 71);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    // The certificate is valid for one hour from the call, so the result suits use within the same
    // test run.
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Test Document Signer"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key);
    // Signed last, because the signature covers the fields set above.
    X509_sign(cert, key, EVP_sha256());

    BIO* content = BIO_new_mem_buf(lds.constData(), int(lds.size()));
    // CMS_PARTIAL holds back the signature so that the signer and the content type can still be
    // set before CMS_final; CMS_BINARY keeps the content free of line-ending translation.
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_PARTIAL | CMS_BINARY);
    CMS_add1_signer(cms, cert, key, EVP_sha256(), CMS_BINARY);
    CMS_set1_eContentType(cms, OBJ_txt2obj("2.23.136.1.1.1", 1));
    const bool ok = CMS_final(cms, content, nullptr, CMS_BINARY) == 1;
    unsigned char* der = nullptr;
    const int size = ok ? i2d_CMS_ContentInfo(cms, &der) : -1;
    QByteArray out;
    if (size > 0) out = QByteArray(reinterpret_cast<const char*>(der), size);
    OPENSSL_free(der);
    CMS_ContentInfo_free(cms);
    BIO_free(content);
    X509_free(cert);
    EVP_PKEY_free(key);
    // Thrown only after the OpenSSL objects above are released.
    if (out.isEmpty()) throw std::runtime_error("signing failed");
    return tlv(0x77, out);
}

} // namespace SimulatedChipFiles
