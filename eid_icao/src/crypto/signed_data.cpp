/*
 * Takes apart CMS SignedData and X.509 certificates into their fields without verifying any
 * signature. The message parser collects the certificates, joins the content octets and reads one
 * SignerInfo per signer. Optional fields shift the positions of those after them, so both parsers
 * first work out an offset and check the element count before indexing. Signed parts are kept as
 * encoded bytes.
 */
#include "signed_data.h"

#include "apdu.h"
#include "eid_bytes.h"

#include <QHash>

namespace {

[[noreturn]] void signedDataFail(const QString& message) { throw FormatError(message); }

// An element copied into a buffer of its own.
Tlv signedDataOwn(const Tlv& element) { return Tlv::parse(element.encoded()); }

// A constructed OCTET STRING may nest; a hostile file must not exhaust the stack.
QByteArray signedDataOctets(const Tlv& element, int depth = 0)
{
    // 04 is the plain form and 24 the constructed one, whose parts are joined in order.
    if (element.tag() == 0x04) return element.value();
    if (element.tag() != 0x24) signedDataFail(QStringLiteral("Content is no OCTET STRING"));
    if (depth >= 64) signedDataFail(QStringLiteral("Nesting too deep"));
    QByteArray out;
    for (const Tlv& part : element.children()) out += signedDataOctets(part, depth + 1);
    return out;
}

SignerInfo signedDataSigner(const Tlv& element)
{
    const QList<Tlv> c = element.children();
    if (c.size() < 5) signedDataFail(QStringLiteral("Truncated SignerInfo"));
    const QList<Tlv> digest = c[2].children();
    const QString digestOid = digest.isEmpty() ? QString() : digest[0].objectIdentifier();
    const std::optional<HashAlgorithm> algorithm = HashAlgorithm::fromObjectIdentifier(digestOid);
    if (!algorithm) signedDataFail(QStringLiteral("Unsupported digest ") + digestOid);
    std::optional<IcaoName> issuer;
    std::optional<BigInt> serial;
    std::optional<QByteArray> keyId;
    // A signer is named either by issuer and serial number or, under tag 80, by key identifier.
    // Any other tag leaves all three fields empty.
    if (c[1].tag() == 0x30) {
        const QList<Tlv> id = c[1].children();
        if (id.size() < 2) throw EidRangeError(QStringLiteral("signerIdentifier"), id.size());
        issuer = IcaoName::fromTlv(id[0]);
        serial = id[1].integer();
    } else if (c[1].tag() == 0x80) {
        keyId = c[1].value();
    }
    // Signed attributes are optional and come before the signature algorithm. With them the
    // algorithm is element 4 and the signature 5, so six elements are needed; without them five
    // are enough.
    const int at = c[3].tag() == 0xA0 ? 4 : 3;
    if (c.size() <= at + 1) signedDataFail(QStringLiteral("Truncated SignerInfo"));
    return SignerInfo{std::move(issuer), std::move(serial), std::move(keyId), *algorithm, signedDataOwn(c[at]), c[at + 1].value()};
}

} // namespace

IcaoName IcaoName::fromTlv(const Tlv& element)
{
    IcaoName name;
    name._encoded = element.encoded();
    // The grouping is flattened: several attributes in one relative name become separate entries
    // in their original order.
    for (const Tlv& rdn : element.children())
        for (const Tlv& attribute : rdn.children()) {
            const QList<Tlv> pair = attribute.children();
            if (pair.size() != 2) continue;
            QString value;
            try {
                value = pair[1].text();
            } catch (const FormatError&) {
                // A value that cannot be read as text is kept in hex, so one odd attribute does
                // not make the whole name fail.
                value = hexString(pair[1].value());
            }
            name._attributes.append({pair[0].objectIdentifier(), value});
        }
    return name;
}

QString IcaoName::toString() const
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("2.5.4.3"), QStringLiteral("CN")}, {QStringLiteral("2.5.4.5"), QStringLiteral("serialNumber")},
        {QStringLiteral("2.5.4.6"), QStringLiteral("C")},  {QStringLiteral("2.5.4.7"), QStringLiteral("L")},
        {QStringLiteral("2.5.4.8"), QStringLiteral("ST")}, {QStringLiteral("2.5.4.10"), QStringLiteral("O")},
        {QStringLiteral("2.5.4.11"), QStringLiteral("OU")},
    };
    QStringList parts;
    // A type without a label shows its dotted identifier. Values are not escaped, so the result is
    // for display and cannot be split back reliably.
    for (const auto& [type, value] : _attributes) parts.append(labels.value(type, type) + QLatin1Char('=') + value);
    return parts.join(QStringLiteral(", "));
}

IcaoCertificate IcaoCertificate::parse(const QByteArray& bytes)
{
    return parseUntrusted([&] { return parseUnchecked(bytes); });
}

IcaoCertificate IcaoCertificate::parseUnchecked(const QByteArray& bytes)
{
    const Tlv outer = Tlv::parse(bytes);
    const QList<Tlv> top = outer.tag() == 0x30 ? outer.children() : QList<Tlv>();
    // The three parts are the signed body, the signature algorithm and the signature.
    if (top.size() != 3) signedDataFail(QStringLiteral("Not a certificate"));
    const QList<Tlv> tbs = top[0].children();
    // The version is optional, and when present it moves every later field by one: the serial
    // number is element 0 without it and 1 with it.
    const int v = !tbs.isEmpty() && tbs[0].tag() == 0xA0 ? 1 : 0;
    // Six fields are mandatory after the version: serial number, signature algorithm, issuer,
    // validity, subject and public key. This check covers the fixed indexes used below.
    if (tbs.size() < 6 + v) signedDataFail(QStringLiteral("Truncated certificate"));
    const QList<Tlv> validity = tbs[3 + v].children();
    if (validity.size() != 2) signedDataFail(QStringLiteral("Bad validity"));

    IcaoCertificate c;
    for (qsizetype i = 6 + v; i < tbs.size(); ++i) {
        // Extensions carry tag A3; the optional unique identifiers that may stand before them are
        // skipped.
        if (tbs[i].tag() != 0xA3) continue;
        const QList<Tlv> wrapper = tbs[i].children();
        if (wrapper.isEmpty()) throw EidRangeError(QStringLiteral("extensions"), 0);
        for (const Tlv& extension : wrapper[0].children()) {
            const QList<Tlv> parts = extension.children();
            if (parts.isEmpty()) throw EidRangeError(QStringLiteral("extension"), 0);
            const QString oid = parts[0].objectIdentifier();
            // The value is taken from the end because an optional critical flag may stand between
            // identifier and value. Its octets hold another encoded element, which is parsed even
            // for extensions not used below.
            const Tlv value = Tlv::parse(parts.back().value());
            if (oid == u"2.5.29.14") {
                c._subjectKeyIdentifier = value.value();
            } else if (oid == u"2.5.29.35") {
                // The key identifier is optional in this extension; without it the field stays
                // unset.
                if (const std::optional<Tlv> key = value.child(0x80)) c._authorityKeyIdentifier = key->value();
            } else if (oid == u"2.5.29.19") {
                const QList<Tlv> constraints = value.children();
                // The flag may be omitted, as its default is false, and the first element may then
                // be something else, so the tag is tested first.
                if (!constraints.isEmpty() && constraints[0].tag() == 0x01 && !constraints[0].value().isEmpty())
                    c._isCa = constraints[0].value()[0] != '\0';
            }
        }
    }
    c._encoded = outer.encoded();
    c._serialNumber = tbs[v].integer();
    c._issuer = IcaoName::fromTlv(tbs[2 + v]);
    c._subject = IcaoName::fromTlv(tbs[4 + v]);
    c._notBefore = validity[0].time();
    c._notAfter = validity[1].time();
    c._subjectPublicKeyInfo = tbs[5 + v].encoded();
    // The issuer's signature covers exactly these bytes, so they are kept as encoded and not
    // rebuilt from the fields.
    c._tbsCertificate = top[0].encoded();
    c._signatureAlgorithm = signedDataOwn(top[1]);
    c._signature = top[2].bitString();
    return c;
}

QString IcaoCertificate::toString() const { return QStringLiteral("IcaoCertificate(") + _subject.toString() + QLatin1Char(')'); }

bool operator==(const IcaoCertificate& a, const IcaoCertificate& b) { return EidBytes::sameBytes(a._encoded, b._encoded); }

// Equal certificates have equal first 64 bytes and so equal hashes. Different ones that share
// those bytes only collide, and the comparison of the full encoding tells them apart.
size_t qHash(const IcaoCertificate& certificate, size_t seed) { return qHash(certificate.encoded().left(64), seed); }

SignedData SignedData::parse(const QByteArray& bytes)
{
    return parseUntrusted([&] { return parseUnchecked(bytes); });
}

SignedData SignedData::parseUnchecked(const QByteArray& bytes)
{
    const Tlv info = Tlv::parse(bytes);
    const QList<Tlv> top = info.children();
    // The outer structure is a pair: the content type, which must be signedData, and a wrapper
    // around the content itself.
    if (top.size() != 2 || top[0].objectIdentifier() != u"1.2.840.113549.1.7.2") signedDataFail(QStringLiteral("Not a CMS SignedData"));
    const QList<Tlv> wrapper = top[1].children();
    if (wrapper.isEmpty()) throw EidRangeError(QStringLiteral("signedData"), 0);
    const QList<Tlv> c = wrapper[0].children();
    // Version, digest algorithms, encapsulated content and signer infos are the minimum;
    // certificates and revocation lists may stand before the signers.
    if (c.size() < 4) signedDataFail(QStringLiteral("Truncated SignedData"));

    SignedData d;
    const QList<Tlv> encapsulated = c[2].children();
    if (encapsulated.isEmpty()) throw EidRangeError(QStringLiteral("encapContentInfo"), 0);
    d._contentType = encapsulated[0].objectIdentifier();
    // Content that is not included is refused, since there would be nothing to return as the
    // signed content.
    if (encapsulated.size() < 2) signedDataFail(QStringLiteral("Detached content"));
    const QList<Tlv> eContent = encapsulated[1].children();
    if (eContent.isEmpty()) throw EidRangeError(QStringLiteral("eContent"), 0);

    // Index of the signer infos: 3 with neither optional field, 4 with certificates or revocation
    // lists, 5 with both.
    qsizetype signers = 3;
    if (c[3].tag() == 0xA0) {
        for (const Tlv& certificate : c[3].children()) {
            // Other certificate formats in this set carry their own tags and are left out.
            if (certificate.tag() != 0x30) continue;
            try {
                d._certificates.append(IcaoCertificate::parse(certificate.encoded()));
            } catch (const FormatError&) {
                // A certificate that does not read is only missing from the list.
            }
        }
        signers = 4;
    }
    // The bound is tested before indexing, since the certificates may have been the last element.
    if (signers < c.size() && c[signers].tag() == 0xA1) ++signers;
    if (signers >= c.size()) signedDataFail(QStringLiteral("No signer"));
    d._content = signedDataOctets(eContent[0]);
    // One unreadable signer makes the whole parse fail, unlike an unreadable certificate. An empty
    // set is accepted and leaves the list empty, so a caller must not assume a first signer.
    for (const Tlv& signer : c[signers].children()) d._signerInfos.append(signedDataSigner(signer));
    return d;
}
