/*
 * Turns the text of a machine-readable zone into an IcaoMrz, and computes the check digits and
 * date fields such a zone uses. The parse first brings the input to one string, takes the format
 * from its length, and then cuts the fields at fixed columns. Only a wrong length or a foreign
 * character raises FormatError; a check digit that does not match is recorded by field name and
 * the value is kept. withoutOptionalData blanks columns of the stored rows, so its positions must
 * agree with those of the parse.
 */
#include "icao_mrz.h"

#include "eid_errors.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Fillers go wherever they stand: "D<<" gives "D".
QString mrzCodeOf(const QString& s) { return QString(s).remove(QLatin1Char('<')); }

// Runs of "<" at the ends go, inner ones become blanks.
QString mrzClean(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == QLatin1Char('<')) ++a;
    while (b > a && s[b - 1] == QLatin1Char('<')) --b;
    // A field of fillers alone leaves a equal to b and comes out empty; "AB<12<<<" gives "AB 12".
    return s.mid(a, b - a).replace(QLatin1Char('<'), QLatin1Char(' '));
}

// Splits the name field at the first "<<". The fillers at the end go first, or a lone primary
// identifier such as "DOE<<<" would seem to have a separator. "DOE<<JANE<ANN<<" gives "DOE" and
// "JANE ANN".
std::pair<QString, QString> mrzNames(QString field)
{
    while (field.endsWith(QLatin1Char('<'))) field.chop(1);
    const qsizetype split = field.indexOf(QStringLiteral("<<"));
    const auto part = [](const QString& p) {
        return p.split(QLatin1Char('<'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    };
    if (split < 0) return {part(field), QString()};
    return {part(field.left(split)), part(field.mid(split + 2))};
}

std::optional<int> mrzTwoDigits(const QString& s)
{
    if (s.size() != 2 || !s[0].isDigit() || !s[1].isDigit()) return std::nullopt;
    return s.toInt();
}

std::optional<PartialDate> mrzBirth(const QString& f)
{
    const auto yy = mrzTwoDigits(f.mid(0, 2));
    if (!yy) return std::nullopt;
    const int thisYear = QDateTime::currentDateTimeUtc().date().year();
    // A birth cannot lie in the future, so the century follows the current UTC year: in 2030, 30
    // means 2030 and 31 means 1931.
    const int year = 2000 + *yy > thisYear ? 1900 + *yy : 2000 + *yy;
    const auto mm = mrzTwoDigits(f.mid(2, 2));
    // A part that is no valid number, such as fillers, ends the date there: "85<<<<" gives just
    // the year 1985.
    if (!mm || *mm < 1 || *mm > 12) return PartialDate(year);
    const auto dd = mrzTwoDigits(f.mid(4, 2));
    if (!dd || *dd < 1 || *dd > QDate(year, *mm, 1).daysInMonth()) return PartialDate(year, *mm);
    return PartialDate(year, *mm, *dd);
}

std::optional<QDate> mrzExpiry(const QString& f)
{
    const auto yy = mrzTwoDigits(f.mid(0, 2)), mm = mrzTwoDigits(f.mid(2, 2)), dd = mrzTwoDigits(f.mid(4, 2));
    if (!yy || !mm || !dd || *mm < 1 || *mm > 12 || *dd < 1 || *dd > 31) return std::nullopt;
    const int thisYear = QDateTime::currentDateTimeUtc().date().year();
    // An expiry may lie ahead, so the window reaches 50 years on: in 2030, 80 means 2080 and 81
    // means 1981.
    const int year = 2000 + *yy > thisYear + 50 ? 1900 + *yy : 2000 + *yy;
    const QDate date(year, *mm, *dd);
    // Catches days the month lacks, such as 310231 for 31 February. Unlike a birth date, no part
    // of it is kept.
    if (!date.isValid()) return std::nullopt;
    return date;
}

Sex mrzSex(QChar c)
{
    if (c == QLatin1Char('M')) return Sex::male;
    if (c == QLatin1Char('F')) return Sex::female;
    return Sex::unspecified;
}

// Whether the check character holds the digit of `field`: "<" stands for 0, anything else
// that is no digit never matches.
bool mrzChecks(const QString& field, QChar check)
{
    if (check == QLatin1Char('<')) return mrzCheckDigit(field) == 0;
    if (check < QLatin1Char('0') || check > QLatin1Char('9')) return false;
    return mrzCheckDigit(field) == check.unicode() - '0';
}

} // namespace

QString toString(IcaoMrzField field)
{
    switch (field) {
    case IcaoMrzField::documentNumber: return QStringLiteral("IcaoMrzField.documentNumber");
    case IcaoMrzField::birthDate: return QStringLiteral("IcaoMrzField.birthDate");
    case IcaoMrzField::expiryDate: return QStringLiteral("IcaoMrzField.expiryDate");
    case IcaoMrzField::personalNumber: return QStringLiteral("IcaoMrzField.personalNumber");
    case IcaoMrzField::composite: break;
    }
    return QStringLiteral("IcaoMrzField.composite");
}

int mrzLineCount(IcaoMrzFormat format) { return format == IcaoMrzFormat::td1 ? 3 : 2; }

int mrzLineLength(IcaoMrzFormat format)
{
    switch (format) {
    case IcaoMrzFormat::td1: return 30;
    case IcaoMrzFormat::td2: return 36;
    case IcaoMrzFormat::td3: break;
    }
    return 44;
}

QString toString(IcaoMrzFormat format)
{
    switch (format) {
    case IcaoMrzFormat::td1: return QStringLiteral("IcaoMrzFormat.td1");
    case IcaoMrzFormat::td2: return QStringLiteral("IcaoMrzFormat.td2");
    case IcaoMrzFormat::td3: break;
    }
    return QStringLiteral("IcaoMrzFormat.td3");
}

QString toString(IcaoDocumentType type)
{
    switch (type) {
    case IcaoDocumentType::passport: return QStringLiteral("IcaoDocumentType.passport");
    case IcaoDocumentType::identityCard: return QStringLiteral("IcaoDocumentType.identityCard");
    case IcaoDocumentType::visa: return QStringLiteral("IcaoDocumentType.visa");
    case IcaoDocumentType::other: break;
    }
    return QStringLiteral("IcaoDocumentType.other");
}

IcaoDocumentType IcaoMrz::documentType() const
{
    // The code is empty when both of its characters were fillers.
    if (_documentCode.isEmpty()) return IcaoDocumentType::other;
    switch (_documentCode[0].unicode()) {
    case 'P': return IcaoDocumentType::passport;
    case 'I':
    case 'A':
    case 'C': return IcaoDocumentType::identityCard;
    case 'V': return IcaoDocumentType::visa;
    default: return IcaoDocumentType::other;
    }
}

int mrzCheckDigit(const QString& text)
{
    // The weights repeat every three characters; "<" counts 0 and letters count 10 to 35. For
    // 520727 the sum is 35 + 6 + 0 + 49 + 6 + 7 = 103, so the digit is 3.
    static const int weights[3] = {7, 3, 1};
    int sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        int v = 0;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) v = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) v = c.unicode() - 'A' + 10;
        sum += v * weights[i % 3];
    }
    return sum % 10;
}

QString mrzDate(const PartialDate& date)
{
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // The remainder of a negative year is negative, so 100 is added before the second one. 1985
    // without month and day gives "85<<<<".
    return two(((date.year() % 100) + 100) % 100) + (date.month() ? two(*date.month()) : QStringLiteral("<<"))
        + (date.day() ? two(*date.day()) : QStringLiteral("<<"));
}

IcaoMrz IcaoMrz::parse(const QString& input)
{
    const QStringList lines = input.toUpper().trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString joined;
    if (lines.size() == 2 || lines.size() == 3) {
        bool longLine = false;
        for (const QString& l : lines) longLine = longLine || l.size() > 40;
        // Three lines are taken as td1. For two, one line beyond 40 characters is enough to choose
        // 44 over 36, so a line that lost its trailing fillers still gets the right width from the
        // other.
        const qsizetype width = lines.size() == 3 ? 30 : longLine ? 44 : 36;
        for (QString l : lines) {
            // Short lines are filled up, and a long one loses its excess only when that is all
            // fillers. Otherwise it keeps its length, which the size test below then sees.
            if (l.size() < width) l += QString(width - l.size(), QLatin1Char('<'));
            else if (l.size() > width && l.mid(width).count(QLatin1Char('<')) == l.size() - width) l.truncate(width);
            joined += l;
        }
    } else {
        joined = lines.join(QString());
    }
    IcaoMrz m;
    if (joined.size() == 90) m._format = Format::td1;
    else if (joined.size() == 72) m._format = Format::td2;
    else if (joined.size() == 88) m._format = Format::td3;
    else throw FormatError::ofText(QStringLiteral("No MRZ has %1 characters").arg(joined.size()), joined);
    static const QRegularExpression allowed(QStringLiteral("^[A-Z0-9<]+$"));
    // From here on the text is plain ASCII, which also limits isDigit in mrzTwoDigits to 0 to 9.
    if (!allowed.match(joined).hasMatch()) throw FormatError::ofText(QStringLiteral("An MRZ holds only A-Z, 0-9 and <"), joined);

    const qsizetype width = mrzLineLength(m._format);
    QStringList rows;
    for (qsizetype i = 0; i < joined.size(); i += width) rows.append(joined.mid(i, width));
    m._text = rows.join(QLatin1Char('\n'));
    const QString& l1 = rows[0];
    const QString& l2 = rows[1];
    m._documentCode = mrzCodeOf(l1.mid(0, 2));
    m._issuingState = mrzCodeOf(l1.mid(2, 3));
    const auto check = [&m](const QString& field, QChar digit, IcaoMrzField name) {
        // Records the field and goes on, so the caller gets the values together with what did not
        // match.
        if (!mrzChecks(field, digit)) m._failedChecks.append(name);
    };
    // A number longer than nine characters runs on into the optional field, its check digit last.
    const auto number = [&](const QString& nine, QChar digit, const QString& optional) {
        // The filler in the digit's place announces the overflow. In td1, "ABCDEFGHI", "<" and
        // "J12<<..." give the number ABCDEFGHIJ1 with check digit 2; what follows the next filler
        // is optional data.
        if (digit == QLatin1Char('<') && !optional.startsWith(QLatin1Char('<'))) {
            const qsizetype end = optional.indexOf(QLatin1Char('<'));
            const QString overflow = end < 0 ? optional : optional.left(end);
            m._documentNumber = nine + overflow.left(overflow.size() - 1);
            check(m._documentNumber, overflow.isEmpty() ? QChar() : overflow.back(), IcaoMrzField::documentNumber);
            m._optionalData = mrzClean(end < 0 ? QString() : optional.mid(end));
        } else {
            check(nine, digit, IcaoMrzField::documentNumber);
            m._documentNumber = mrzClean(nine);
            m._optionalData = mrzClean(optional);
        }
    };
    if (m._format == Format::td1) {
        number(l1.mid(5, 9), l1[14], l1.mid(15, 15));
        check(l2.mid(0, 6), l2[6], IcaoMrzField::birthDate);
        check(l2.mid(8, 6), l2[14], IcaoMrzField::expiryDate);
        // Covers row one from the number to its end, then birth and expiry with their digits and
        // the second optional field. Sex and nationality are left out.
        check(l1.mid(5, 25) + l2.mid(0, 7) + l2.mid(8, 7) + l2.mid(18, 11), l2[29], IcaoMrzField::composite);
        const QString more = mrzClean(l2.mid(18, 11));
        // td1 has two optional fields, joined here with a blank, so number must have set the first
        // one already.
        if (!more.isEmpty()) m._optionalData = m._optionalData.isEmpty() ? more : m._optionalData + QLatin1Char(' ') + more;
        m._birthDate = mrzBirth(l2.mid(0, 6));
        m._sex = mrzSex(l2[7]);
        m._expiryDate = mrzExpiry(l2.mid(8, 6));
        m._nationality = mrzCodeOf(l2.mid(15, 3));
        std::tie(m._primaryIdentifier, m._secondaryIdentifier) = mrzNames(rows[2]);
    } else if (m._format == Format::td2) {
        number(l2.mid(0, 9), l2[9], l2.mid(28, 7));
        check(l2.mid(13, 6), l2[19], IcaoMrzField::birthDate);
        check(l2.mid(21, 6), l2[27], IcaoMrzField::expiryDate);
        // 10 + 7 + 14 characters: the number and the birth date with their digits, then the expiry
        // with its digit and the 7 optional ones.
        check(l2.mid(0, 10) + l2.mid(13, 7) + l2.mid(21, 14), l2[35], IcaoMrzField::composite);
        m._nationality = mrzCodeOf(l2.mid(10, 3));
        m._birthDate = mrzBirth(l2.mid(13, 6));
        m._sex = mrzSex(l2[20]);
        m._expiryDate = mrzExpiry(l2.mid(21, 6));
        std::tie(m._primaryIdentifier, m._secondaryIdentifier) = mrzNames(l1.mid(5));
    } else {
        // The number has no overflow in td3: its nine characters are checked as they stand,
        // fillers included.
        check(l2.mid(0, 9), l2[9], IcaoMrzField::documentNumber);
        check(l2.mid(13, 6), l2[19], IcaoMrzField::birthDate);
        check(l2.mid(21, 6), l2[27], IcaoMrzField::expiryDate);
        const QString personal = l2.mid(28, 14);
        if (!(personal == QString(14, QLatin1Char('<')) && l2[42] == QLatin1Char('<'))) check(personal, l2[42], IcaoMrzField::personalNumber);
        // The 22 characters from column 21 take in the expiry, the personal number and the digit
        // of each.
        check(l2.mid(0, 10) + l2.mid(13, 7) + l2.mid(21, 22), l2[43], IcaoMrzField::composite);
        m._documentNumber = mrzClean(l2.mid(0, 9));
        m._nationality = mrzCodeOf(l2.mid(10, 3));
        m._birthDate = mrzBirth(l2.mid(13, 6));
        m._sex = mrzSex(l2[20]);
        m._expiryDate = mrzExpiry(l2.mid(21, 6));
        m._optionalData = mrzClean(personal);
        std::tie(m._primaryIdentifier, m._secondaryIdentifier) = mrzNames(l1.mid(5));
    }
    return m;
}

IcaoMrz IcaoMrz::withoutOptionalData() const
{
    IcaoMrz m = *this;
    QStringList rows = _text.split(QLatin1Char('\n'));
    // Counts the characters of the optional field that belong to a long document number: those
    // past nine, the check digit and the closing filler. For 11 characters that is 2 + 1 + 1 = 4,
    // or 11 - 7. They stay, so the number remains readable in the text.
    const qsizetype k = _documentNumber.size() < 10 ? 0 : _documentNumber.size() - 7;
    const auto fill = [](QString& row, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < row.size(); ++i) row[i] = QLatin1Char('<');
    };
    switch (_format) {
    case Format::td1: fill(rows[0], 15 + k, 30); fill(rows[1], 18, 29); break;
    case Format::td2: fill(rows[1], 28 + k, 35); break;
    // Columns 28 to 42 take in the personal number and its check digit. In each format the
    // composite digit at the end of the row stays as printed, and _failedChecks keeps the result
    // of the parse.
    case Format::td3: fill(rows[1], 28, 43); break;
    }
    m._text = rows.join(QLatin1Char('\n'));
    m._optionalData.clear();
    return m;
}
