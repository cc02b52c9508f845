#pragma once

// What the technical log page shares with its PDF and the form screen: the flight lines built
// from the duty's legs, the link to the helicopter's maintenance daily inspection, and the
// defect lines gathered from registered sources.

#include "forms/form_context.h"
#include "forms/form_type.h"
#include "maintenance/daily_check.h"
#include "model/leg.h"
#include "model/record_lookup.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

struct AtlLegRow {
    QString lid;
    QString from;
    QString to;
    std::optional<QString> blockOff;
    std::optional<QString> takeoff;
    std::optional<QString> landing;
    std::optional<QString> blockOn;
    std::optional<int> flightMinutes;
    std::optional<int> blockMinutes;
    int pax = 0;
    int landings = 1;
    std::optional<double> fob;

    static AtlLegRow of(const Leg& leg, const RecordLookup& lookup);
    // The row from the leg's own fields alone: no passengers, and the fuel only as typed on the
    // leg. Enough for the day's hours, landings and starts, which read nothing else.
    static AtlLegRow timesOf(const Leg& leg);
    // The rows of every leg of the duty, flight after flight.
    static QList<AtlLegRow> ofDuty(const RecordLookup& lookup, const QString& dutyId);
    // Flight minutes and block minutes summed, a missing value counting 0.
    static std::pair<int, int> totals(const QList<AtlLegRow>& rows);
    // "" for none, else "H:MM".
    static QString duration(const std::optional<int>& minutes);
};

struct AtlDefectRow {
    QString number;
    QString report;
    QString reportDate;
    QString reportSignature;
    QString measures;
    QString measuresDate;
    QString measuresSignature;
};

namespace DailyCheckFields {

// The done daily check of the form's helicopter and date.
std::optional<DailyCheck> of(const FormContext& ctx);
// "Done", " by <name>", " at HH:MM"; none without a done check.
std::optional<QString> line(const FormContext& ctx);
// The read-only required field showing the line.
FieldDef field();

} // namespace DailyCheckFields

namespace AtlDefects {

using Source = std::function<QList<AtlDefectRow>(const FormContext&)>;
// The registered sources in the order of their lines; the maintenance defects come first.
QList<Source>& sources();
// The helicopter's defects still open that were reported by the form's date, oldest first,
// numbered "M1", "M2", ... apart from the typed lines.
QList<AtlDefectRow> maintenanceDefects(const FormContext& ctx);
QList<AtlDefectRow> of(const FormContext& ctx);

} // namespace AtlDefects
