#pragma once

// The line roster: a month of days with their line trips, where planners paint day plans over
// ranges of days, clear ranges, edit one day's trips and keep the day plans.

#include "line/line_plan.h"
#include "line/planned_links.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QVBoxLayout;
class Repo;
class RepoBuilder;

class LineRoster : public QWidget {
    Q_OBJECT
public:
    explicit LineRoster(Repo& repo, QWidget* parent = nullptr);

    // The weekday choices of the paint panel: key, label, ISO weekdays (none for every day).
    struct DayChoice {
        QString key;
        QString label;
        QSet<int> weekdays;
    };
    static const QList<DayChoice>& dayChoices();

    QDate month() const { return month_; }
    bool prevLocked() const;
    void setRange(const QDate& from, const QDate& to);
    void setPlanId(const std::optional<QString>& id);
    void setDays(const QString& key);
    // The trips shown on a day: the day's line flights with a route, the office-cancelled ones
    // kept with their cancellation.
    static QList<std::pair<LineTrip, std::optional<LineCancellation>>> shownOn(const Repo& repo, const QString& date,
                                                                                 const QMap<QString, LineCancellation>& cancellations);
    static QList<LineTrip> tripsOn(const Repo& repo, const QString& date);
    // "dd/mm/yyyy".
    static QString fmt(const QDate& date);

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* build();
    QWidget* header(bool planner);
    QWidget* paintPanel(const QList<LineDayPlan>& plans, const std::optional<LineDayPlan>& chosen);
    QWidget* grid();
    bool planner() const;
    QDate today() const;
    void apply(bool clear);
    void write(const QList<RecordWrite>& writes);
    QCoro::Task<> editDay(QString date);
    QCoro::Task<> editPlans(std::optional<LineDayPlan> plan);
    QCoro::Task<> deletePlan(LineDayPlan plan);
    void pickDate(bool isFrom);

    Repo& repo_;
    QDate month_;
    bool unlocked_ = false;
    std::optional<QString> planId_;
    std::optional<QDate> from_;
    std::optional<QDate> to_;
    QString days_ = QStringLiteral("all");
    bool painting_ = false;
    QVBoxLayout* layout_;
    RepoBuilder* builder_ = nullptr;
};
