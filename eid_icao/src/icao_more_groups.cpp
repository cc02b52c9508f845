// DG11 (personal details), DG12 (document details) and DG16 (persons to notify).
#include "icao_records.h"

#include "icao_group_text.h"
#include "tlv.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <tuple>

namespace IcaoGroupText {

Tlv outer(const QByteArray& bytes, int tag, const char* name)
{
    const Tlv element = Tlv::parse(bytes);
    if (element.tag() != tag) throw FormatError(QStringLiteral("Not ") + QString::fromLatin1(name), bytes);
    return element;
}

std::optional<QString> text(const Tlv& element)
{
    const QString cleaned = decodeText(element.value()).trimmed();
    if (cleaned.isEmpty()) return std::nullopt;
    return cleaned;
}

QString spaced(const QString& text)
{
    // Runs of "<" yield empty pieces, which are dropped: "DOE<<JANE<ANN<" becomes "DOE JANE ANN".
    QStringList kept;
    for (const QString& piece : text.split(QLatin1Char('<')))
        if (!piece.trimmed().isEmpty()) kept.append(piece);
    return kept.join(QLatin1Char(' ')).trimmed();
}

std::optional<QStringList> parts(const std::optional<QString>& text)
{
    // Passes none through, so the result of text can be handed over unchecked. "1 HIGH ST<TOWN<<"
    // gives two entries.
    if (!text) return std::nullopt;
    QStringList kept;
    for (const QString& piece : text->split(QLatin1Char('<')))
        if (!piece.trimmed().isEmpty()) kept.append(piece.trimmed());
    if (kept.isEmpty()) return std::nullopt;
    return kept;
}

QString ascii(const QByteArray& value)
{
    QString out;
    out.reserve(value.size());
    for (char c : value) out.append(static_cast<unsigned char>(c) > 0x7F ? QChar(0xFFFD) : QChar::fromLatin1(c));
    return out;
}

QString digits(const QByteArray& value, qsizetype bcdSize)
{
    // Only the size tells the two encodings apart: with bcdSize 4, the bytes 19 85 03 07 become
    // "19850307", while eight ASCII digits pass through. A nibble above 9 comes out as a letter,
    // which the callers' digit checks turn away.
    if (value.size() == bcdSize) return QString::fromLatin1(value.toHex());
    return ascii(value);
}

} // namespace IcaoGroupText

namespace {

// Reads seven packed bytes or fourteen ASCII digits as year, month, day, hour, minute and second
// in UTC.
std::optional<QDateTime> moreGroupsTime(const QByteArray& value)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)$"));
    const QRegularExpressionMatch m = pattern.match(IcaoGroupText::digits(value, 7));
    if (!m.hasMatch()) return std::nullopt;
    const auto n = [&](int i) { return m.captured(i).toInt(); };
    // Values past a unit's range carry into the next one.
    const QDateTime start(QDate(n(1), 1, 1), QTime(0, 0), QTimeZone::utc());
    // Year 0000 ends here, as QDate knows no year 0.
    if (!start.isValid()) return std::nullopt;
    // Starting from 1 January and adding the months before the days means no day is clamped to a
    // shorter month: month 13 of 2020 is January 2021, and 31 February 2021 is 3 March.
    return start.addMonths(n(2) - 1).addDays(n(3) - 1).addSecs(qint64(n(4)) * 3600 + qint64(n(5)) * 60 + n(6));
}

// The names of one tag given directly in the group or inside a direct A0, in document order.
void moreGroupsNames(const Tlv& e, int tag, QStringList& into)
{
    // Appends, so repeated elements add up in the list instead of replacing one another.
    if (e.tag() == tag) into.append(IcaoGroupText::spaced(decodeText(e.value())));
    if (e.tag() == 0xA0)
        for (const Tlv& inner : e.children())
            if (inner.tag() == tag) into.append(IcaoGroupText::spaced(decodeText(inner.value())));
}

// The full name of DG11: primary and secondary identifier split at the first "<<".
std::pair<std::optional<QString>, std::optional<QString>> moreGroupsNameSplit(const std::optional<QString>& name)
{
    if (!name) return {};
    const qsizetype split = name->indexOf(QStringLiteral("<<"));
    // Without "<<" the whole text is the primary identifier. "DOE<ROE<<JANE<ANN" gives "DOE ROE"
    // and "JANE ANN".
    if (split < 0) return {IcaoGroupText::spaced(*name), std::nullopt};
    const QString secondary = IcaoGroupText::spaced(name->mid(split + 2));
    // "DOE<<" has nothing after the separator, so the secondary identifier is none rather than
    // empty.
    return {IcaoGroupText::spaced(name->left(split)), secondary.isEmpty() ? std::nullopt : std::optional<QString>(secondary)};
}

} // namespace

// Reads four packed bytes or eight ASCII digits and keeps as much of the date as holds: 19850000
// gives the year 1985, 19850230 gives February 1985, and an unusable year gives none.
std::optional<PartialDate> icaoDateOf(const QByteArray& value)
{
    const QString text = IcaoGroupText::digits(value, 4);
    if (text.size() != 8) return std::nullopt;
    // Digits only: no sign, blank or filler counts as a number.
    const auto number = [&](qsizetype from, qsizetype count) {
        int n = 0;
        for (const QChar c : QStringView(text).mid(from, count)) {
            // -1 lies below the lower bounds tested for year, month and day, so a stray character
            // drops the part it stands in and what follows.
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
            n = n * 10 + (c.unicode() - '0');
        }
        return n;
    };
    const int year = number(0, 4);
    if (year <= 0) return std::nullopt;
    const int month = number(4, 2);
    if (month < 1 || month > 12) return PartialDate(year);
    const int day = number(6, 2);
    // The month has been checked by now, so the QDate gives its true length, 29 for February 2024.
    if (day < 1 || day > QDate(year, month, 1).daysInMonth()) return PartialDate(year, month);
    return PartialDate(year, month, day);
}

// Goes once through the children of tag 6B, which may come in any order. Unknown tags are skipped,
// and a repeated single-valued tag overwrites the earlier value, while otherNames grows. A field
// whose tag is missing keeps its default.
IcaoPersonalDetails IcaoPersonalDetails::parse(const QByteArray& bytes)
{
    return parseUntrusted([&] {
        IcaoPersonalDetails d;
        for (const Tlv& e : IcaoGroupText::outer(bytes, 0x6B, "DG11").children()) {
            switch (e.tag()) {
            case 0x5F0E: std::tie(d.primaryIdentifier, d.secondaryIdentifier) = moreGroupsNameSplit(IcaoGroupText::text(e)); break;
            case 0x5F0F:
            case 0xA0: moreGroupsNames(e, 0x5F0F, d.otherNames); break;
            case 0x5F10: d.personalNumber = IcaoGroupText::text(e); break;
            // An unreadable date gives none and does not fail the group.
            case 0x5F2B: d.fullDateOfBirth = icaoDateOf(e.value()); break;
            case 0x5F11: d.placeOfBirth = IcaoGroupText::parts(IcaoGroupText::text(e)); break;
            case 0x5F42: d.address = IcaoGroupText::parts(IcaoGroupText::text(e)); break;
            case 0x5F12: d.telephone = IcaoGroupText::text(e); break;
            case 0x5F13: d.profession = IcaoGroupText::text(e); break;
            case 0x5F14: d.title = IcaoGroupText::text(e); break;
            case 0x5F15: d.personalSummary = IcaoGroupText::text(e); break;
            case 0x5F16: d.proofOfCitizenship = sniffImage(e.value()); break;
            case 0x5F17: d.otherTravelDocuments = IcaoGroupText::parts(IcaoGroupText::text(e)).value_or(QStringList()); break;
            case 0x5F18: d.custodyInformation = IcaoGroupText::text(e); break;
            default: break;
            }
        }
        return d;
    });
}

// Only this one field goes. The raw DG11 still holds the number, which is why
// IcaoDocument::withoutPrivateData drops that file too.
IcaoPersonalDetails IcaoPersonalDetails::withoutPersonalNumber() const
{
    IcaoPersonalDetails d = *this;
    d.personalNumber.reset();
    return d;
}

// Works like the reader of DG11, with otherPersons as the list that grows.
IcaoDocumentDetails IcaoDocumentDetails::parse(const QByteArray& bytes)
{
    return parseUntrusted([&] {
        IcaoDocumentDetails d;
        for (const Tlv& e : IcaoGroupText::outer(bytes, 0x6C, "DG12").children()) {
            switch (e.tag()) {
            case 0x5F19: d.issuingAuthority = IcaoGroupText::text(e); break;
            case 0x5F26: d.dateOfIssue = icaoDateOf(e.value()); break;
            case 0x5F1A:
            case 0xA0: moreGroupsNames(e, 0x5F1A, d.otherPersons); break;
            case 0x5F1B: d.endorsements = IcaoGroupText::text(e); break;
            case 0x5F1C: d.taxOrExitRequirements = IcaoGroupText::text(e); break;
            case 0x5F1D: d.frontImage = sniffImage(e.value()); break;
            case 0x5F1E: d.rearImage = sniffImage(e.value()); break;
            case 0x5F55: d.personalizationTime = moreGroupsTime(e.value()); break;
            case 0x5F56: d.personalizationSystemSerial = IcaoGroupText::text(e); break;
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
        for (const Tlv& entry : IcaoGroupText::outer(bytes, 0x70, "DG16").children()) {
            // Each person has a template of its own, tagged A1 to A9; anything else at this level
            // is skipped.
            if (entry.tag() < 0xA1 || entry.tag() > 0xA9) continue;
            IcaoPersonToNotify p;
            for (const Tlv& e : entry.children()) {
                switch (e.tag()) {
                case 0x5F50: p.recordedOn = icaoDateOf(e.value()); break;
                case 0x5F51:
                    // A blank name leaves the field as it was, since text gives none for it.
                    if (const auto text = IcaoGroupText::text(e)) p.name = IcaoGroupText::spaced(*text);
                    break;
                case 0x5F52: p.telephone = decodeText(e.value()).trimmed(); break;
                case 0x5F53: p.address = IcaoGroupText::parts(IcaoGroupText::text(e)); break;
                default: break;
                }
            }
            // Added even when no field was recognised, so the list has one entry for each
            // template.
            persons.append(p);
        }
        return persons;
    });
}
