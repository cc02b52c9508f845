#pragma once

// Flights planned for later on the operational map: their lines and numbered points in lilac,
// the list of the flights still waiting, the card of the selected one, and the map buttons of
// the Flight tab's planned flights opening the map on them.

#include "ui/widgets/map_layers.h"

#include <QDateTime>
#include <QFrame>
#include <QSet>

#include <functional>
#include <optional>

class Repo;
class RecordLookup;
class Tasking;

namespace PlannedMap {

inline constexpr QRgb lilac = 0xFFB39DFF;
inline constexpr QRgb sentGreen = 0xFF3BE07A;

// Where the flight starts (the helicopter's planned start unless it is unknown), then its points.
QList<GeoPoint> plannedLine(const RecordLookup& lookup, const Tasking& tasking);
// "14:30 05/03", or "any time 05/03", in local time.
QString plannedWhen(const Tasking& tasking);
// The earliest waiting flight of each helicopter that is not flying a tasking now.
QSet<QString> nextPlannedIds(const RecordLookup& lookup, const QDateTime& now);
// Some active tasking has a weather brief that says no-go or marginal (the planning button's
// dot).
bool weatherWarning(const RecordLookup& lookup);

using MenuCallback = std::function<void(const Tasking& tasking, QPoint globalPosition)>;

struct LayerInputs {
    QDateTime now;
    // The tasking loaded into the plan, drawn by the plan instead.
    std::optional<QString> editingId{};
    MenuCallback onMenu{};
    // Only these flights; all waiting flights when none.
    std::optional<QSet<QString>> keep{};
    std::optional<QString> selected{};
};

// [line layer, marker layer]; empty when no flight is left to draw.
QList<MapLayer> plannedLayers(const RecordLookup& lookup, const LayerInputs& inputs);

// The map page of one planned flight, for the Flight tab's map buttons.
void installFlightTabHook(Repo& repo);

} // namespace PlannedMap

class PlannedList : public QFrame {
    Q_OBJECT
public:
    struct Options {
        // The planning toggle; none shows no toggle.
        std::function<void()> toggle{};
        bool freePlanning = false;
        std::optional<QString> selected{};
        std::function<void(const Tasking&)> onSelect{};
        QDateTime now{};
    };
    PlannedList(const Repo& repo, Options options, QWidget* parent = nullptr);
};

class PlannedCard : public QFrame {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onEdit{};
        std::function<void()> onClose{};
        bool mayTask = false;
    };
    PlannedCard(Repo& repo, const Tasking& tasking, Options options, QWidget* parent = nullptr);
};
