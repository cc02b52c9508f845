#pragma once

// What a scheduled line service puts on the helicopter for one leg: the line passengers on
// board (booked, or checked in once the desk has worked on the flight) after the duty's own
// corrections, the duty's other people who are not seated as crew, a seat plan for all of
// them, the load of each seat station and the baggage and cargo of the two holds. Computed
// afresh from the records whenever the loadsheet asks; never stored.

#include "forms/loadsheet_form.h"
#include "line/terminal.h"
#include "line/terminal_desk.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct LineLoad {
    // terminal once the flight has check-in data, else expected.
    LoadLayer layer = LoadLayer::expected;
    QHash<QString, StationLoad> stations;
    double frontKg = 0;
    double rearKg = 0;
    PaxSeatPlan plan;
    // The line passengers on board the leg, adjusted by the duty.
    QList<LoadPax> pax;
    // The duty's other people on board whom the line load seats.
    QList<OtherEntry> others;

    // None when the form has no leg, the leg flies no line flight, or the leg carries neither
    // line passengers nor cargo while the flight has no check-in data.
    static std::optional<LineLoad> of(const FormContext& ctx, const MbDefinition& definition);
    // The seat-need id of another person on board.
    static QString otherSeatId(const QString& key) { return QStringLiteral("o:") + key; }
    // "Passenger 3 (booked)" for "p3" in the expected layer.
    static QString paxLabel(const LoadPax& pax, LoadLayer layer);
};
