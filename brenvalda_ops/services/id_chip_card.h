#pragma once

// The identity-card data of a person, as the identity-chip service fills it from a chip and
// merges it with what the camera read off the card.

#include "util/json.h"

#include <QString>

#include <optional>

struct IdCardData
{
    QString firstName;
    QString lastName;
    QString birthPlace;                     // empty when unknown
    std::optional<QString> birthDate;       // year-month-day
    std::optional<QString> sex;             // "M" or "F" from a chip
    std::optional<QString> fiscalCode;
    std::optional<QString> documentNumber;
    std::optional<QString> expiryDate;      // year-month-day
    std::optional<QString> can;             // the card access number

    JsonObject toJson() const;
    static IdCardData fromJson(const JsonObject& json);

    friend bool operator==(const IdCardData&, const IdCardData&) = default;
};
