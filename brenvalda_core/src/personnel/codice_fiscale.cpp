/*
 * Builds and checks the sixteen-character tax code and finds the place code it needs. compute()
 * reduces the names to letters, appends year, month, day and the result of placeCode(), and closes
 * with checkChar() over those fifteen characters; isValid() recomputes the same character.
 * PlaceIndex keeps one copy of the table text and sorted offsets into it, so a lookup has to pass
 * a name through normalize() first to match the table's spelling. taxCodeOf() computes only when
 * the person has no stored code.
 */
#include "personnel/codice_fiscale.h"

#include "personnel/codice_fiscale_places.h"

#include "model/person.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <string_view>

PlaceIndex PlaceIndex::fromText(QStringView table)
{
    PlaceIndex index;
    // The index owns its text: the lines hold offsets into this copy, so it must not change once
    // they are collected.
    index.text_ = table.toString();
    const std::u16string_view text = viewOf(index.text_);
    index.lines_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n') + 1));
    for (std::size_t at = 0; at < text.size();) {
        // Without a further line break find() gives npos, which min() cuts to the end of the text,
        // so a last line without a break is still read.
        const std::size_t end = std::min(text.find(u'\n', at), text.size());
        const std::u16string_view line = text.substr(at, end - at);
        if (std::count(line.begin(), line.end(), u'|') >= 4)
            index.lines_.push_back({qsizetype(at), qsizetype(line.find(u'|')), qsizetype(line.size())});
        at = end + 1;
    }
    // The sort must be stable: entries() promises the table's order among lines of one name.
    std::stable_sort(index.lines_.begin(), index.lines_.end(),
                     [&index](const Line& a, const Line& b) { return index.nameOf(a) < index.nameOf(b); });
    // Equal names are neighbours after the sort, so each change of name counts one.
    for (std::size_t i = 0; i < index.lines_.size(); ++i)
        if (i == 0 || index.nameOf(index.lines_[i]) != index.nameOf(index.lines_[i - 1])) ++index.names_;
    return index;
}

QList<PlaceIndex::Entry> PlaceIndex::entries(const QString& normalisedName) const
{
    const std::u16string_view name = viewOf(normalisedName);
    const auto byName = [this](const Line& line) { return nameOf(line); };
    // The search compares names as raw UTF-16 units, just as the sort did; any other order here
    // would miss lines.
    const auto first = std::ranges::lower_bound(lines_, name, {}, byName);
    const auto last = std::ranges::upper_bound(first, lines_.end(), name, {}, byName);
    QList<Entry> out;
    out.reserve(last - first);
    for (auto line = first; line != last; ++line) {
        const QStringView text = QStringView(text_).mid(line->at, line->length);
        QStringView fields[5];
        qsizetype from = 0;
        // A field runs to the next bar or to the end of the line; whatever follows a fifth field's
        // bar is ignored.
        for (QStringView& field : fields) {
            qsizetype to = text.indexOf(u'|', from);
            if (to < 0) to = text.size();
            field = text.mid(from, to - from);
            from = to + 1;
        }
        bool ok = false;
        Entry e;
        e.code = fields[1].toString();
        e.province = fields[2].toString();
        e.from = fields[3].trimmed().toInt(&ok);
        if (!ok) e.from = 0;
        e.to = fields[4].trimmed().toInt(&ok);
        if (!ok) e.to = 9999;
        out.append(std::move(e));
    }
    return out;
}

const PlaceIndex& PlaceIndex::builtIn()
{
    static const PlaceIndex index = fromText(CodiceFiscalePlaces::table());
    return index;
}

namespace {

QChar codiceFiscaleFold(QChar c)
{
    // Capitals are enough, as normalize() converts to upper case before folding.
    static const std::array<std::pair<const char16_t*, char16_t>, 11> folds{{
        {u"ÀÁÂÄÃÅ", u'A'},
        {u"ÈÉÊË", u'E'},
        {u"ÌÍÎÏ", u'I'},
        {u"ÒÓÔÖÕØ", u'O'},
        {u"ÙÚÛÜ", u'U'},
        {u"Ñ", u'N'},
        {u"ÇČ", u'C'},
        {u"Ý", u'Y'},
        {u"Š", u'S'},
        {u"Ž", u'Z'},
        {u"", u'\0'},
    }};
    for (const auto& [from, to] : folds)
        if (to && QStringView(from).contains(c)) return QChar(to);
    return c;
}

bool codiceFiscaleVowel(QChar c) { return QStringView(u"AEIOU").contains(c); }

QString codiceFiscaleLetters(const QString& name) { return CodiceFiscale::normalize(name).remove(u' '); }

// Consonants, then vowels, then "XXX": the first three.
QString codiceFiscaleSurnamePart(const QString& letters)
{
    QString consonants, vowels;
    for (const QChar c : letters) (codiceFiscaleVowel(c) ? vowels : consonants).append(c);
    // "ROSSI" gives RSS from its consonants alone; "FO" gives F, then O, then a filling X: FOX.
    return (consonants + vowels + QStringLiteral("XXX")).left(3);
}

QString codiceFiscaleFirstNamePart(const QString& letters)
{
    QString consonants;
    for (const QChar c : letters)
        if (!codiceFiscaleVowel(c)) consonants.append(c);
    // With four or more consonants the second is left out: GIANFRANCO has G, N, F, R, N, C and
    // gives GFR. MARIO has only two and falls back to the surname rule: MRA.
    if (consonants.size() >= 4) return QString(consonants[0]) + consonants[2] + consonants[3];
    return codiceFiscaleSurnamePart(letters);
}

// Values of the odd positions (1st, 3rd, …) for A-Z; digits take the value of A-J.
constexpr std::array<int, 26> codiceFiscaleOdd{1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18,
                                               20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

// Indexed by month minus one: January is A, May E, June H, December T.
constexpr char16_t codiceFiscaleMonths[] = u"ABCDEHLMPRST";

} // namespace

namespace CodiceFiscale {

QString normalize(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar raw : text.toUpper()) {
        const QChar c = codiceFiscaleFold(raw);
        const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        out.append(plain ? c : QChar(u' '));
    }
    return out.simplified();
}

QChar checkChar(QStringView first15)
{
    int sum = 0;
    for (qsizetype i = 0; i < first15.size() && i < 15; ++i) {
        const QChar c = first15[i];
        // A digit and the letter at the same index count alike, so 0 equals A and 9 equals J.
        const int idx = c.isDigit() ? c.digitValue() : c.unicode() - u'A';
        if (idx < 0 || idx >= 26) continue;
        // i counts from 0, so an even i is an odd position. "C3" gives 5 for C and 3 for the
        // digit, 8 in all, hence I.
        sum += (i % 2 == 0) ? codiceFiscaleOdd[idx] : idx;
    }
    return QChar(u'A' + sum % 26);
}

bool isValid(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral(
        "^[A-Z]{6}[0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{3}[A-Z]$"));
    const QString code = text.trimmed().toUpper();
    // The shape fixes the length at 16, so code[15] is read only after it has matched.
    return shape.match(code).hasMatch() && code[15] == checkChar(QStringView(code).left(15));
}

std::optional<QString> placeCode(const QString& place, int year, const PlaceIndex& places)
{
    static const QRegularExpression bracket(QStringLiteral("\\(([^)]*)\\)\\s*$"));
    static const QRegularExpression codeShape(QStringLiteral("^[A-Za-z]\\d{3}$"));
    QString name = place.trimmed();
    QString province;
    if (const auto m = bracket.match(name); m.hasMatch()) {
        province = m.captured(1).trimmed().toUpper();
        name = name.left(m.capturedStart());
    }
    name = name.trimmed();
    // A typed code is returned without a lookup, so neither the year nor the table is consulted.
    if (codeShape.match(name).hasMatch()) return name.toUpper();

    auto entries = places.entries(normalize(name));
    if (entries.isEmpty()) return std::nullopt;
    QList<PlaceIndex::Entry> inYear;
    for (const auto& e : entries)
        if (e.from <= year && year <= e.to) inYear.append(e);
    // Each filter applies only if it leaves something: a year outside every span, or an unknown
    // province, keeps the entries found so far.
    if (!inYear.isEmpty()) entries = inYear;
    if (!province.isEmpty()) {
        QList<PlaceIndex::Entry> inProvince;
        for (const auto& e : entries)
            if (e.province == province) inProvince.append(e);
        if (!inProvince.isEmpty()) entries = inProvince;
    }
    const QString code = entries.first().code;
    // Several lines may remain as long as they share one code.
    for (const auto& e : entries)
        if (e.code != code) return std::nullopt; // the same name in several places
    return code;
}

// All five person values are strings, so a swapped pair still compiles: date, first name, place,
// sex, last name.
std::optional<QString> compute(const QString& birthDate, const QString& firstName, const QString& birthPlace,
                               const QString& sex, const QString& lastName, const PlaceIndex& places)
{
    const QString last = codiceFiscaleLetters(lastName);
    const QString first = codiceFiscaleLetters(firstName);
    if (last.isEmpty() || first.isEmpty()) return std::nullopt;
    if (sex != u"male" && sex != u"female") return std::nullopt;
    // There is no end anchor, so a time after the date is accepted.
    static const QRegularExpression dateShape(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    const auto m = dateShape.match(birthDate.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    int day = m.captured(3).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const auto place = placeCode(birthPlace, year, places);
    if (!place) return std::nullopt;
    // Women's days run from 41 to 71: the 5th becomes 45.
    if (sex == u"female") day += 40;
    // ROSSI, MARIO, male, 1980-01-01 and H501 give RSSMRA80A01H501; its sum 98 leaves 20, so the
    // check letter is U.
    QString code = codiceFiscaleSurnamePart(last) + codiceFiscaleFirstNamePart(first) +
                   QStringLiteral("%1").arg(year % 100, 2, 10, QChar(u'0')) + QChar(codiceFiscaleMonths[month - 1]) +
                   QStringLiteral("%1").arg(day, 2, 10, QChar(u'0')) + *place;
    code.append(checkChar(code));
    return code;
}

} // namespace CodiceFiscale

std::optional<QString> CodiceFiscale::computedFor(const Person& person)
{
    // A person without a gender passes an empty string, which compute() refuses.
    return compute(person.personal("birthDate"), person.firstName(), person.personal("birthPlace"), person.gender().value_or(QString()),
                   person.lastName());
}

QString CodiceFiscale::taxCodeOf(const Person& person)
{
    // A stored code is returned as it stands, without isValid().
    if (QString stored = person.personal("taxCode"); !stored.isEmpty()) return stored;
    return computedFor(person).value_or(QString());
}
