#pragma once

// The company's own radio frequencies ("frequency" records), company-wide or of one base.

#include "model/person.h"

#include <QList>
#include <QString>

#include <optional>

class RecordLookup;
class SyncRecord;

class CompanyFrequency {
public:
    explicit CompanyFrequency(const SyncRecord* record) : record_(record) {}

    // "122,825" and "122.8 MHz" read as "122.825" and "122.800"; null for no frequency.
    static std::optional<QString> normalize(const QString& typed);

    QString id() const;
    QString name() const;
    QString mhz() const;
    QString callsign() const;
    QString note() const;
    QString baseId() const;
    double order() const;

private:
    const SyncRecord* record_;
};

namespace FrequencyLookups {
QList<CompanyFrequency> frequencies(const RecordLookup& lookup);
QList<CompanyFrequency> baseFrequencies(const RecordLookup& lookup, const QString& baseId);
} // namespace FrequencyLookups

namespace FrequencyRules {
// Keeps the company's frequencies: the people managers.
bool canEdit(const std::optional<Person>& viewer);
} // namespace FrequencyRules
