/*
 * Holds the table of calling codes and turns phone numbers into a country with a national part and
 * back. split searches the table and falls back to its first entry, and join writes the form that
 * split reads.
 */
#include "personnel/phone_prefix.h"

// The table is built once and lives until the program ends, so references and pointers to its
// entries stay valid. Its order matters: italy() takes the first entry, and split prefers the
// earlier of two equal codes.
const QList<PhoneCountry>& PhoneCountry::all()
{
    static const QList<PhoneCountry> table{
        {"IT", "Italy", "39"},          {"AL", "Albania", "355"},      {"AT", "Austria", "43"},
        {"AU", "Australia", "61"},      {"BE", "Belgium", "32"},       {"BG", "Bulgaria", "359"},
        {"BR", "Brazil", "55"},         {"CA", "Canada", "1"},         {"CH", "Switzerland", "41"},
        {"CN", "China", "86"},          {"CZ", "Czechia", "420"},      {"DE", "Germany", "49"},
        {"DK", "Denmark", "45"},        {"EG", "Egypt", "20"},         {"ES", "Spain", "34"},
        {"FI", "Finland", "358"},       {"FR", "France", "33"},        {"GB", "United Kingdom", "44"},
        {"GR", "Greece", "30"},         {"HR", "Croatia", "385"},      {"HU", "Hungary", "36"},
        {"IE", "Ireland", "353"},       {"IN", "India", "91"},         {"JP", "Japan", "81"},
        {"LU", "Luxembourg", "352"},    {"MA", "Morocco", "212"},      {"MT", "Malta", "356"},
        {"MX", "Mexico", "52"},         {"NL", "Netherlands", "31"},   {"NO", "Norway", "47"},
        {"PL", "Poland", "48"},         {"PT", "Portugal", "351"},     {"RO", "Romania", "40"},
        {"RS", "Serbia", "381"},        {"RU", "Russia", "7"},         {"SE", "Sweden", "46"},
        {"SI", "Slovenia", "386"},      {"SK", "Slovakia", "421"},     {"SM", "San Marino", "378"},
        {"TN", "Tunisia", "216"},       {"TR", "Turkey", "90"},        {"UA", "Ukraine", "380"},
        {"US", "United States", "1"},   {"VA", "Vatican City", "379"}, {"ZA", "South Africa", "27"},
    };
    return table;
}

const PhoneCountry& PhoneCountry::italy() { return all().first(); }

std::pair<PhoneCountry, QString> PhoneCountry::split(const QString& text)
{
    // For example "0039 06 1234" becomes "+39 06 1234", then the digits "39061234", which give
    // Italy and "061234".
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("00"))) t = QLatin1Char('+') + t.mid(2);
    if (t.startsWith(QLatin1Char('+'))) {
        QString digits;
        for (const QChar c : QStringView(t).mid(1))
            if (!c.isSpace()) digits.append(c);
        const PhoneCountry* best = nullptr;
        // The strict comparison keeps the earlier entry on a tie, so "+1" gives CA, not US.
        for (const PhoneCountry& country : all())
            if (digits.startsWith(country.code) && (!best || country.code.size() > best->code.size()))
                best = &country;
        if (best) return {*best, digits.mid(best->code.size())};
    }
    // An unknown code stays in the text with its "+", so no digits are lost.
    return {italy(), t};
}

QString PhoneCountry::join(const PhoneCountry& country, const QString& national)
{
    const QString part = national.trimmed();
    if (part.isEmpty()) return {};
    return QLatin1Char('+') + country.code + QLatin1Char(' ') + part;
}

// The offset moves A to Z onto the indicator symbols: "I" is 73, and 73 + 127397 is 127470,
// U+1F1EE. Such symbols need two QChars, hence fromUcs4. Lower-case codes would miss the range.
QString PhoneCountry::flag() const
{
    QString out;
    for (const QChar c : iso) {
        const char32_t symbol = static_cast<char32_t>(c.unicode()) + 127397;
        out.append(QString::fromUcs4(&symbol, 1));
    }
    return out;
}
