/*
 * Turns the text lines of an identity card or passport into one IdCardData record, and converts
 * that record to and from JSON. Six readers each scan the whole list of lines on their own, except
 * that the birth date reader works on the tax code found by the third. IdCardData::parse runs them
 * all and then settles each field by a fixed order of preference. The readers share no changing
 * state; today is handed in because it decides the century of two-digit years. Their dates leave
 * through the IdCardText helpers as yyyy-MM-dd, so two dates compare correctly as plain strings.
 */
#include "personnel/id_card.h"

#include "model/json_members.h"
#include "personnel/codice_fiscale.h"

#include <QRegularExpression>

#include <functional>

namespace {

using Re = QRegularExpression;

Re idCardIcase(const QString& pattern) { return Re(pattern, Re::CaseInsensitiveOption); }

// --- Reader 1: the machine-readable zone, check digits not verified.
struct IdCardMrz {
    // An unset member makes IdCardData::parse fall back to the printed label or another reader.
    std::optional<QString> surname, givenNames, birth, sex, number, expiry;
};

// A single filler separates the words of one name, so "MARIA<LUISA" becomes "MARIA LUISA"; the
// double filler between surname and given names has already been consumed by the pattern.
QString idCardMrzNames(const QString& part) { return QString(part).replace(u'<', u' '); }

// Each candidate line feeds one group of fields at most, and the groups may come in any order
// because every line is tried against whatever is still unset.
std::optional<IdCardMrz> idCardFindMrz(const QStringList& lines, const QDate& today)
{
    static const Re shape(QStringLiteral("^[A-Z0-9<«\\s]+$"));
    static const Re notMrz(QStringLiteral("[^A-Z0-9<]"));
    static const Re nameLine(QStringLiteral("^([A-Z]+(?:<[A-Z]+)*)<<([A-Z]+(?:<[A-Z]+)*)<*$"));
    static const Re passportFirst(QStringLiteral("^P[A-Z<][A-Z<]{3}([A-Z]+(?:<[A-Z]+)*)<<([A-Z]+(?:<[A-Z]+)*)<*$"));
    static const Re cardSecond(QStringLiteral("^(\\d{6})\\d([MF<])(\\d{6})\\d[A-Z<]{3}"));
    static const Re passportSecond(QStringLiteral("^([A-Z0-9<]{9})\\d[A-Z<]{3}(\\d{6})\\d([MF<])(\\d{6})"));
    static const Re cardFirst(QStringLiteral("^[ACI][A-Z<][A-Z<]{3}([A-Z0-9<]{9})"));
    static const Re digit(QStringLiteral("\\d"));

    QStringList candidates;
    for (const QString& line : lines) {
        const QString upper = line.toUpper();
        // The filler is required as well as the character set, since a printed line in plain
        // capitals would pass the shape alone.
        if (!shape.match(upper).hasMatch() || !(line.contains(u'<') || line.contains(u'«'))) continue;
        QString n = upper;
        // This has to come before the clean-up of other characters: "ROSSI«MARIA" must become
        // "ROSSI<<MARIA", while a single filler would merge surname and given name into one.
        n.replace(u'«', QStringLiteral("<<"));
        n.remove(Re(QStringLiteral("\\s")));
        n.replace(notMrz, QStringLiteral("<"));
        // The zone's lines have 30 characters on a card and 44 in a passport, so a line that lost
        // a few trailing fillers still passes.
        if (n.size() >= 25) candidates.append(n);
    }
    if (candidates.isEmpty()) return std::nullopt;

    IdCardMrz mrz;
    // A filler in the sex place means unspecified; as nullopt it leaves the choice to the printed
    // field or the tax code.
    const auto sexOf = [](const QString& s) { return s == u"<" ? std::nullopt : std::optional<QString>(s); };
    for (const QString& line : candidates) {
        // "P<" opens a passport's first line, which the name shape would read as the surname "P …".
        if (!mrz.surname && !line.contains(digit) && !line.startsWith(u"P<")) {
            if (const auto m = nameLine.match(line); m.hasMatch()) {
                mrz.surname = idCardMrzNames(m.captured(1));
                mrz.givenNames = idCardMrzNames(m.captured(2));
                continue;
            }
        }
        if (!mrz.surname) {
            if (const auto m = passportFirst.match(line); m.hasMatch()) {
                mrz.surname = idCardMrzNames(m.captured(1));
                mrz.givenNames = idCardMrzNames(m.captured(2));
                continue;
            }
        }
        // The guard looks at the birth date alone. If that date is rejected, a later matching line
        // is still read and overwrites the sex and expiry too. For example, "8503127F3003124ITA"
        // read in 2025 gives 1985-03-12, F and 2030-03-12, the digit after each date being its
        // skipped check digit.
        if (!mrz.birth) {
            if (const auto m = cardSecond.match(line); m.hasMatch()) {
                mrz.birth = IdCardText::yymmdd(m.captured(1), false, today);
                mrz.sex = sexOf(m.captured(2));
                mrz.expiry = IdCardText::yymmdd(m.captured(3), true, today);
                continue;
            }
            if (const auto m = passportSecond.match(line); m.hasMatch()) {
                mrz.number = QString(m.captured(1)).remove(u'<');
                mrz.birth = IdCardText::yymmdd(m.captured(2), false, today);
                mrz.sex = sexOf(m.captured(3));
                mrz.expiry = IdCardText::yymmdd(m.captured(4), true, today);
                continue;
            }
        }
        // The number follows a two-character document type and a three-letter state:
        // "C<ITACA12345AB" gives "CA12345AB". Fillers that pad a shorter number are removed.
        if (!mrz.number) {
            if (const auto m = cardFirst.match(line); m.hasMatch()) {
                mrz.number = QString(m.captured(1)).remove(u'<');
                continue;
            }
        }
    }
    // A document number alone does not count as a zone; without a surname or a birth date the
    // whole result is dropped.
    if (!mrz.surname && !mrz.birth) return std::nullopt;
    return mrz;
}

// --- Reader 2: printed labelled fields.
struct IdCardPrinted {
    // The birth place has no other source than this reader.
    std::optional<QString> last, first, birth, place, sex, expiry, number;
};

// The values index the pattern array in idCardLabelPattern, so both must keep the same order.
// expiry must also stay last, because idCardIsLabel loops up to it.
enum class IdCardLabel { last, first, birth, sex, number, expiry };

const Re& idCardLabelPattern(IdCardLabel label)
{
    static const Re patterns[] = {
        idCardIcase(QStringLiteral("^(COGNOME(?!\\s+E\\s+NOME)|SURNAME|NACHNAME)")),
        idCardIcase(QStringLiteral("^(NOME|VORNAME|GIVEN NAMES?|NAME\\b(?!\\s+UND))")),
        idCardIcase(QStringLiteral("(LUOGO\\s*E\\s*DATA\\s*D[IlL1|j]\\s*NASCITA|DATA\\s*D[IlL1|j]\\s*NASCITA|"
                                   "PLACE\\s*AND\\s*DATE\\s*OF\\s*BIRTH|DATE\\s*OF\\s*BIRTH|NATO IL|NATA IL)")),
        idCardIcase(QStringLiteral("^(SESSO|SEX)")),
        idCardIcase(QStringLiteral("^(N\\.?\\s*DOCUMENTO|DOCUMENT NO|CARTA N)")),
        idCardIcase(QStringLiteral("(SCADENZA|DATE\\s*OF\\s*EXPIRY|EXPIRY|G.LTIG\\s*BIS)")),
    };
    return patterns[static_cast<int>(label)];
}

// The extra words match anywhere in the text, so a value that contains one of them, such as
// "COMUNE DI ROMA", is passed over as a label too.
bool idCardIsLabel(const QString& text)
{
    static const Re words = idCardIcase(QStringLiteral(
        "(NAME|NOME|GEBURT|PLACE|BIRTH|NASCITA|SESSO|SEX|GESCHL|STATURA|HEIGHT|GR.SSE|CITTADIN|NATIONAL|STAATS|"
        "SCADENZA|EXPIRY|EMISSIONE|ISSUING|FIRMA|SIGNATURE|UNTERSCHRIFT|COMUNE|GEMEINDE|MUNICIPAL|REPUBBLICA|"
        "REPUBLIK|MINISTER|CARTA|IDENTIT|CODICE|FISCAL|INDIRIZZO|RESIDEN)"));
    for (int i = 0; i <= static_cast<int>(IdCardLabel::expiry); ++i)
        if (idCardLabelPattern(static_cast<IdCardLabel>(i)).match(text).hasMatch()) return true;
    return words.match(text).hasMatch();
}

// The value after a label on line i, else the first of the next two lines that is no label;
// fromLine tells which line it came from (-1: the label's own line).
std::optional<QString> idCardLabelValue(const QStringList& lines, qsizetype i, const Re& pattern, qsizetype* fromLine)
{
    static const Re lead(QStringLiteral("^[\\s:/.-]+"));
    QString rest = lines[i];
    if (const auto m = pattern.match(rest); m.hasMatch()) rest.remove(m.capturedStart(), m.capturedLength());
    rest = rest.remove(lead).trimmed();
    // Bilingual labels are the reason for the second test: "COGNOME / SURNAME" leaves "SURNAME",
    // which is itself a label, so the search moves on to the lines below. A single leftover
    // character is not accepted as a value either.
    if (rest.size() >= 2 && !idCardIsLabel(rest)) {
        if (fromLine) *fromLine = -1;
        return rest;
    }
    for (qsizetype j = i + 1; j <= i + 2 && j < lines.size(); ++j)
        if (!idCardIsLabel(lines[j])) {
            if (fromLine) *fromLine = j;
            return lines[j];
        }
    return std::nullopt;
}

// One pass in which a line fills the first field that is still unset and whose label it carries. A
// label that yields no value leaves its field unset, so a later line with the same label gets
// another try.
IdCardPrinted idCardReadPrinted(const QStringList& lines, const QDate& today)
{
    static const Re dateIn(QStringLiteral("(\\d{1,2})[./ -](\\d{1,2})[./ -](\\d{2,4})"));
    // Four year digits are required here because IdCardText::dmy picks the century from today even
    // for future dates: in 2025 an expiry year of "30" would become 1930.
    static const Re expiryDate(QStringLiteral("(\\d{1,2})[./ -](\\d{1,2})[./ -](\\d{4})"));
    static const Re loneA(QStringLiteral("\\bA\\b"));
    static const Re leadingA = idCardIcase(QStringLiteral("^\\s*A\\s+"));
    static const Re province(QStringLiteral("\\s*\\([A-Z]{2}\\)\\s*$"));
    static const Re sexLetter(QStringLiteral("\\b([MF])\\b"));

    IdCardPrinted p;
    qsizetype lastFrom = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const auto matches = [&](IdCardLabel l) { return idCardLabelPattern(l).match(line).hasMatch(); };
        if (!p.last && matches(IdCardLabel::last)) {
            p.last = idCardLabelValue(lines, i, idCardLabelPattern(IdCardLabel::last), &lastFrom);
        } else if (!p.first && matches(IdCardLabel::first)) {
            p.first = idCardLabelValue(lines, i, idCardLabelPattern(IdCardLabel::first), nullptr);
        } else if (!p.birth && matches(IdCardLabel::birth)) {
            // The label is blanked and slashes and colons become spaces, so that no label text
            // ends up in the place. The date survives this, as dateIn also accepts spaces between
            // its parts.
            QString cleaned = line;
            const auto m = idCardLabelPattern(IdCardLabel::birth).match(cleaned);
            cleaned.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), u' '));
            cleaned.replace(u'/', u' ').replace(u':', u' ');
            QStringList candidates{cleaned};
            for (qsizetype j = i + 1; j <= i + 2 && j < lines.size(); ++j) candidates.append(lines[j]);
            // The first candidate that holds something shaped like a date ends the search, even if
            // dmy then rejects it.
            for (const QString& c : candidates) {
                const auto d = dateIn.match(c);
                if (!d.hasMatch()) continue;
                p.birth = IdCardText::dmy(d.captured(1), d.captured(2), d.captured(3), false, today);
                // The place is looked for before the date and, failing that, after it. "NATO IL
                // 12/03/1985 A ROMA (RM)" has only blanks before the date, so the rest is used;
                // without the leading "A" and the province it gives "ROMA".
                QString place = c.left(d.capturedStart());
                place.replace(loneA, QStringLiteral(" "));
                place = place.trimmed();
                if (place.isEmpty()) place = c.mid(d.capturedEnd()).remove(leadingA).trimmed();
                if (!p.place && !place.isEmpty() && !idCardIsLabel(place)) p.place = place.remove(province);
                break;
            }
        } else if (!p.sex && matches(IdCardLabel::sex)) {
            // The letter must stand as a word of its own, so a value line shared with the height,
            // such as "F 165", still gives F.
            if (const auto v = idCardLabelValue(lines, i, idCardLabelPattern(IdCardLabel::sex), nullptr))
                if (const auto m = sexLetter.match(v->toUpper()); m.hasMatch()) p.sex = m.captured(1);
        } else if (!p.expiry && matches(IdCardLabel::expiry)) {
            // Issue and expiry dates can share a line, so the latest date on it wins: "01/02/2020
            // 12/03/2030" gives 2030-03-12. The first line with a valid date ends the search.
            for (qsizetype j = i; j <= i + 2 && j < lines.size(); ++j) {
                std::optional<QString> latest;
                for (auto it = expiryDate.globalMatch(lines[j]); it.hasNext();) {
                    const auto m = it.next();
                    const auto d = IdCardText::dmy(m.captured(1), m.captured(2), m.captured(3), true, today);
                    if (d && (!latest || *d > *latest)) latest = d;
                }
                if (latest) {
                    p.expiry = latest;
                    break;
                }
            }
        } else if (!p.number && matches(IdCardLabel::number)) {
            if (const auto v = idCardLabelValue(lines, i, idCardLabelPattern(IdCardLabel::number), nullptr))
                p.number = QString(*v).remove(u' ');
        }
    }
    static const Re givenLine(QStringLiteral("^[A-ZÀ-Ý' ]{2,}$"));
    // Fallback for a first name whose label was not found: with "COGNOME", "ROSSI", "MARIA" on
    // three lines, the line after the surname's value is taken. It applies only if the surname
    // stood on a line of its own, and the next line must be all capitals and no label.
    if (!p.first && p.last && lastFrom >= 0 && lastFrom + 1 < lines.size()) {
        const QString& next = lines[lastFrom + 1];
        if (givenLine.match(next).hasMatch() && !idCardIsLabel(next)) p.first = next;
    }
    return p;
}

// --- Reader 3: the tax code, repaired letter for digit and digit for letter.
struct IdCardFiscal {
    QString code;
    // True only if the sixteenth character agrees with the one computed from the first fifteen;
    // parse ranks the birth date from the code by it.
    bool checked = false;
};

// Lists the possible readings of one character at a position counted from 1. The character as read
// always comes first, so the unrepaired code is the first combination tried. At position 7, "S"
// gives "S598"; the letter itself remains because a valid code may carry letters in digit places.
QString idCardAlternatives(int position, QChar read)
{
    QString alts{read};
    const auto add = [&](const char16_t* more) { alts += QStringView(more); };
    const bool digitPlace = QList<int>{7, 8, 10, 11, 13, 14, 15}.contains(position);
    const char16_t c = read.unicode();
    if (digitPlace) {
        switch (c) {
        case u'S': add(u"598"); break;
        case u'O': case u'D': case u'Q': add(u"0"); break;
        case u'I': add(u"1"); break;
        case u'B': add(u"8"); break;
        case u'Z': add(u"2"); break;
        case u'G': add(u"6"); break;
        case u'T': add(u"7"); break;
        default: break;
        }
    } else {
        switch (c) {
        case u'0': add(u"O"); break;
        case u'1': add(u"I"); break;
        case u'5': add(u"S"); break;
        case u'8': add(u"B"); break;
        case u'2': add(u"Z"); break;
        case u'6': add(u"G"); break;
        case u'7': add(u"T"); break;
        default: break;
        }
    }
    // Confusions between two letters are tried only for the check character, where the computed
    // value can decide between them.
    if (position == 16) {
        switch (c) {
        case u'P': add(u"D"); break;
        case u'D': add(u"OP"); break;
        case u'O': add(u"DQ"); break;
        case u'Q': add(u"O"); break;
        case u'C': add(u"G"); break;
        case u'G': add(u"C"); break;
        case u'E': add(u"F"); break;
        case u'F': add(u"E"); break;
        default: break;
        }
    }
    return alts;
}

// Places that normally hold digits also accept the ten letters LMNPQRSTUV, which
// idCardBirthFromCode turns back into digits.
const Re& idCardCfPattern()
{
    static const Re shape(
        QStringLiteral("^[A-Z]{6}[0-9LMNPQRSTUV]{2}[ABCDEHLMPRST][0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{3}[A-Z]$"));
    return shape;
}

// Returns the first reading whose check character fits, whichever line it is on. Only when no line
// has one does the first reading of the right shape come back, marked as unchecked.
std::optional<IdCardFiscal> idCardFiscalCode(const QStringList& lines)
{
    static const Re other(QStringLiteral("[^A-Z0-9 ]"));
    std::optional<QString> unchecked;
    for (const QString& raw : lines) {
        const QString line = raw.toUpper().replace(other, QStringLiteral(" "));
        QStringList candidates;
        // A code broken up by spaces is recovered by joining the whole line, which works only if
        // the line holds nothing else; otherwise its single words are tried.
        if (const QString joined = QString(line).remove(u' '); joined.size() == 16) candidates.append(joined);
        for (const QString& w : line.split(u' ', Qt::SkipEmptyParts))
            if (w.size() == 16 && !candidates.contains(w)) candidates.append(w);
        for (const QString& cand : candidates) {
            QList<QString> alts;
            qint64 product = 1;
            for (int p = 0; p < 16; ++p) {
                alts.append(idCardAlternatives(p + 1, cand[p]));
                product *= alts.last().size();
            }
            // Limits the work for one candidate: nine doubtful characters with two readings each
            // give 512 combinations and are tried, ten give 1024 and are skipped.
            if (product > 512) continue;
            // pick holds the chosen reading for each position and counts up like an odometer; once
            // the carry runs past the first position, every combination has been tried.
            QList<int> pick(16, 0);
            while (true) {
                QString combo;
                for (int p = 0; p < 16; ++p) combo.append(alts[p][pick[p]]);
                if (idCardCfPattern().match(combo).hasMatch()) {
                    if (combo[15] == CodiceFiscale::checkChar(QStringView(combo).left(15))) return IdCardFiscal{combo, true};
                    if (!unchecked) unchecked = combo;
                }
                int p = 15; // the last position varies fastest
                while (p >= 0 && ++pick[p] == alts[p].size()) pick[p--] = 0;
                if (p < 0) break;
            }
        }
    }
    if (unchecked) return IdCardFiscal{*unchecked, false};
    return std::nullopt;
}

// --- Reader 4: birth date and sex inside the tax code.
struct IdCardCodeBirth {
    QString date;
    QString sex;
};

// Expects a code that matches idCardCfPattern, as it reads fixed positions without checking the
// length. With today in 2025, "85C52" in the year, month and day places gives 1985-03-12 and F.
std::optional<IdCardCodeBirth> idCardBirthFromCode(const QString& code, const QDate& today)
{
    const auto digits = [](QStringView s) {
        QString out;
        for (const QChar c : s) {
            // The position of a letter in this string is the digit it replaces: "8R" becomes "85".
            const qsizetype sub = QStringView(u"LMNPQRSTUV").indexOf(c);
            out.append(sub >= 0 ? QChar(char16_t(u'0' + sub)) : c);
        }
        return out;
    };
    const QString year = digits(QStringView(code).mid(6, 2));
    const qsizetype month = QStringView(u"ABCDEHLMPRST").indexOf(code[8]);
    bool ok = false;
    int day = digits(QStringView(code).mid(9, 2)).toInt(&ok);
    if (!ok || month < 0) return std::nullopt;
    QString sex = QStringLiteral("M");
    // Women's days are stored with 40 added, so 52 means the 12th. Values left outside 1 to 31,
    // such as 35, are refused by dmy.
    if (day > 40) {
        day -= 40;
        sex = QStringLiteral("F");
    }
    const auto date = IdCardText::dmy(QString::number(day), QString::number(month + 1), year, false, today);
    if (!date) return std::nullopt;
    return IdCardCodeBirth{*date, sex};
}

// --- Reader 5: the card number, two letters, five digits, two letters.
std::optional<QString> idCardCieNumber(const QStringList& lines)
{
    static const Re split(QStringLiteral("[^A-Z0-9]+"));
    static const Re shape(QStringLiteral("^[A-Z]{2}\\d{5}[A-Z]{2}$"));
    // from and to are parallel strings and must have the same length, since an index found in one
    // is used in the other.
    const auto map = [](QChar c, const char16_t* from, const char16_t* to) {
        const qsizetype i = QStringView(from).indexOf(c);
        return i >= 0 ? QChar(to[i]) : c;
    };
    for (const QString& line : lines)
        for (const QString& w : line.toUpper().split(split, Qt::SkipEmptyParts)) {
            if (w.size() != 9) continue;
            QString fixed;
            // The first two and last two places are pushed towards letters, the five between
            // towards digits: "CA1Z3O5AB" becomes "CA12305AB". The shape test afterwards rejects
            // words with characters that have no such counterpart.
            for (int p = 0; p < 9; ++p)
                fixed.append((p < 2 || p > 6) ? map(w[p], u"0125678", u"OIZSGTB") : map(w[p], u"ODQILZSGTB", u"0001125678"));
            if (shape.match(fixed).hasMatch()) return fixed;
        }
    return std::nullopt;
}

// --- Reader 6: the card access number.
std::optional<QString> idCardCan(const QStringList& lines)
{
    static const Re date(QStringLiteral("\\d{1,2}[./-]\\d{1,2}[./-]\\d{2,4}"));
    // The digits must stand alone: "CAN 123456" gives 123456, while "AB123456", "1234567" and
    // "123456/7" give nothing.
    static const Re six(QStringLiteral("(?<![A-Za-z0-9.,/-])(\\d{6})(?![A-Za-z0-9.,/-])"));
    for (const QString& line : lines) {
        // Lines of the machine-readable zone hold long digit runs that are not the access number.
        if (line.contains(u'<')) continue;
        const auto m = six.match(QString(line).replace(date, QStringLiteral(" ")));
        if (m.hasMatch()) return m.captured(1);
    }
    return std::nullopt;
}

// Must run before IdCardText::title, because the repair of a W read as two Vs only matches
// capitals: "VVALTER" becomes "WALTER".
QString idCardFixName(QString name)
{
    static const Re drop(QStringLiteral("[^A-Za-zÀ-ÿ' -]"));
    return name.replace(QStringLiteral("VV"), QStringLiteral("W")).remove(drop).trimmed();
}

// An empty string that is present counts as found; only nullopt passes the turn to the next
// source.
std::optional<QString> idCardFirstOf(std::initializer_list<std::optional<QString>> sources)
{
    for (const auto& s : sources)
        if (s) return s;
    return std::nullopt;
}

// A real calendar day (no 30 February) that, unless future, is not after today; a year written
// with two digits that would put it after today belongs to the century before.
std::optional<QString> idCardDate(int y, int m, int d, bool twoDigitYear, bool future, const QDate& today)
{
    QDate date(y, m, d);
    // With today at 2025-06-01, a birth date of 24/12/25 first becomes 2025-12-24 and is then
    // moved to 1925-12-24.
    if (!future && twoDigitYear && date.isValid() && date > today) date = QDate(y - 100, m, d);
    // Validity is tested again because the date may just have moved. The 1900 limit also refuses
    // three-digit years, which the printed date pattern lets through.
    if (!date.isValid() || date.year() < 1900 || (!future && date > today)) return std::nullopt;
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

namespace IdCardText {

// The readers count on trimmed, non-empty lines: their patterns are anchored at the line start,
// and "the next two lines" must not be used up by blank ones.
QStringList lines(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(Re(QStringLiteral("[\\r\\n]+"))))
        if (const QString t = piece.trimmed(); !t.isEmpty()) out.append(t);
    return out;
}

std::optional<QString> dmy(const QString& day, const QString& month, const QString& year, bool future, const QDate& today)
{
    bool okD = false, okM = false, okY = false;
    const int d = day.toInt(&okD), m = month.toInt(&okM);
    int y = year.toInt(&okY);
    if (!okD || !okM || !okY || d < 1 || d > 31 || m < 1 || m > 12) return std::nullopt;
    // In 2025, "85" becomes 1985 and "24" becomes 2024. The future flag plays no part in this
    // choice, unlike in yymmdd.
    if (year.size() == 2) y += y > today.year() % 100 ? 1900 : 2000;
    return idCardDate(y, m, d, year.size() == 2, future, today);
}

std::optional<QString> yymmdd(const QString& text, bool future, const QDate& today)
{
    static const Re six(QStringLiteral("^\\d{6}$"));
    if (!six.match(text).hasMatch()) return std::nullopt;
    const int yy = text.left(2).toInt(), m = text.mid(2, 2).toInt(), d = text.mid(4, 2).toInt();
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    // A future date always falls in the 2000s, so an expiry of "300312" is 2030-03-12, while a
    // birth year above today's two digits goes to the 1900s.
    const int y = yy + ((future || yy <= today.year() % 100) ? 2000 : 1900);
    return idCardDate(y, m, d, true, future, today);
}

// Each part around an apostrophe gets its own capital: "D'ANGELO MARIA" becomes "D'Angelo Maria".
// Empty parts are kept so that a closing apostrophe, as in "NICOLO'", survives the join.
QString title(const QString& text)
{
    QStringList words;
    for (const QString& w : text.split(Re(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        QStringList pieces;
        for (const QString& p : w.split(u'\''))
            pieces.append(p.isEmpty() ? p : p.left(1).toUpper() + p.mid(1).toLower());
        words.append(pieces.join(u'\''));
    }
    return words.join(u' ');
}

} // namespace IdCardText

// Does not fail on unusable text: names and birth place end up empty and the other fields unset.
IdCardData IdCardData::parse(const QString& text, const QDate& today)
{
    const QStringList lines = IdCardText::lines(text);
    const auto mrz = idCardFindMrz(lines, today);
    const IdCardPrinted printed = idCardReadPrinted(lines, today);
    const auto fiscal = idCardFiscalCode(lines);
    const auto codeBirth = fiscal ? idCardBirthFromCode(fiscal->code, today) : std::nullopt;
    const std::optional<QString> codeDate = codeBirth ? std::optional(codeBirth->date) : std::nullopt;
    const std::optional<QString> codeSex = codeBirth ? std::optional(codeBirth->sex) : std::nullopt;
    const bool checked = fiscal && fiscal->checked;
    const IdCardMrz m = mrz.value_or(IdCardMrz{});

    IdCardData d;
    // The date in the tax code outranks the printed one only if the check character fits;
    // otherwise it may rest on a wrongly repaired digit and is used last.
    d.birthDate = idCardFirstOf({m.birth, checked ? codeDate : std::nullopt, printed.birth, checked ? std::nullopt : codeDate});
    d.firstName = IdCardText::title(idCardFixName(idCardFirstOf({m.givenNames, printed.first}).value_or(QString())));
    d.lastName = IdCardText::title(idCardFixName(idCardFirstOf({m.surname, printed.last}).value_or(QString())));
    d.birthPlace = IdCardText::title(printed.place.value_or(QString()));
    d.sex = idCardFirstOf({m.sex, printed.sex, codeSex});
    if (fiscal) d.fiscalCode = fiscal->code;
    // The search by shape comes last because it accepts any fitting word on the card, with no
    // label to confirm it.
    d.documentNumber = idCardFirstOf({m.number, printed.number, idCardCieNumber(lines)});
    d.expiryDate = idCardFirstOf({m.expiry, printed.expiry});
    d.can = idCardCan(lines);
    return d;
}

// Takes the values as stored, without checking dates or codes. Absent names and birth place become
// empty strings, while the other fields stay unset.
IdCardData IdCardData::fromJson(const JsonObject& map)
{
    IdCardData d;
    d.firstName = JsonMembers::string(map, "firstName").value_or(QString());
    d.lastName = JsonMembers::string(map, "lastName").value_or(QString());
    d.birthDate = JsonMembers::string(map, "birthDate");
    d.birthPlace = JsonMembers::string(map, "birthPlace").value_or(QString());
    d.sex = JsonMembers::string(map, "sex");
    d.fiscalCode = JsonMembers::string(map, "fiscalCode");
    d.documentNumber = JsonMembers::string(map, "documentNumber");
    d.expiryDate = JsonMembers::string(map, "expiryDate");
    d.can = JsonMembers::string(map, "can");
    return d;
}

// Uses the same keys as fromJson. Names and birth place are written even when empty; an unset
// optional leaves its key out.
JsonObject IdCardData::toJson() const
{
    JsonObject o;
    // The leading :: is needed, since inside this method the plain name would find the member
    // toJson, which takes no argument.
    o["firstName"] = ::toJson(firstName);
    o["lastName"] = ::toJson(lastName);
    if (birthDate) o["birthDate"] = ::toJson(*birthDate);
    o["birthPlace"] = ::toJson(birthPlace);
    const std::pair<const char*, const std::optional<QString>*> rest[] = {
        {"sex", &sex}, {"fiscalCode", &fiscalCode}, {"documentNumber", &documentNumber}, {"expiryDate", &expiryDate}, {"can", &can}};
    // *v is the optional itself, tested for a value, and **v the string inside it.
    for (const auto& [k, v] : rest)
        if (*v) o[k] = ::toJson(**v);
    return o;
}
