#include "icao_records.h"

#include "icao_tlv_lite.h"

#include "eid_bytes.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

QString recordsAscii(const QByteArray& value) { return QString::fromUtf8(value); }

} // namespace

IcaoMrz parseDg1(const QByteArray& bytes)
{
    const IcaoTlvItem dg = IcaoTlvLite::expectOne(bytes, 0x61, "DG1");
    const auto text = IcaoTlvLite::find(dg.value, 0x5F1F);
    if (!text) throw FormatError(QStringLiteral("DG1 holds no MRZ"), bytes);
    return IcaoMrz::parse(QString::fromLatin1(text->value));
}

QList<IcaoFace> parseDg2(const QByteArray& bytes)
{
    const IcaoTlvItem dg = IcaoTlvLite::expectOne(bytes, 0x75, "DG2");
    QList<IcaoFace> faces;
    for (const IcaoTlvItem& group : IcaoTlvLite::items(dg.value)) {
        if (group.tag != 0x7F61) continue;
        for (const IcaoTlvItem& bit : IcaoTlvLite::items(group.value)) {
            if (bit.tag != 0x7F60) continue;
            for (const IcaoTlvItem& part : IcaoTlvLite::items(bit.value))
                if (part.tag == 0x5F2E || part.tag == 0x7F2E) faces.append(facesOfBlock(part.value));
        }
    }
    return faces;
}

QList<IcaoImage> parseDg7(const QByteArray& bytes)
{
    const IcaoTlvItem dg = IcaoTlvLite::expectOne(bytes, 0x67, "DG7");
    QList<IcaoImage> images;
    for (const IcaoTlvItem& item : IcaoTlvLite::items(dg.value))
        if (item.tag == 0x5F43) images.append(IcaoImage::sniff(item.value));
    return images;
}

IcaoPersonalDetails IcaoPersonalDetails::parse(const QByteArray& bytes)
{
    const IcaoTlvItem dg = IcaoTlvLite::expectOne(bytes, 0x6B, "DG11");
    IcaoPersonalDetails d;
    for (const IcaoTlvItem& item : IcaoTlvLite::items(dg.value)) {
        const QString text = recordsAscii(item.value);
        switch (item.tag) {
        case 0x5F0E: {
            const qsizetype split = text.indexOf(QStringLiteral("<<"));
            d.primaryIdentifier = split < 0 ? text : text.left(split);
            d.secondaryIdentifier = split < 0 ? QString() : text.mid(split + 2);
            break;
        }
        case 0x5F2B: {
            // YYYYMMDD, unknown parts as zeros or fillers.
            if (item.value.size() != 8) throw FormatError(QStringLiteral("Unreadable date of birth"), item.value);
            bool okYear = false, okMonth = false, okDay = false;
            const int year = text.left(4).toInt(&okYear);
            const int month = text.mid(4, 2).toInt(&okMonth);
            const int day = text.mid(6, 2).toInt(&okDay);
            if (!okYear) throw FormatError(QStringLiteral("Unreadable date of birth"), item.value);
            const bool hasMonth = okMonth && month >= 1 && month <= 12;
            try {
                d.fullDateOfBirth = PartialDate(year, hasMonth ? std::optional<int>(month) : std::nullopt,
                                                hasMonth && okDay && day > 0 ? std::optional<int>(day) : std::nullopt);
            } catch (const std::exception&) {
                throw FormatError(QStringLiteral("Unreadable date of birth"), item.value);
            }
            break;
        }
        case 0x5F11: d.placeOfBirth = text.split(QLatin1Char('<')); break;
        case 0x5F10: d.personalNumber = text; break;
        default: break;
        }
    }
    return d;
}

IcaoPersonalDetails IcaoPersonalDetails::withoutPersonalNumber() const
{
    IcaoPersonalDetails d = *this;
    d.personalNumber.reset();
    return d;
}

IcaoSodHashes sodHashes(const QByteArray& sod)
{
    // 77 → ContentInfo → [0] SignedData → encapContentInfo → [0] OCTET STRING → LDSSecurityObject.
    const auto outer = IcaoTlvLite::items(sod);
    if (outer.isEmpty()) throw FormatError(QStringLiteral("EF.SOD is empty"), sod);
    QByteArray contentInfo = outer[0].tag == 0x77 ? IcaoTlvLite::expectOne(outer[0].value, 0x30, "a content info").value
                                                  : (outer[0].tag == 0x30 ? outer[0].value : QByteArray());
    const auto explicitSigned = IcaoTlvLite::find(contentInfo, 0xA0);
    if (!explicitSigned) throw FormatError(QStringLiteral("EF.SOD holds no signed data"), sod);
    const IcaoTlvItem signedData = IcaoTlvLite::expectOne(explicitSigned->value, 0x30, "signed data");
    std::optional<QByteArray> content;
    for (const IcaoTlvItem& item : IcaoTlvLite::items(signedData.value)) {
        if (item.tag != 0x30) continue;
        const auto parts = IcaoTlvLite::items(item.value);
        if (parts.size() == 2 && parts[0].tag == 0x06 && parts[1].tag == 0xA0) {
            content = IcaoTlvLite::expectOne(parts[1].value, 0x04, "an octet string").value;
            break;
        }
    }
    if (!content) throw FormatError(QStringLiteral("EF.SOD holds no security object"), sod);
    const IcaoTlvItem lds = IcaoTlvLite::expectOne(*content, 0x30, "a security object");
    const auto fields = IcaoTlvLite::items(lds.value);
    if (fields.size() < 3 || fields[0].tag != 0x02 || fields[1].tag != 0x30 || fields[2].tag != 0x30)
        throw FormatError(QStringLiteral("Unreadable security object"), *content);
    const auto algorithm = IcaoTlvLite::items(fields[1].value);
    if (algorithm.isEmpty() || algorithm[0].tag != 0x06) throw FormatError(QStringLiteral("Unreadable security object"), *content);
    IcaoSodHashes out;
    out.algorithm = algorithm[0].value;
    for (const IcaoTlvItem& hash : IcaoTlvLite::items(fields[2].value)) {
        const auto pair = IcaoTlvLite::items(hash.value);
        if (hash.tag != 0x30 || pair.size() != 2 || pair[0].tag != 0x02 || pair[0].value.size() != 1 || pair[1].tag != 0x04)
            throw FormatError(QStringLiteral("Unreadable data-group hash"), hash.value);
        out.hashes.append({static_cast<unsigned char>(pair[0].value[0]), pair[1].value});
    }
    return out;
}

void IcaoSodHashes::check(IcaoDataGroup group, const QByteArray& bytes) const
{
    static const std::pair<const char*, QCryptographicHash::Algorithm> known[] = {
        {"2B0E03021A", QCryptographicHash::Sha1},           {"608648016503040204", QCryptographicHash::Sha224},
        {"608648016503040201", QCryptographicHash::Sha256}, {"608648016503040202", QCryptographicHash::Sha384},
        {"608648016503040203", QCryptographicHash::Sha512},
    };
    std::optional<QCryptographicHash::Algorithm> digest;
    for (const auto& [oid, a] : known)
        if (algorithm == QByteArray::fromHex(oid)) digest = a;
    if (!digest) throw FormatError(QStringLiteral("Unsupported hash algorithm in EF.SOD"), algorithm);
    for (const auto& [n, expected] : hashes)
        if (n == number(group)) {
            if (!EidBytes::sameBytes(QCryptographicHash::hash(bytes, *digest), expected))
                throw FormatError(QStringLiteral("DG%1 does not match its hash in EF.SOD").arg(n));
            return;
        }
    throw FormatError(QStringLiteral("EF.SOD lists no hash of DG%1").arg(number(group)));
}

QList<IcaoDataGroup> sodDataGroups(const QByteArray& sod)
{
    QList<IcaoDataGroup> groups;
    for (const auto& entry : sodHashes(sod).hashes)
        if (const auto group = dataGroupOf(entry.first)) groups.append(*group);
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    return groups;
}
