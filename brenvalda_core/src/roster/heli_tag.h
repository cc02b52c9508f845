#pragma once

// The small badge a roster view puts on a shift: the helicopter's registration, the changes
// during the shift, a marker when it came from another base, a maintenance badge.

#include "line/line_swap.h"
#include "model/record_lookup.h"
#include "model/roster.h"
#include "roster/roster_moves.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct HeliTag {
    QString label;                   // the registration; "?" when the helicopter is not found
    std::optional<QString> fromBase; // a move only: the base it came from
    std::optional<QString> toBase;   // a move only: the base it came to
    bool maintenance = false;
    bool small = false;
    QStringList changes;             // "from HH:MM <registration>" each

    bool isMove() const { return fromBase.has_value(); }
    // The label as shown: without its "-" characters in the small form.
    QString shownLabel() const;
    // What the tag reads (the icon in front of the full forms is the view's).
    QString text() const;
    QString tooltip() const;

    // The tag of a shift; none without a roster or when the shift has no helicopter at all.
    static std::optional<HeliTag> of(const RecordLookup& lookup, const std::optional<Roster>& roster,
                                     const std::optional<HeliMove>& move = std::nullopt, bool small = false);
};

namespace RosterHelicopters {

// The changes of the shift in time order.
QList<HeliTime> changesOf(const Roster& roster);
// The registration, or the fallback when the helicopter is not found.
QString registrationOr(const RecordLookup& lookup, const QString& helicopterId, const QString& fallback);

} // namespace RosterHelicopters
