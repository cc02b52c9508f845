#pragma once

// What is known of a person's identity document, and the reading of it from the text that text
// recognition found on one photo or camera frame (Italian electronic and paper cards, passports,
// cards with German labels).

#include "util/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

struct IdCardData {
    QString firstName;
    QString lastName;
    std::optional<QString> birthDate; // YYYY-MM-DD
    QString birthPlace;
    std::optional<QString> sex; // "M" or "F"
    std::optional<QString> fiscalCode;
    std::optional<QString> documentNumber;
    std::optional<QString> expiryDate; // YYYY-MM-DD
    std::optional<QString> can;        // six digits

    // Never fails; what no reader finds stays absent (the names and the place "").
    // today decides the century of two-digit years and which birth years are in the future.
    static IdCardData parse(const QString& text, const QDate& today = QDate::currentDate());
    // The nine keys as texts; missing names and place "".
    static IdCardData fromJson(const JsonObject& map);
    // The names and the place always, the others when set.
    JsonObject toJson() const;
    bool hasName() const { return !firstName.isEmpty() || !lastName.isEmpty(); }

    bool operator==(const IdCardData&) const = default;
};

namespace IdCardText {

// The trimmed, non-empty lines of a recognised text.
QStringList lines(const QString& text);
// YYYY-MM-DD from day, month and year texts, for a day the calendar has; a two-digit year is in
// the 1900s when above today's two-digit year, or when the 2000s would put the date after
// today. Years before 1900 give nothing, and so do dates after today unless future.
std::optional<QString> dmy(const QString& day, const QString& month, const QString& year, bool future,
                           const QDate& today);
// YYYY-MM-DD from YYMMDD by the same rules; future always puts it in the 2000s.
std::optional<QString> yymmdd(const QString& text, bool future, const QDate& today);
// Words in title case, apostrophes starting a new capital (D'ANGELO → D'Angelo).
QString title(const QString& text);

} // namespace IdCardText
