#pragma once

// The countries of the phone calling-code list and the split and join of stored numbers.
// A number is stored as one text, "+", the calling code, a space and the national part.

#include <QList>
#include <QString>

#include <utility>

struct PhoneCountry {
    QString iso;  // two letters, upper case
    QString name;
    QString code; // calling code, digits only

    // Italy first, then by ISO code.
    static const QList<PhoneCountry>& all();
    static const PhoneCountry& italy();

    // (country, national part) of a stored or typed number: a leading "00" reads as "+"; after a
    // "+" the longest matching calling code wins (the earlier entry on equal length), and the
    // national part is what follows it without white space. Without a match, Italy and the
    // trimmed text.
    static std::pair<PhoneCountry, QString> split(const QString& text);
    // The stored text: empty for a blank national part, else "+<code> <national part>".
    static QString join(const PhoneCountry& country, const QString& national);

    // The ISO code in regional indicator symbols.
    QString flag() const;

    bool operator==(const PhoneCountry&) const = default;
};
