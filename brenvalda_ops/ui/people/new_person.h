#pragma once

// "New people": the office creates a new person's account on the server from a review form,
// warned about people of the same name, and sees the first login once. This file holds the form
// and the rules on it; the card, the dialogs and the chip reading have their own files.

#include "model/person.h"
#include "model/record_lookup.h"
#include "personnel/id_card.h"
#include "util/json.h"

#include <optional>

// Lower case, the accented letters of the table plain, white space runs as one blank, trimmed.
QString comparableName(const QString& text);
// People (inactive included, deleted left out) whose comparable first and last names both equal.
QList<Person> peopleNamed(const RecordLookup& lookup, const QString& firstName, const QString& lastName);
// A day/month/four-digit-year date with ".", "/" or "-" as the ISO date; nullopt otherwise.
std::optional<QString> birthDateIso(const QString& typed);

// The eight texts of the review form.
struct NewPersonForm {
    QString firstName, lastName, birthDate, birthPlace, taxCode, privateEmail, phone, weight = QStringLiteral("80");
};
// The body of POST /api/admin/users.
JsonObject accountRequest(const NewPersonForm& form);
// The form's texts from what a card gave: the dates day/month/year, the weight "80".
NewPersonForm newPersonFormOf(const IdCardData& data);

// How the chip is opened: the card access number, or the card number with the two dates.
enum class ChipKeyMode { can, dates };
