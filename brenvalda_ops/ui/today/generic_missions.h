#pragma once

// Duties that belong to no base and no roster (free, training, ferry and maintenance flights):
// the Duty tab's panel of one kind and day, starting a new one, and the page of one mission
// with the cards needed to fly it, nothing filled in from a base, an activity or the roster.

#include "duty/generic_mission.h"
#include "ui/today/today_context.h"

#include <QWidget>

class QPushButton;
class Repo;
class RepoBuilder;

namespace GenericMissions {

// "Start Free Flight Mission"; else "Start " + the label in lower case + " mission".
QString startLabel(GenericMission kind);
// The kind's label (or "Mission"), the helicopter's registration and the commander's last
// name, those that are known, joined by " · ".
QString title(const RecordLookup& lookup, const Duty& duty);
// Writes a new mission of the kind on the day and opens its page; refuses when the kind's
// reserved activity is not set up. The new duty's id, or nullopt.
std::optional<QString> start(QWidget* page, const TodayContext& ctx, GenericMission kind, const QString& isoDay);
// Pushes the mission's page.
void open(QWidget* from, const TodayContext& ctx, const QString& dutyId);

} // namespace GenericMissions

QWidget* genericMissionPanel(const TodayContext& ctx, GenericMission kind, const QString& isoDay);

class GenericMissionScreen : public QWidget {
    Q_OBJECT
public:
    GenericMissionScreen(const TodayContext& ctx, const QString& dutyId, QWidget* parent = nullptr);
    RepoBuilder* builder() const { return builder_; }

private:
    QWidget* build();
    TodayContext ctx_;
    QString dutyId_;
    RepoBuilder* builder_ = nullptr;
};
