// What a chip signs and the data groups it holds, read on their own: the signed data of EF.SOD
// with its certificates and signers, a certificate, a public key, the security object and the
// data groups either read or fail with FormatError, and the signature check answers without
// throwing. What reads keeps its promises (a signer set that reads names its signers, every
// certificate of the set reads on its own and gives its key or refuses it).

#include "icao_records.h"
#include "lds_security_object.h"
#include "passive_authentication.h"
#include "public_key.h"
#include "signed_data.h"
#include "tlv.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

template <typename Read>
void refusedOrRead(Read&& read)
{
    try {
        read();
    } catch (const FormatError&) {
    }
}

void readKey(const QByteArray& bytes)
{
    refusedOrRead([&] { (void)PublicKey::fromTlv(Tlv::parse(bytes)); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    refusedOrRead([&] {
        const SignedData signedData = SignedData::parse(bytes);
        for (const IcaoCertificate& certificate : signedData.certificates()) {
            if (!(IcaoCertificate::parse(certificate.encoded()) == certificate)) __builtin_trap();
            readKey(certificate.subjectPublicKeyInfo());
        }
        for (const SignerInfo& signer : signedData.signerInfos())
            if (signer.issuer.has_value() != signer.serialNumber.has_value()) __builtin_trap();
        refusedOrRead([&] { (void)LdsSecurityObject::parse(signedData.content()); });
    });
    refusedOrRead([&] { (void)IcaoCertificate::parse(bytes); });
    readKey(bytes);
    refusedOrRead([&] {
        const LdsSecurityObject sod = LdsSecurityObject::fromSod(bytes);
        for (const IcaoDataGroup group : sod.dataGroups()) refusedOrRead([&] { sod.check(group, bytes); });
    });
    (void)checkSodSignature(bytes);
    refusedOrRead([&] { (void)parseDg1(bytes); });
    refusedOrRead([&] { (void)parseDg7(bytes); });
    refusedOrRead([&] { (void)parseDg16(bytes); });
    refusedOrRead([&] { (void)IcaoDocumentDetails::parse(bytes); });
    return 0;
}
