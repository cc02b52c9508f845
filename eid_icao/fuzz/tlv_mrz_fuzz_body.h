#pragma once

// The body shared by the libFuzzer target and the bounded random test of what a chip or a person
// hands the parsers: BER-TLV, the card access file, protected answers, the zone and the
// personal details. Any input reads or fails with its typed error, and what reads keeps the
// parser's promises.

#include "icao_mrz.h"
#include "icao_records.h"
#include "secure_messaging.h"
#include "security_infos.h"
#include "tlv.h"

#include <QByteArray>

namespace TlvMrzFuzz {

// Offsets inside the buffer and in order, children inside their parent, down to a few levels.
inline const char* tlvMrzCheckElement(const Tlv& t, int depth)
{
    if (!(t.start() < t.valueStart() && t.valueStart() <= t.valueEnd() && t.valueEnd() <= t.end() && t.end() <= t.bytes().size()))
        return "element offsets out of order";
    if (depth > 4) return nullptr;
    QList<Tlv> children;
    try {
        children = t.children();
    } catch (const FormatError&) {
        return nullptr;
    }
    qsizetype at = t.valueStart();
    for (const Tlv& c : children) {
        if (c.start() != at || c.end() > t.valueEnd()) return "child outside its parent";
        if (const char* broken = tlvMrzCheckElement(c, depth + 1)) return broken;
        at = c.end();
    }
    return nullptr;
}

// The broken promise, or nullptr.
inline const char* tlvMrzFuzzOne(const QByteArray& bytes)
{
    try {
        for (const Tlv& t : Tlv::parseAll(bytes))
            if (const char* broken = tlvMrzCheckElement(t, 0)) return broken;
    } catch (const FormatError&) {
    }
    try {
        if (const std::optional<qsizetype> size = Tlv::encodedSize(bytes); size && *size < 2) return "a file header shorter than two bytes";
    } catch (const FormatError&) {
    }
    try {
        const SecurityInfos infos = SecurityInfos::parse(bytes);
        if (const std::optional<PaceInfo> chosen = infos.preferredPace()) {
            if (!chosen->isSupported()) return "an unsupported PACE info was chosen";
            if (!infos.domainParametersOf(*chosen)) return "a PACE info without parameters was chosen";
        }
    } catch (const FormatError&) {
    }
    // A protected answer from a chip that knows no key: refused, never read.
    try {
        CardChannel none(nullptr);
        SecureMessaging sm(&none, SymmetricCipher::aes128, QByteArray(16, '\1'), QByteArray(16, '\2'), QByteArray(16, '\0'));
        const QByteArray plain = sm.unwrap(ResponseApdu(bytes + QByteArray::fromHex("9000")));
        if (plain.size() != 2) return "an unauthenticated answer gave data";
    } catch (const IcaoSecureMessagingException&) {
    }
    const QString text = QString::fromLatin1(bytes);
    try {
        const IcaoMrz mrz = IcaoMrz::parse(text);
        if (mrz.withoutOptionalData().text().size() != mrz.text().size()) return "the zone changed its length without optional data";
    } catch (const FormatError&) {
    }
    (void)mrzCheckDigit(text);
    try {
        (void)parseDg1(bytes);
    } catch (const FormatError&) {
    }
    try {
        const IcaoPersonalDetails details = IcaoPersonalDetails::parse(bytes);
        if (details.placeOfBirth && details.placeOfBirth->isEmpty()) return "an empty place of birth instead of none";
    } catch (const FormatError&) {
    }
    return nullptr;
}

} // namespace TlvMrzFuzz
