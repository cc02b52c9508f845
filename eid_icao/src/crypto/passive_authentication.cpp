/*
 * Strips the outer tag from EF.SOD, hands the CMS structure inside to OpenSSL and reduces the
 * outcome to three values. Unwrapping answers a bad length with an empty array, and the check
 * reports that as `broken`, just like bytes that OpenSSL cannot parse.
 */
#include "passive_authentication.h"

#include <openssl/cms.h>
#include <openssl/err.h>

QString toString(SodSignature signature)
{
    switch (signature) {
    case SodSignature::valid: return QStringLiteral("SodSignature.valid");
    case SodSignature::absent: return QStringLiteral("SodSignature.absent");
    case SodSignature::broken: break;
    }
    return QStringLiteral("SodSignature.broken");
}

namespace {

// The content info inside the application tag 77 (or the bare content info).
QByteArray passiveContentInfo(const QByteArray& sod)
{
    if (sod.size() < 2 || static_cast<unsigned char>(sod[0]) != 0x77) return sod;
    qsizetype at = 1;
    const unsigned char first = static_cast<unsigned char>(sod[at++]);
    qsizetype length = first;
    if (first > 0x80) {
        const int n = first & 0x7F;
        // At most three length bytes are read: 82 01 05 gives n = 2 and a length of 261.
        if (n > 3 || sod.size() < at + n) return {};
        length = 0;
        for (int i = 0; i < n; ++i) length = length << 8 | static_cast<unsigned char>(sod[at++]);
    } else if (first == 0x80) {
        return {};
    }
    if (length > sod.size() - at) return {};
    return sod.mid(at, length);
}

} // namespace

SodSignature checkSodSignature(const QByteArray& sod)
{
    const QByteArray der = passiveContentInfo(sod);
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    CMS_ContentInfo* cms = der.isEmpty() ? nullptr : d2i_CMS_ContentInfo(nullptr, &p, long(der.size()));
    if (!cms) {
        // OpenSSL's error queue belongs to the thread, so leftovers would surface in a later,
        // unrelated call.
        ERR_clear_error();
        return SodSignature::broken;
    }
    // Stays `broken` unless the signers are missing or CMS_verify returns exactly 1.
    SodSignature result = SodSignature::broken;
    // The stack still belongs to `cms` and must not be freed separately.
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
    if (!signers || sk_CMS_SignerInfo_num(signers) == 0) {
        result = SodSignature::absent;
    } else if (CMS_verify(cms, nullptr, nullptr, nullptr, nullptr, CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) == 1) {
        result = SodSignature::valid;
    }
    ERR_clear_error();
    CMS_ContentInfo_free(cms);
    return result;
}
