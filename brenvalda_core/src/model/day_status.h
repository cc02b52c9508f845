#pragma once

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "model/roles.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// The state of a person on a calendar day besides the roster shifts; the index is the order.
enum class DayState { off, standby, travelling };

inline constexpr std::array allDayStates{DayState::off, DayState::standby, DayState::travelling};

QString key(DayState state);
QString label(DayState state);
// The state whose key equals the text exactly.
std::optional<DayState> tryParseDayState(QStringView key);
// A stored value: a text that is a state key; nullopt for anything else.
std::optional<DayState> dayStateOf(const Json& value);

// The company's record of one day (record type "dayStatus", id "dayStatus:" + ISO day): the
// state of each person ("p." + id), helicopters in maintenance ("h." + id) and where people
// sleep ("s." + id, the stay rules' field). A deleted record reads as empty.
class DayStatus : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("dayStatus");
    // Day statuses by day().
    static const RecordIndexSpec& byDay();

    // The field "date", else the id without its "dayStatus:" prefix.
    QString day() const;
    std::optional<DayState> of(const QString& personId) const;
    bool inMaintenance(const QString& helicopterId) const;
    // The people in that state, in field order.
    QStringList peopleIn(DayState state) const;
    // The helicopters in maintenance, in field order.
    QStringList maintenance() const;

    // The changes that write the states: "date" first, then "p." + person id = the state's
    // key, or null to clear it. Patched into the record Ids::dayStatus(date).
    using States = QList<std::pair<QString, std::optional<DayState>>>;
    static FieldChanges fields(const QString& date, const States& states);
};

namespace DayStatusLookups {

// The day record of the date, deleted ones included.
std::optional<DayStatus> dayStatus(const RecordLookup& lookup, const QString& date);

} // namespace DayStatusLookups
