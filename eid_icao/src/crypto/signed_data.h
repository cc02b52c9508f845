#pragma once

// CMS SignedData as EF.SOD carries it, and the X.509 certificates inside: read far enough to
// give the content, the certificates and who signed with which algorithms.

#include "symmetric_cipher.h"
#include "tlv.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <optional>
#include <utility>

class IcaoName
{
public:
    static IcaoName fromTlv(const Tlv& element);

    // (dotted attribute type, value text) in the order encoded.
    const QList<std::pair<QString, QString>>& attributes() const { return _attributes; }
    const QByteArray& encoded() const { return _encoded; }
    // "CN=Document Signer, C=XX"; types without a short label by their dotted identifier.
    QString toString() const;

private:
    QList<std::pair<QString, QString>> _attributes;
    QByteArray _encoded;
};

class IcaoCertificate
{
public:
    // FormatError "Not a certificate", "Truncated certificate", "Bad validity" or a malformed element.
    static IcaoCertificate parse(const QByteArray& bytes);

    const QByteArray& encoded() const { return _encoded; }
    const BigInt& serialNumber() const { return _serialNumber; }
    const IcaoName& issuer() const { return _issuer; }
    const IcaoName& subject() const { return _subject; }
    const QDateTime& notBefore() const { return _notBefore; }
    const QDateTime& notAfter() const { return _notAfter; }
    const QByteArray& subjectPublicKeyInfo() const { return _subjectPublicKeyInfo; }
    const QByteArray& tbsCertificate() const { return _tbsCertificate; }
    const Tlv& signatureAlgorithm() const { return *_signatureAlgorithm; }
    const QByteArray& signature() const { return _signature; }
    const std::optional<QByteArray>& subjectKeyIdentifier() const { return _subjectKeyIdentifier; }
    const std::optional<QByteArray>& authorityKeyIdentifier() const { return _authorityKeyIdentifier; }
    bool isCa() const { return _isCa; }
    // "IcaoCertificate(CN=…)".
    QString toString() const;

    friend bool operator==(const IcaoCertificate& a, const IcaoCertificate& b);

private:
    static IcaoCertificate parseUnchecked(const QByteArray& bytes);

    QByteArray _encoded;
    BigInt _serialNumber;
    IcaoName _issuer, _subject;
    QDateTime _notBefore, _notAfter;
    QByteArray _subjectPublicKeyInfo, _tbsCertificate;
    std::optional<Tlv> _signatureAlgorithm;
    QByteArray _signature;
    std::optional<QByteArray> _subjectKeyIdentifier, _authorityKeyIdentifier;
    bool _isCa = false;
};

// Over at most the first 64 bytes of the encoding, so equal certificates hash alike.
size_t qHash(const IcaoCertificate& certificate, size_t seed = 0);

struct SignerInfo
{
    std::optional<IcaoName> issuer;
    std::optional<BigInt> serialNumber;
    std::optional<QByteArray> subjectKeyIdentifier;
    HashAlgorithm digestAlgorithm;
    Tlv signatureAlgorithm; // the whole AlgorithmIdentifier, in a buffer of its own
    QByteArray signature;
};

class SignedData
{
public:
    // The ContentInfo at offset 0. FormatError "Not a CMS SignedData", "Truncated SignedData",
    // "Detached content", "No signer", "Content is no OCTET STRING", "Truncated SignerInfo",
    // "Unsupported digest <id>" or a malformed element. Certificates that do not parse are left out.
    static SignedData parse(const QByteArray& bytes);

    const QString& contentType() const { return _contentType; }
    const QByteArray& content() const { return _content; }
    const QList<IcaoCertificate>& certificates() const { return _certificates; }
    const QList<SignerInfo>& signerInfos() const { return _signerInfos; }

private:
    static SignedData parseUnchecked(const QByteArray& bytes);

    QString _contentType;
    QByteArray _content;
    QList<IcaoCertificate> _certificates;
    QList<SignerInfo> _signerInfos;
};
