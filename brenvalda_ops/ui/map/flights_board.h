#pragma once

// The fleet's flights around now as one board (the first tab of the planning's load dialog):
// the counts at a glance, four filters, and one row per flight with its time, helicopter,
// route, crew and weather verdict; those who may task can cancel a flight from it.

#include "duty/flight_ops.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

struct DisplayTheme;
class QVBoxLayout;
class RecordLookup;
class Repo;

enum class FlightsFilter { all, now, planned, closed };
inline constexpr std::array allFlightsFilters{FlightsFilter::all, FlightsFilter::now, FlightsFilter::planned,
                                              FlightsFilter::closed};
QString label(FlightsFilter filter);
QString key(FlightsFilter filter);

namespace FlightsBoardText {

bool shows(FlightsFilter filter, FlightStage stage);
// Open flights whose weather brief says no-go or marginal.
int weatherWarnings(const QList<FlightOpsEntry>& entries);
// "1 flying · 0 tasked · 2 on duty · 0 planned" and the warnings when there are any.
QString countsLine(const QList<FlightOpsEntry>& entries);
// Last names (else full names) of the crew ids that name people; "Crew not known yet" when none.
QString crewLine(const RecordLookup& lookup, const QStringList& crew);
// The stage's ARGB colour.
QColor stageColour(FlightStage stage);

} // namespace FlightsBoardText

class FlightsBoard : public QWidget {
    Q_OBJECT
public:
    using Open = std::function<void(const FlightOpsEntry&)>;
    FlightsBoard(Repo& repo, QSet<QString> airborne, Open onOpen, QWidget* parent = nullptr,
                 std::function<QDateTime()> now = {});

    FlightsFilter filter() const { return filter_; }
    void setFilter(FlightsFilter filter);
    void rebuild();

private:
    // A flight's row: the stage and times, the main column (registration and weather, route,
    // crew, why it was cancelled) and the cancel button.
    QWidget* row(const FlightOpsEntry& entry, bool mayTask, const QDateTime& now);
    QWidget* rowTimes(const FlightOpsEntry& entry, const QColor& colour, const DisplayTheme& theme, const QDateTime& now,
                      QWidget* row);
    QWidget* rowMain(const FlightOpsEntry& entry, bool mayCancel, const DisplayTheme& theme, QWidget* row);
    void addCancelReason(const Tasking& tasking, QVBoxLayout* mv, QWidget* main);

    Repo& repo_;
    QSet<QString> airborne_;
    Open onOpen_;
    std::function<QDateTime()> now_;
    FlightsFilter filter_ = FlightsFilter::all;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};
