/*
 * Builds a page that lists the duties of a day, each with a button that shows it in the Duty tab
 * and one that deletes it. The page itself holds only the picked day: build() reads everything
 * else from the store and makes the whole content anew whenever the RepoBuilder calls it. Picking
 * a day therefore means storing it and asking for a rebuild. The button handlers outlive the build
 * that made them, so they keep a duty's id and a guarded page pointer and look the duty up again
 * when pressed.
 */
#include "ui/today/manage_duties.h"

#include "duty/duty_rules.h"
#include "duty/generic_mission.h"
#include "model/lookups.h"
#include "model/settings.h"
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "ui/theme/display_theme.h"
#include "ui/today/today_choice.h"
#include "ui/widgets/row_parts.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString manageDutiesCurrentDay(const RecordLookup& lookup, const QDateTime& now)
{
    return GlobalSettings::dutyDate(lookup, now);
}

// A generic mission goes by its own label, other duties by their activity's display name. When the
// activity record is not in the store the bare id is returned, so the row still says something.
QString manageDutiesName(const RecordLookup& lookup, const Duty& duty)
{
    if (const std::optional<GenericMission> kind = genericMissionOf(duty)) return label(*kind);
    if (const std::optional<Activity> a = Lookups::activity(lookup, duty.activityId())) return a->displayName();
    return duty.activityId();
}

// The arguments are taken by value because the coroutine goes on after the click handler has
// returned. Only repo is a reference, so the store must outlive the open dialog.
QCoro::Task<> manageDutiesDelete(QPointer<QWidget> page, Repo& repo, QString dutyId, QString title, DutyActions::Clock clock)
{
    const bool yes = co_await confirm(page, title,
                                      QStringLiteral("For a duty started by mistake. The crew, the planned flights and the empty forms of this duty are removed; nothing was flown on it. The roster is not changed and the duty is not started again by itself."),
                                      QStringLiteral("Delete duty"));
    // The page can be closed while the dialog waits, which leaves the guarded pointer null;
    // nothing is deleted then, even after a yes.
    if (!yes || !page) co_return;
    // The store may have changed during the wait, so the duty is read afresh by its id. If it has
    // gone meanwhile there is nothing to delete, and no message appears.
    const std::optional<Duty> duty = Lookups::duty(repo, dutyId);
    if (!duty) co_return;
    DutyActions(repo, clock).deleteDuty(*duty);
    showMessage(page, QStringLiteral("Duty deleted."));
}

// Any day from 2024 to a good year ahead.
QCoro::Task<> manageDutiesPickDay(QPointer<ManageDutiesPage> page, QDate shown, QDate today)
{
    // With today at 2025-03-01 the last day offered is 2026-04-05. The range binds the calendar
    // only: the arrows in build() step one day at a time without it.
    const AskDayOptions options{.initial = shown, .first = QDate(2024, 1, 1), .last = today.addDays(400),
                                .key = QStringLiteral("manage-duties-calendar")};
    const std::optional<QDate> day = co_await askDay(page, QStringLiteral("Pick a day"), options);
    // Without a chosen day the page stays on the day it shows; the page is tested too, as it may
    // have closed during the wait.
    if (day && page) page->setDay(isoDate(*day));
}

} // namespace

bool ManageDuties::managesAnyDuty(const Person& person)
{
    return DutyRules::canPlanAll(person);
}

QSet<QString> ManageDuties::crewManagedDates(const RecordLookup& lookup, const QDateTime& now)
{
    // Both dates are needed because a duty can run past midnight: if the duty date is still 1 May
    // at 01:00 on 2 May, the set holds both days. When they are equal it holds one.
    return {todayIso(now), manageDutiesCurrentDay(lookup, now)};
}

QString ManageDuties::stateText(const Duty& duty)
{
    // Closed is tested first, so a duty that is both finished and closed reads "Closed".
    if (duty.isClosed()) return QStringLiteral("Closed");
    if (duty.isFinished()) return duty.finishedBy().isEmpty() ? QStringLiteral("Finished") : "Finished by " + duty.finishedBy();
    return QStringLiteral("Open");
}

// flownLegs is handed in, not counted here, because build() needs the same number to decide about
// the delete button. It is only printed beside at least one flight: with none the part reads "no
// flights" whatever the number.
QString ManageDuties::detailLine(const RecordLookup& lookup, const Duty& duty, int flownLegs)
{
    QStringList parts{formDate(duty.date()), stateText(duty)};
    if (duty.record().has("autoStartedAt")) parts.append(QStringLiteral("started by itself"));
    const qsizetype flights = Lookups::flightsOf(lookup, duty.id()).size();
    if (flights >= 1) {
        QString f = counted(flights, QStringLiteral("flight"));
        if (flownLegs >= 1) f += ", " + counted(flownLegs, QStringLiteral("leg")) + " flown";
        parts.append(f);
    } else {
        parts.append(QStringLiteral("no flights"));
    }
    return parts.join(QStringLiteral(" · "));
}

QString ManageDuties::crewLine(const RecordLookup& lookup, const Duty& duty)
{
    QStringList names;
    QList<CrewSlot> slots;
    for (const CrewSeat& seat : duty.crew()) slots.append(seat.slot);
    slots.append(duty.others());
    for (const CrewSlot& slot : slots) {
        QString name;
        // A user id wins over a typed name. An id without a person record gives "?", so the seat
        // still shows as taken, while a slot with neither id nor name is left out. An unknown id,
        // an empty slot and a typed " Guest " give "?, Guest".
        if (slot.userId && !slot.userId->isEmpty()) {
            const std::optional<Person> p = Lookups::person(lookup, *slot.userId);
            name = p ? p->lastName() : QStringLiteral("?");
        } else {
            name = slot.name.value_or(QString()).trimmed();
        }
        if (!name.isEmpty()) names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

// Writes the choices that together select a duty: kind, day, activity, and extra or shift. Each
// must match the duty, or the tab would land on another one.
void ManageDuties::show(UiPrefs& prefs, const Repo& repo, const Duty& duty, const QDateTime& now)
{
    const std::optional<GenericMission> kind = genericMissionOf(duty);
    // Emptied for a duty that is no generic mission, so that a kind chosen earlier does not stay
    // in force.
    prefs.missionKind = kind ? std::optional(name(*kind)) : std::nullopt;
    // A date that cannot be parsed leaves this empty, and then no day is preselected.
    const std::optional<QDate> day = tryParseIsoDay(duty.date());
    prefs.preselectedDate = day;
    // No day by hand only where the tab lands on the duty's day by itself: the current duty's
    // date, else the calendar's. The current duty date differs before the day starts, and during
    // last night's duty after it has, and would show another day than the duty's.
    prefs.setMissionDate(duty.date() == TodayRules::autoDate(repo, now) ? std::nullopt : day);
    prefs.setActivity(duty.activityId());
    // Only one of the two is set here: a duty with an extra id is found by that, the others by
    // their shift.
    if (const std::optional<QString> extra = duty.extraId()) prefs.setMissionExtra(*extra);
    else prefs.setMissionShift(duty.shift());
}

// The handler keeps plain pointers to the store and the preferences, so both must outlive the
// button. The page is made anew at each press and so starts without a picked day.
QPushButton* manageDutiesButton(Repo& repo, UiPrefs* prefs, DutyActions::Clock clock)
{
    QPushButton* b = TodayParts::button(QStringLiteral("manage-duties"), QStringLiteral("tune"), QStringLiteral("Manage duties"), {});
    b->setFlat(true);
    Repo* store = &repo;
    QObject::connect(b, &QPushButton::clicked, b, [b, store, prefs, clock] {
        pushPage(b, new PageScaffold(QStringLiteral("Manage duties"), new ManageDutiesPage(*store, prefs, clock)));
    });
    return b;
}

ManageDutiesPage::ManageDutiesPage(Repo& repo, UiPrefs* prefs, DutyActions::Clock clock, QWidget* parent)
    : QWidget(parent), repo_(repo), prefs_(prefs), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("manage-duties-page"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Made last, so that the members build() reads are set whenever the builder first calls it.
    // Adding it to the layout makes the page its parent.
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    l->addWidget(builder_);
}

// Without a clock the time comes from the store's wall clock, in UTC; callers that need a calendar
// day convert it with toLocal().
QDateTime ManageDutiesPage::now() const { return clock_ ? clock_() : QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC); }

// Until a day is picked this follows the current duty day, so a page left open moves on with it at
// its next rebuild.
QString ManageDutiesPage::day() const { return picked_.value_or(manageDutiesCurrentDay(repo_, now())); }

// The text is stored unchecked, as build() copes with one that is no date. It has no effect on the
// list of a viewer who is not a manager, whose dates come from crewManagedDates().
void ManageDutiesPage::setDay(const QString& isoDay)
{
    picked_ = isoDay;
    builder_->rebuild();
}

QWidget* ManageDutiesPage::build()
{
    // Read once, so that the dates and the handlers made in this build share one moment.
    const QDateTime t = now();
    const std::optional<Person> viewer = repo_.signedInPerson();
    // With nobody signed in the viewer counts as crew: the crew's dates are listed, and every
    // delete button is disabled below.
    const bool manager = viewer && ManageDuties::managesAnyDuty(*viewer);
    const QString shownDay = day();
    const QSet<QString> dates = manager ? QSet<QString>{shownDay} : ManageDuties::crewManagedDates(repo_, t);
    auto* page = new PageBody(900);
    if (manager) {
        const std::optional<QDate> parsed = tryParseIsoDay(shownDay);
        // A day that cannot be parsed makes the arrows and the calendar start from today's local
        // date.
        const QDate d = parsed ? *parsed : toLocal(t).date();
        QPointer<ManageDutiesPage> self(this);
        QPushButton* prev = TodayParts::button(QStringLiteral("manage-duties-prev"), QStringLiteral("chevron_left"), QStringLiteral("Day before"),
                                               [self, d] { if (self) self->setDay(isoDate(d.addDays(-1))); });
        QPushButton* date = TodayParts::button(QStringLiteral("manage-duties-date"), QStringLiteral("calendar_today"), formDate(shownDay),
                                               [self, d, t] { manageDutiesPickDay(self, d, toLocal(t).date()); });
        date->setFlat(true);
        QFont bold = date->font();
        bold.setBold(true);
        date->setFont(bold);
        QPushButton* next = TodayParts::button(QStringLiteral("manage-duties-next"), QStringLiteral("chevron_right"), QStringLiteral("Day after"),
                                               [self, d] { if (self) self->setDay(isoDate(d.addDays(1))); });
        page->addWidget(TodayParts::row({prev, date, next}, true));
    } else {
        page->addWidget(TodayParts::text(QStringLiteral("The duties of today. The office manages the other days."), true));
    }
    int rows = 0;
    const DutyActions actions(repo_, clock_);
    for (const Duty& duty : Lookups::duties(repo_)) {
        // The dates are compared as text, so the set must hold them in the same ISO form as the
        // duty records.
        if (!dates.contains(duty.date())) continue;
        ++rows;
        const int flown = actions.flownLegs(duty);
        const QString name = manageDutiesName(repo_, duty);
        QString first = name + " · " + duty.label();
        // Tells duties with the same name and label apart: the second reads "(2)", the first has
        // no number.
        if (duty.seq() >= 2) first += " (" + QString::number(duty.seq()) + ")";
        Repo& repo = repo_;
        UiPrefs* prefs = prefs_;
        const QString dutyId = duty.id();
        QPointer<ManageDutiesPage> self(this);
        QPushButton* open = TodayParts::button("manage-duty-open-" + dutyId, QStringLiteral("open_in_new"), QStringLiteral("Show in the Duty tab"),
                                               [self, &repo, prefs, dutyId, t] {
                                                   const std::optional<Duty> d = Lookups::duty(repo, dutyId);
                                                   // Without preferences there is no tab to point, so
                                                   // the press does nothing and the page stays open.
                                                   if (!self || !d || !prefs) return;
                                                   ManageDuties::show(*prefs, repo, *d, t);
                                                   popPage(self);
                                               });
        const QString title = "Delete " + name + " · " + duty.label() + " of " + formDate(duty.date()) + "?";
        const DutyActions::Clock clock = clock_;
        QPushButton* remove = TodayParts::button("manage-duty-delete-" + dutyId, QStringLiteral("delete"), QString(),
                                                 [self, &repo, dutyId, title, clock] { manageDutiesDelete(QPointer<QWidget>(self.data()), repo, dutyId, title, clock); });
        remove->setIcon(materialIcon(QStringLiteral("delete"), kAlertRed));
        // The server takes the deletion only from those who may change the duty.
        const bool mayChange = viewer && DutyRules::canChange(*viewer, duty, repo_);
        // One flown leg is enough to block the deletion, even for those who may change the duty.
        // The tooltip tests in the same order, so with both reasons present it names the flights.
        remove->setEnabled(flown == 0 && mayChange);
        remove->setToolTip(flown > 0    ? QStringLiteral("Flights were flown on this duty: it stays for the logbooks.")
                           : mayChange ? QStringLiteral("Delete this duty")
                                       : QStringLiteral("Only its crew, base and people managers and the operation centre of its region may delete this duty."));
        const QString crew = ManageDuties::crewLine(repo_, duty);
        QString second = ManageDuties::detailLine(repo_, duty, flown);
        if (!crew.isEmpty()) second += "\n" + crew;
        QWidget* row = TodayParts::listRow("manage-duty-" + dutyId, QStringLiteral("circle"), first, second, {open, remove});
        // The dot tells the state at a glance: green while open, blue-grey once finished or closed.
        if (auto* dot = row->findChild<IconLabel*>()) {
            const DisplayTheme& theme = displayThemeOf(this);
            dot->setObjectName(QStringLiteral("duty-state-dot"));
            dot->setColour(duty.isClosed() || duty.isFinished() ? theme.scheme.outline : theme.look.ok);
        }
        page->addWidget(row);
    }
    if (rows == 0) page->addWidget(new EmptyHint(QStringLiteral("calendar_month"), QStringLiteral("No duty on this day.")));
    page->columnLayout()->addStretch();
    return page;
}
