// DG12 (document details) and DG16 (persons to notify).
#include "icao_records.h"

#include "tlv.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

std::optional<QString> moreGroupsText(const Tlv& element)
{
    const QString text = decodeText(element.value()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QString moreGroupsSpaced(const QString& text)
{
    QStringList kept;
    for (const QString& piece : text.split(QLatin1Char('<')))
        if (!piece.trimmed().isEmpty()) kept.append(piece);
    return kept.join(QLatin1Char(' ')).trimmed();
}

std::optional<QStringList> moreGroupsParts(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    QStringList parts;
    for (const QString& piece : text->split(QLatin1Char('<')))
        if (!piece.trimmed().isEmpty()) parts.append(piece.trimmed());
    if (parts.isEmpty()) return std::nullopt;
    return parts;
}

// ASCII with every byte above 0x7F replaced, or the packed BCD digits of a value of `bcdSize` bytes.
QString moreGroupsDigits(const QByteArray& value, qsizetype bcdSize)
{
    if (value.size() == bcdSize) return QString::fromLatin1(value.toHex());
    QString text;
    for (char c : value) text.append(static_cast<unsigned char>(c) > 0x7F ? QChar(0xFFFD) : QChar::fromLatin1(c));
    return text;
}

Tlv moreGroupsOuter(const QByteArray& bytes, int tag, const char* name)
{
    const Tlv outer = Tlv::parse(bytes);
    if (outer.tag() != tag) throw FormatError(QStringLiteral("Not ") + QString::fromLatin1(name));
    return outer;
}

std::optional<QDateTime> moreGroupsTime(const QByteArray& value)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)$"));
    const QRegularExpressionMatch m = pattern.match(moreGroupsDigits(value, 7));
    if (!m.hasMatch()) return std::nullopt;
    const auto n = [&](int i) { return m.captured(i).toInt(); };
    // Values past a unit's range carry into the next one.
    const QDateTime start(QDate(n(1), 1, 1), QTime(0, 0), QTimeZone::utc());
    if (!start.isValid()) return std::nullopt;
    return start.addMonths(n(2) - 1).addDays(n(3) - 1).addSecs(qint64(n(4)) * 3600 + qint64(n(5)) * 60 + n(6));
}

} // namespace

std::optional<PartialDate> icaoDateOf(const QByteArray& value)
{
    const QString text = moreGroupsDigits(value, 4);
    if (text.size() != 8) return std::nullopt;
    bool ok = false;
    const int year = text.left(4).toInt(&ok);
    if (!ok || year == 0) return std::nullopt;
    const int month = text.mid(4, 2).toInt(&ok);
    if (!ok || month < 1 || month > 12) return PartialDate(year);
    const int day = text.mid(6, 2).toInt(&ok);
    if (!ok || day < 1 || day > QDate(year, month, 1).daysInMonth()) return PartialDate(year, month);
    return PartialDate(year, month, day);
}

IcaoDocumentDetails IcaoDocumentDetails::parse(const QByteArray& bytes)
{
    return parseUntrusted([&] {
        IcaoDocumentDetails d;
        const auto otherPerson = [&](const Tlv& e) { d.otherPersons.append(moreGroupsSpaced(decodeText(e.value()))); };
        for (const Tlv& e : moreGroupsOuter(bytes, 0x6C, "DG12").children()) {
            switch (e.tag()) {
            case 0x5F19: d.issuingAuthority = moreGroupsText(e); break;
            case 0x5F26: d.dateOfIssue = icaoDateOf(e.value()); break;
            case 0x5F1A: otherPerson(e); break;
            case 0xA0:
                for (const Tlv& inner : e.children())
                    if (inner.tag() == 0x5F1A) otherPerson(inner);
                break;
            case 0x5F1B: d.endorsements = moreGroupsText(e); break;
            case 0x5F1C: d.taxOrExitRequirements = moreGroupsText(e); break;
            case 0x5F1D: d.frontImage = sniffImage(e.value()); break;
            case 0x5F1E: d.rearImage = sniffImage(e.value()); break;
            case 0x5F55: d.personalizationTime = moreGroupsTime(e.value()); break;
            case 0x5F56: d.personalizationSystemSerial = moreGroupsText(e); break;
            default: break;
            }
        }
        return d;
    });
}

QList<IcaoPersonToNotify> parseDg16(const QByteArray& bytes)
{
    return parseUntrusted([&] {
        QList<IcaoPersonToNotify> persons;
        for (const Tlv& entry : moreGroupsOuter(bytes, 0x70, "DG16").children()) {
            if (entry.tag() < 0xA1 || entry.tag() > 0xA9) continue;
            IcaoPersonToNotify p;
            for (const Tlv& e : entry.children()) {
                switch (e.tag()) {
                case 0x5F50: p.recordedOn = icaoDateOf(e.value()); break;
                case 0x5F51:
                    if (const auto text = moreGroupsText(e)) p.name = moreGroupsSpaced(*text);
                    break;
                case 0x5F52: p.telephone = decodeText(e.value()).trimmed(); break;
                case 0x5F53: p.address = moreGroupsParts(moreGroupsText(e)); break;
                default: break;
                }
            }
            persons.append(p);
        }
        return persons;
    });
}
