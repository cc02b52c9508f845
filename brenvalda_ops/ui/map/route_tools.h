#pragma once

// Where the map planning starts from: the load dialog with its six tabs (flights board,
// planned flights, preset flights, sectors, trips, saved routes), the saved-routes page, and
// the two bottom-sheet pickers of a LID and of a stored route. All of them only answer; the
// map stores what the answer asks for.

#include "duty/flight_ops.h"
#include "duty/preset_route.h"
#include "duty/tasking.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class PageScaffold;
class Repo;
class RepoBuilder;

// At most one field set; none set means "start a new route".
struct FlightLoad {
    std::optional<PresetRoute> route;
    std::optional<FlightOpsEntry> entry;
    std::optional<Tasking> tasking;
};

enum class RouteFamily { preset, sector, trip, saved };

namespace RouteTools {
RouteFamily familyOf(const PresetRoute& route);
// The routes of one family in the usual name order.
QList<PresetRoute> family(const RecordLookup& lookup, RouteFamily family);
// "09:30 · 501 Trento → Verona" or the label alone.
QString presetSubtitle(const PresetRoute& route);
// "2 sectors  ·  Trento → Verona → Trento".
QString tripSubtitle(const PresetRoute& trip);
// "I-BREN  ·  Base → Hospital".
QString plannedTitle(const RecordLookup& lookup, const Tasking& tasking);
// "14:30 05/03" or "any time 05/03".
QString plannedWhen(const Tasking& tasking);
// The tab that opens first for an initial text; 0 (Flights) for anything unknown.
int initialTab(const QString& initial);
} // namespace RouteTools

// The load dialog; none when closed without a choice.
QCoro::Task<std::optional<FlightLoad>> showLoadFlightsWindow(QWidget* context, Repo& repo, QSet<QString> airborne = {},
                                                            QString initial = QStringLiteral("flights"));

// Every stored route, to show one on the map or (for those who may task) edit or delete it.
class PresetRoutesScreen : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(const PresetRoute&)>;
    PresetRoutesScreen(Repo& repo, Action onShow, Action onEdit, QWidget* parent = nullptr);
    PageScaffold* scaffold() const { return scaffold_; }

private:
    QWidget* build();

    Repo& repo_;
    Action onShow_;
    Action onEdit_;
    PageScaffold* scaffold_ = nullptr;
    RepoBuilder* builder_;
};

// The LID of a leg: "" for the base's next number; none when dismissed.
QCoro::Task<std::optional<QString>> pickLid(QWidget* context, Repo& repo, QString current, QString legName);
// One stored route of any family; none when dismissed.
QCoro::Task<std::optional<PresetRoute>> pickPresetRoute(QWidget* context, Repo& repo);

namespace PickLidText {
struct Row {
    QString lid;
    QString title;
    QString subtitle;
};
QList<Row> presetRows(const RecordLookup& lookup);
} // namespace PickLidText
