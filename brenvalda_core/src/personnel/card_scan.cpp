/*
 * Turns the recognised text of successive camera frames into agreed card fields. add() hands each
 * frame to two readers: CheckedMrz::find, whose check digits must match and whose result goes
 * straight into confirmed_, and IdCardData::parse, whose values only count as votes. The zone has
 * to come first, because vote() ignores a field that is already confirmed. hasKey() and data()
 * look at confirmed_ alone, so pending votes never show outside.
 */
#include "personnel/card_scan.h"

#include "model/enum_table.h"

#include <QRegularExpression>

namespace {

// In the declaration order of CardField, since label() picks the text by the enumerator's row.
const char* const cardFieldLabels[] = {"First name", "Last name", "Birth", "Birthplace", "Sex",
                                       "Tax code",   "Number",    "Expiry", "CAN"};

// Recognition confuses these letters with digits.
QChar cardScanDigit(QChar c)
{
    const qsizetype i = QStringView(u"OQDILZSGB").indexOf(c);
    return i >= 0 ? QChar(u"000112568"[i]) : c;
}

QString cardScanDigits(QStringView s)
{
    QString out;
    for (const QChar c : s) out.append(cardScanDigit(c));
    return out;
}

// A number read with digits where the card has letters (the first two and last two places).
QString cardScanRepairNumber(QStringView s)
{
    QString out;
    for (qsizetype p = 0; p < s.size(); ++p) {
        const QChar c = s[p];
        // Places 0, 1, 7 and 8 hold letters, 2 to 6 digits: "CA1234SB8" becomes "CA12345BB".
        if (p < 2 || p > 6) {
            const qsizetype i = QStringView(u"012568").indexOf(c);
            out.append(i >= 0 ? QChar(u"OIZSGB"[i]) : c);
        } else {
            out.append(cardScanDigit(c));
        }
    }
    return out;
}

std::optional<QString> cardScanDate(QStringView six, bool expiry, const QDate& today)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{6}$"));
    if (!digits.match(six).hasMatch()) return std::nullopt;
    const int yy = six.left(2).toInt(), m = six.mid(2, 2).toInt(), d = six.mid(4, 2).toInt();
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    // An expiry is put in 20xx. A birth year up to the current two digits is 20xx, a later one
    // 19xx: in 2025, 25 gives 2025 and 26 gives 1926.
    const int y = yy + ((expiry || yy <= today.year() % 100) ? 2000 : 1900);
    return QStringLiteral("%1-%2-%3").arg(y).arg(six.mid(2, 2)).arg(six.mid(4, 2));
}

QString cardScanName(const QString& part)
{
    QStringList pieces;
    for (const QString& p : part.split(u'<', Qt::SkipEmptyParts)) pieces.append(p.left(1) + p.mid(1).toLower());
    return pieces.join(u' ');
}

} // namespace

QString label(CardField field) { return QString::fromLatin1(cardFieldLabels[EnumTable::row(field)]); }

// A filler "<" adds nothing but still uses up its weight. "850312" gives 56+15+0+21+3+2 = 97, so
// 7.
int CheckedMrz::checkDigit(QStringView text)
{
    static constexpr int weights[] = {7, 3, 1};
    int sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        int v = 0;
        if (c >= u'0' && c <= u'9') v = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'Z') v = c.unicode() - u'A' + 10;
        sum += v * weights[i % 3];
    }
    return sum % 10;
}

// The number and the dates stand on different lines, so the candidates are walked once for each,
// and the order of the lines does not matter. Without a number and a dates line that both pass
// their checks there is no result.
std::optional<CheckedMrz> CheckedMrz::find(const QString& text, const QDate& today)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    static const QRegularExpression space(QStringLiteral("\\s"));
    static const QRegularExpression other(QStringLiteral("[^A-Z0-9<]"));
    static const QRegularExpression first(QStringLiteral("^[ACI][A-Z<][A-Z<]{3}([A-Z0-9<]{9})([0-9OQDILZSGB])"));
    static const QRegularExpression names(QStringLiteral("^([A-Z]+(?:<[A-Z]+)*)<<([A-Z]+(?:<[A-Z]+)*)<*$"));
    static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));

    QStringList candidates;
    for (const QString& raw : text.split(breaks)) {
        if (!raw.contains(u'<') && !raw.contains(u'«')) continue;
        QString n = raw.toUpper();
        // One "«" stands for two fillers. It must be widened before the clean-up below, which
        // would make a single "<" of it and shift every later column.
        n.replace(u'«', QStringLiteral("<<"));
        n.remove(space);
        n.replace(other, QStringLiteral("<"));
        // A full line of this three-line card format has 30 characters, so up to two lost ones are
        // accepted.
        if (n.size() >= 28) candidates.append(n);
    }

    std::optional<QString> number;
    for (const QString& line : candidates) {
        const auto m = first.match(line);
        if (!m.hasMatch()) continue;
        const int check = cardScanDigit(m.captured(2)[0]).digitValue();
        QStringList readings{m.captured(1)};
        // The text as read is tried first and the repaired one only when it differs; the check
        // digit decides between them.
        if (const QString fixed = cardScanRepairNumber(m.captured(1)); fixed != readings.first()) readings.append(fixed);
        for (const QString& r : readings)
            if (checkDigit(r) == check) {
                // The digit covers all nine places, so the fillers go only after it has matched.
                number = QString(r).remove(u'<');
                break;
            }
    }
    if (!number) return std::nullopt;

    for (const QString& line : candidates) {
        // Columns read below: 0-5 birth, 6 its check digit, 7 sex, 8-13 expiry, 14 its check
        // digit.
        if (line.size() < 15) continue;
        const QString birth = cardScanDigits(QStringView(line).mid(0, 6));
        const QString expiry = cardScanDigits(QStringView(line).mid(8, 6));
        const QChar birthCheck = cardScanDigit(line[6]);
        const QChar expiryCheck = cardScanDigit(line[14]);
        const QChar sex = line[7];
        if (!sixDigits.match(birth).hasMatch() || !sixDigits.match(expiry).hasMatch() || !birthCheck.isDigit() ||
            !expiryCheck.isDigit())
            continue;
        if (checkDigit(birth) != birthCheck.digitValue() || checkDigit(expiry) != expiryCheck.digitValue()) continue;
        if (sex != u'M' && sex != u'F' && sex != u'<') continue;
        const auto b = cardScanDate(birth, false, today);
        const auto e = cardScanDate(expiry, true, today);
        if (!b || !e) continue;

        CheckedMrz mrz{*number, *b, *e, sex == u'<' ? std::nullopt : std::optional<QString>(QString(sex)), {}, {}};
        // The name line is optional: without one both names stay empty and add() leaves those
        // fields to the votes.
        for (const QString& n : candidates)
            if (const auto nm = names.match(n); nm.hasMatch()) {
                mrz.surname = cardScanName(nm.captured(1));
                mrz.givenNames = cardScanName(nm.captured(2));
                break;
            }
        return mrz;
    }
    return std::nullopt;
}

void CardScan::add(const QString& text)
{
    if (const auto mrz = CheckedMrz::find(text, today_)) {
        // Checked values replace what votes may have confirmed earlier.
        confirmed_[CardField::number] = mrz->documentNumber;
        confirmed_[CardField::birth] = mrz->birthDate;
        confirmed_[CardField::expiry] = mrz->expiryDate;
        if (mrz->sex) confirmed_[CardField::sex] = *mrz->sex;
        // No check digit is tested for the names, so they fill a gap but never replace a confirmed
        // name.
        if (!mrz->surname.isEmpty() && !confirmed_.contains(CardField::lastName))
            confirmed_[CardField::lastName] = mrz->surname;
        if (!mrz->givenNames.isEmpty() && !confirmed_.contains(CardField::firstName))
            confirmed_[CardField::firstName] = mrz->givenNames;
    }
    const IdCardData d = IdCardData::parse(text, today_);
    vote(CardField::can, d.can);
    vote(CardField::number, d.documentNumber);
    vote(CardField::birth, d.birthDate);
    vote(CardField::expiry, d.expiryDate);
    vote(CardField::lastName, d.lastName);
    vote(CardField::firstName, d.firstName);
    vote(CardField::sex, d.sex);
    vote(CardField::birthPlace, d.birthPlace);
    vote(CardField::taxCode, d.fiscalCode);
}

void CardScan::vote(CardField field, const std::optional<QString>& value)
{
    if (!value || value->isEmpty() || confirmed_.contains(field)) return;
    auto& counts = votes_[field];
    // Equal readings need not be consecutive: A, B, A, A confirms A on the fourth frame.
    const int count = ++counts[*value];
    if (count < readingsNeeded) return;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.key() != *value && it.value() >= count) return;
    confirmed_[field] = *value;
}

bool CardScan::hasKey() const
{
    return confirmed_.contains(CardField::can) ||
           (confirmed_.contains(CardField::number) && confirmed_.contains(CardField::birth) &&
            confirmed_.contains(CardField::expiry));
}

IdCardData CardScan::data() const
{
    // Unconfirmed names and birth place come back as empty strings, the other fields as nullopt.
    const auto opt = [&](CardField f) {
        return confirmed_.contains(f) ? std::optional<QString>(confirmed_.value(f)) : std::nullopt;
    };
    IdCardData d;
    d.firstName = confirmed_.value(CardField::firstName);
    d.lastName = confirmed_.value(CardField::lastName);
    d.birthDate = opt(CardField::birth);
    d.birthPlace = confirmed_.value(CardField::birthPlace);
    d.sex = opt(CardField::sex);
    d.fiscalCode = opt(CardField::taxCode);
    d.documentNumber = opt(CardField::number);
    d.expiryDate = opt(CardField::expiry);
    d.can = opt(CardField::can);
    return d;
}
