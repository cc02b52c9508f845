#pragma once

// The save-flight dialog of the map planning: a drawn route kept as a planned flight, a preset
// flight, a saved route or a sector. It only answers; the planning stores what it asks for.

#include "duty/tasking.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

class PresetRoute;
class RecordLookup;
class Repo;
class QWidget;

enum class FlightSaveKind { planned, preset, saved, sector };
inline constexpr std::array allFlightSaveKinds{FlightSaveKind::planned, FlightSaveKind::preset, FlightSaveKind::saved,
                                               FlightSaveKind::sector};
QString key(FlightSaveKind kind);
QString label(FlightSaveKind kind);
QString iconOf(FlightSaveKind kind);

struct FlightSave {
    FlightSaveKind kind = FlightSaveKind::planned;
    QString name;
    std::optional<QString> heliId;
    // The chosen day at the chosen time, local; only when both are chosen.
    std::optional<QDateTime> when;
    // "HH:MM" of the preset's time of day, whatever the kind.
    std::optional<QString> presetTime;
    QString lid;
};

// What the dialog holds while open, and the rules it follows; no widgets.
struct FlightSaveState {
    FlightSaveKind kind = FlightSaveKind::planned;
    QString name;
    std::optional<QString> heli;
    QString lid;
    std::optional<QDate> day;
    std::optional<QTime> time;
    std::optional<QTime> presetTime;
    bool editing = false;
    qsizetype pointCount = 0;

    static FlightSaveState opening(const std::optional<PresetRoute>& route, const std::optional<QString>& heliId,
                                   const QList<TaskPoint>& points, const std::optional<QDateTime>& when);
    bool enabled(FlightSaveKind k) const;
    bool ready() const;
    FlightSave result() const;
};

namespace SaveFlightText {
// "2 points: A → B".
QString summary(const QList<TaskPoint>& points);
struct LidChoice {
    QString lid; // "" for the base's next number
    QString text;
};
// The base's next number, each distinct LID of the presets, then the current LID when missing.
QList<LidChoice> lidChoices(const RecordLookup& lookup, const QString& current);
} // namespace SaveFlightText

// The dialog; none when cancelled or dismissed.
QCoro::Task<std::optional<FlightSave>> showSaveFlightWindow(QWidget* context, Repo& repo, std::optional<PresetRoute> route,
                                                            std::optional<QString> heliId, QList<TaskPoint> points,
                                                            std::optional<QDateTime> when);
