#pragma once

// The Italian personal tax code: computed from a person's names, sex, birth date and place, and
// checked by its check character. Birth places are looked up in a table of municipalities and
// foreign states with the years in which each name and code was in force.

#include "model/person.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

// Lines "NAME|CODE|PROV|FROM|TO", NAME normalised, TO 9999 while still in force. The text is
// kept whole and only its lines are sorted by name: a lookup parses the few lines of its name,
// and making the index (once, when the first tax code is computed) costs a pass over the text.
class PlaceIndex {
public:
    struct Entry {
        QString code;
        QString province;
        int from = 0;
        int to = 9999;
    };

    // Lines with fewer than five fields are skipped; a FROM that is no whole number counts as 0,
    // a TO as 9999.
    static PlaceIndex fromText(QStringView table);
    // The table that ships with the program, parsed once.
    static const PlaceIndex& builtIn();

    // In the order of the table's lines.
    QList<Entry> entries(const QString& normalisedName) const;
    // The names known.
    qsizetype size() const { return names_; }

private:
    struct Line {
        qsizetype at = 0;
        qsizetype nameLength = 0;
        qsizetype length = 0;
    };
    static std::u16string_view viewOf(const QString& text)
    {
        return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
    }
    std::u16string_view nameOf(const Line& line) const
    {
        return viewOf(text_).substr(static_cast<std::size_t>(line.at), static_cast<std::size_t>(line.nameLength));
    }

    QString text_;
    // The lines of five fields or more, by name, each name's in the table's order.
    std::vector<Line> lines_;
    qsizetype names_ = 0;
};

namespace CodiceFiscale {

// Upper case, accents folded, everything but A-Z and 0-9 a blank, blanks single and trimmed.
QString normalize(const QString& text);

// The 16-character code; nullopt when a name has no letters, the sex is neither "male" nor
// "female", the date does not begin YYYY-MM-DD with month 1-12 and day 1-31, or the place has
// no single code in the birth year.
std::optional<QString> compute(const QString& birthDate, const QString& firstName, const QString& birthPlace,
                               const QString& sex, const QString& lastName, const PlaceIndex& places = PlaceIndex::builtIn());

// Well-formed (substitution letters allowed in the digit places) with the right check character.
bool isValid(const QString& text);

// "Name" or "Name (PR)" or a cadastral code itself; nullopt when unknown or ambiguous.
std::optional<QString> placeCode(const QString& place, int year, const PlaceIndex& places = PlaceIndex::builtIn());

// The check letter of the first 15 characters (upper-case letters and digits).
QChar checkChar(QStringView first15);

// The person's code from last and first name, gender, birth date and birth place; nullopt when
// those do not allow one.
std::optional<QString> computedFor(const Person& person);
// The person's stored tax code, trimmed; else computedFor; "" when neither.
QString taxCodeOf(const Person& person);

} // namespace CodiceFiscale
