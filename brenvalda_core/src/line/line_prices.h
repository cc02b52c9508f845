#pragma once

// Special fares of line segments on days or runs of days (settings key "linePrices").

#include "util/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

struct LinePriceRule {
    QString id;
    // Stop keys; a rule from A to B does not cover B to A.
    QString from;
    QString to;
    // ISO days, both included.
    QString start;
    QString end;
    // Euro cents.
    std::optional<int> adult;
    std::optional<int> child;
    std::optional<int> infant;

    // nullopt for anything that breaks the stored form: ids and stops missing, the same
    // stop twice, a day that does not read, or no fare at all.
    static std::optional<LinePriceRule> fromJson(const Json& value);
    JsonObject toJson() const;
    bool coversSegment(const QString& a, const QString& b) const { return from == a && to == b; }
    bool isOneDay() const { return start == end; }
};

struct LinePrices {
    QList<LinePriceRule> rules;

    // {"rules": [...]} or a bare list.
    static LinePrices fromJson(const Json& value);
    JsonObject toJson() const;
    bool isEmpty() const { return rules.isEmpty(); }
    // A one-day rule beats a run; among rules of the same kind the last one wins.
    std::optional<LinePriceRule> ruleFor(const QString& from, const QString& to, const QString& date) const;
    // "lp-" + microseconds since the epoch in base 36.
    static QString newId(std::optional<QDateTime> now = std::nullopt);
};

namespace LinePriceLookups {

LinePrices linePrices(const RecordLookup& lookup);

} // namespace LinePriceLookups
