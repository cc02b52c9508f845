#pragma once

// The Italian personal tax code: computed from a person's names, sex, birth date and place, and
// checked by its check character. Birth places are looked up in a table of municipalities and
// foreign states with the years in which each name and code was in force.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Lines "NAME|CODE|PROV|FROM|TO", NAME normalised, TO 9999 while still in force.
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

    QList<Entry> entries(const QString& normalisedName) const { return byName_.value(normalisedName); }
    qsizetype size() const { return byName_.size(); }

private:
    QHash<QString, QList<Entry>> byName_;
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

} // namespace CodiceFiscale
