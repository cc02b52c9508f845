#include "icao_records.h"

#include "icao_tlv_lite.h"
#include "tlv.h"

#include <algorithm>

namespace {

QString recordsAscii(const QByteArray& value) { return QString::fromUtf8(value); }

IcaoMrz recordsDg1(const QByteArray& bytes)
{
    const IcaoTlvItem dg = IcaoTlvLite::expectOne(bytes, 0x61, "DG1");
    const auto text = IcaoTlvLite::find(dg.value, 0x5F1F);
    if (!text) throw FormatError(QStringLiteral("DG1 holds no MRZ"), bytes);
    return IcaoMrz::parse(QString::fromLatin1(text->value));
}

QList<IcaoFace> recordsDg2(const QByteArray& bytes)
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

QList<IcaoImage> recordsDg7(const QByteArray& bytes)
{
    const IcaoTlvItem dg = IcaoTlvLite::expectOne(bytes, 0x67, "DG7");
    QList<IcaoImage> images;
    for (const IcaoTlvItem& item : IcaoTlvLite::items(dg.value))
        if (item.tag == 0x5F43) images.append(IcaoImage::sniff(item.value));
    return images;
}

IcaoPersonalDetails recordsDg11(const QByteArray& bytes)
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

} // namespace

// Every reader of a group runs inside parseUntrusted: whatever goes wrong on hostile bytes
// reaches the document as a FormatError, which it records as a problem of that group.
IcaoMrz parseDg1(const QByteArray& bytes)
{
    return parseUntrusted([&] { return recordsDg1(bytes); });
}

QList<IcaoFace> parseDg2(const QByteArray& bytes)
{
    return parseUntrusted([&] { return recordsDg2(bytes); });
}

QList<IcaoImage> parseDg7(const QByteArray& bytes)
{
    return parseUntrusted([&] { return recordsDg7(bytes); });
}

IcaoPersonalDetails IcaoPersonalDetails::parse(const QByteArray& bytes)
{
    return parseUntrusted([&] { return recordsDg11(bytes); });
}

IcaoPersonalDetails IcaoPersonalDetails::withoutPersonalNumber() const
{
    IcaoPersonalDetails d = *this;
    d.personalNumber.reset();
    return d;
}
