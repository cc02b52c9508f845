#pragma once

// The company's flight report: key figures, flight-time timeline, mission mix, rankings of
// bases, helicopters and activities, the crew, take-offs by hour, destinations and fuel, for
// a period and optional base, activity and helicopter filters. Only for people managers.

#include "operations/flight_stats.h"
#include "ui/flight/stats_charts.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLayout;
class QScrollArea;
class QVBoxLayout;
struct DisplayTheme;
class Repo;

namespace StatsLayout {
int padding(int pageWidth);
int contentWidth(int pageWidth);
int columns(int contentWidth);
} // namespace StatsLayout

class StatsScreen : public QWidget {
    Q_OBJECT
public:
    // today: the local date the presets count from (the current date when not given).
    explicit StatsScreen(Repo& repo, std::function<QDate()> today = {}, QWidget* parent = nullptr);

    static inline const QString accessText = QStringLiteral("Statistics are for the company (Office, Management, Creator).");

    const StatsPeriod& period() const { return period_; }
    void setPeriod(const StatsPeriod& period);
    const StatsFilter& filter() const { return filter_; }
    void setFilter(const StatsFilter& filter);
    std::optional<int> selectedStep() const { return selectedStep_; }
    // The colour of each kind in ranked order; HEMS in primary, LINE in the warning colour.
    static StatsKindColours kindColours(const FlightStats& stats, const QColor& primary, const QColor& warn, const QColor& good);

    // How the custom range is asked for; by default a dialog with two dates. Returns the chosen
    // range, or none when dismissed.
    std::function<std::optional<std::pair<QDate, QDate>>(QWidget*, const StatsPeriod&)> pickRange;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct StatsGrid;
    void rebuild();
    void showStatsAccess(QWidget* page);
    QWidget* statsTimelineBody(const FlightStats& stats, const StatsKindColours& kinds);
    QWidget* statsHoursBody(const FlightStats& stats, const DisplayTheme& theme);
    QList<QWidget*> statsPanels(const FlightStats& stats, const StatsKindColours& kinds, const StatsGrid& grid, QWidget* timeline,
                                QWidget* hours);
    void addStatsPanelRows(QVBoxLayout* column, const QList<QWidget*>& panels, const StatsGrid& grid);
    QWidget* header(const StatsPeriod& current);
    QLayout* headerTitleRow(const StatsPeriod& current, const DisplayTheme& theme);
    QLayout* headerPeriods(const StatsPeriod& current);
    QLayout* headerFilters();
    QWidget* filterChip(const QString& name, const QString& icon, const QString& catchAll, const QList<std::pair<QString, QString>>& options,
                        const std::optional<QString>& value, std::function<void(std::optional<QString>)> onChange);

    Repo& repo_;
    std::function<QDate()> today_;
    StatsPeriod period_;
    StatsFilter filter_;
    bool showAllCrew_ = false;
    std::optional<int> selectedStep_;
    QScrollArea* scroll_;
    QTimer rebuildSoon_;
    int builtWidth_ = -1;
};
