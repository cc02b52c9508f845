#pragma once

// The duties of a day with their state, crew and flights: one can be shown in the Duty tab,
// and one on which nothing was flown can be deleted. Crew members see today and the current
// duty day; office and base managers pick any day.

#include "model/duty.h"
#include "model/person.h"
#include "operations/duty_actions.h"

#include <QSet>
#include <QWidget>

#include <optional>

class QPushButton;
class Repo;
class RepoBuilder;
class UiPrefs;

namespace ManageDuties {

// Those who may plan every duty (DutyRules::canPlanAll): who manages bases or people.
bool managesAnyDuty(const Person& person);
// Today's calendar date and the current duty date.
QSet<QString> crewManagedDates(const RecordLookup& lookup, const QDateTime& now);
// "Open", "Finished by …", "Closed".
QString stateText(const Duty& duty);
// The second line: date, state, "started by itself", flights and flown legs.
QString detailLine(const RecordLookup& lookup, const Duty& duty, int flownLegs);
// The crew names in role order, then the additional crew.
QString crewLine(const RecordLookup& lookup, const Duty& duty);
// Points the Duty tab at the duty.
void show(UiPrefs& prefs, const Repo& repo, const Duty& duty, const QDateTime& now);

} // namespace ManageDuties

// "Manage duties": opens the page.
QPushButton* manageDutiesButton(Repo& repo, UiPrefs* prefs, DutyActions::Clock clock);

class ManageDutiesPage : public QWidget {
    Q_OBJECT
public:
    ManageDutiesPage(Repo& repo, UiPrefs* prefs, DutyActions::Clock clock, QWidget* parent = nullptr);
    QString day() const;
    void setDay(const QString& isoDay);
    RepoBuilder* builder() const { return builder_; }

private:
    QWidget* build();
    QDateTime now() const;

    Repo& repo_;
    UiPrefs* prefs_;
    DutyActions::Clock clock_;
    std::optional<QString> picked_;
    RepoBuilder* builder_ = nullptr;
};
