#pragma once

#include "model/duty.h"
#include "model/shift.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class RecordLookup;
class Person;

// The few operation-centre and duty-activity reads other rules need.
namespace CommsRules {

// The shifts current at a time as (ISO date, shift), from the local hour h: (today, day)
// when 6 <= h <= 20; (today, night) when h >= 18; (yesterday, night) when h <= 8.
QList<std::pair<QString, Shift>> shiftsAt(const QDateTime& time);

struct ActiveDutiesOptions {
    std::optional<QString> baseId = std::nullopt;
};
// The duties running at a time (now when none): per shift of shiftsAt, the duties of that
// date and shift that are not closed, not finished and not extra.
QList<Duty> activeDuties(const RecordLookup& lookup, const std::optional<QDateTime>& time = std::nullopt,
                         const ActiveDutiesOptions& options = {});

} // namespace CommsRules

namespace CocPerson {

bool isCoc(const Person& person);
// The person's "cocRegion", "" when missing.
QString cocRegionId(const Person& person);

} // namespace CocPerson
