#pragma once

#include "model/number.h"
#include "util/json.h"

#include <QString>

#include <optional>

// One cost line of a paycheck day, a paycheck month or a trip.
struct PaycheckCost {
    QString id;
    QString what;
    std::optional<Number> amount;
    std::optional<QString> receipt;

    // nullopt unless the value is a map; an amount given as text may use a decimal comma.
    static std::optional<PaycheckCost> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const PaycheckCost&) const = default;
};
