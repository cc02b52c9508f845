/*
 * Turns the chosen day and the stored records into the rows and cards that lead a duty from
 * choosing and starting it to finishing, closing and reopening it. Each builder draws what
 * TodayChoice and the repo hold at the time of the call and keeps no state of its own. Choices go
 * out through the TodayActions callbacks, while starts and reopenings go through these or through
 * DutyActions. Click handlers hold the Repo by reference, so it must outlive the widgets. Some
 * builders return nullptr when they have nothing to show, so a caller has to test for it.
 */
#include "ui/today/duty_views.h"

#include "model/base.h"
#include "model/ids.h"
#include "ui/base/extra_duties.h"

#include "duty/duty_start.h"
#include "model/day_status.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/today/roster_tick.h"
#include "ui/widgets/activity_icon.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The extra-duty dialog of the base screens; a confirmed answer becomes the day's extra roster,
// chosen at once.
QCoro::Task<> dutyViewsAddExtra(QPointer<QWidget> from, Repo& repo, Activity activity, QString day,
                                std::function<void(const QString&)> choose)
{
    // The coroutine is suspended here until the dialog is answered. Activity, day and callback are
    // parameters by value so that they live on in its frame; the repo is a reference and must
    // still exist afterwards.
    const std::optional<ExtraDutyAnswer> answer = co_await ExtraDutiesCard::ask(from);
    // Nothing is written when the dialog was cancelled, or when the widget it was opened from was
    // destroyed meanwhile, which the QPointer shows as null.
    if (!answer || !from) co_return;
    // The new id as the last part keeps several extra duties of one activity and day apart.
    const QString id = Ids::extraRoster(activity.id(), day, newId());
    repo.patch(Roster::recordType, id, Roster::extraFields(activity, day, answer->name, answer->start, answer->end, answer->lid));
    // Comes after the patch, so the record already exists when the chosen id is looked up.
    if (choose) choose(id);
}

QFrame* dutyViewsCard(const QString& key)
{
    auto* card = new QFrame;
    card->setObjectName(key);
    card->setFrameShape(QFrame::StyledPanel);
    // Callers cast card->layout() to QVBoxLayout without a check, so another kind of layout here
    // would break them.
    new QVBoxLayout(card);
    return card;
}

// Gives "By X · date time" in local time, or only the date and time when by is empty. A stamp that
// does not read gives an empty string, and the callers then leave the whole line out.
QString dutyViewsWhen(const QString& stamp, const QString& by)
{
    const auto at = tryParseIsoDate(stamp);
    if (!at || !QDateTime::fromString(stamp, Qt::ISODateWithMs).isValid()) return {};
    const QDateTime local = toLocal(QDateTime::fromString(stamp, Qt::ISODateWithMs));
    return (by.isEmpty() ? QString() : "By " + by + " · ") + formDate(isoDate(local.date())) + u' ' + hhmm(local);
}

// Extra is tested first, so the shift of an extra duty has no effect on its icon.
QString dutyViewsShiftIcon(bool extra, Shift shift)
{
    return extra ? QStringLiteral("more_time") : shift == Shift::night ? QStringLiteral("dark_mode") : QStringLiteral("light_mode");
}

// Folds two cases into one: no roster entry at all, and an entry that carries no roster, both give
// nullopt.
std::optional<Roster> rosteredShift(const TodayChoice& c)
{
    return c.rostered ? c.rostered->roster : std::nullopt;
}

} // namespace

namespace DutyViews {

QWidget* dateRow(const TodayChoice& c, const QDateTime& now, const TodayActions& a)
{
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto* day = TodayParts::button(QStringLiteral("shown-day"), QStringLiteral("calendar_today"), formDate(c.shownDay), a.pickDate);
    QPushButton* back = nullptr;
    // Compared with the duty day, which before the day's start hour is still yesterday's, not with
    // the calendar date. On the duty day itself back stays null and goes into the row as it is.
    if (c.shownDay != currentDutyDate({.now = toLocal(now)}))
        back = TodayParts::button(QStringLiteral("back-to-today"), QStringLiteral("restore"), QStringLiteral("Back to today"), a.backToToday);
    l->addWidget(TodayParts::row({day, back}, true));
    l->addWidget(TodayParts::row(
        {TodayParts::button(QStringLiteral("current-duty"), QStringLiteral("my_location"), QStringLiteral("Current duty"), a.currentDuty)}, true));
    return box;
}

QWidget* dayStateNotice(const TodayContext& ctx, const TodayChoice& c)
{
    // No card without a person, without a status for the shown day, or for a state other than off
    // and standby.
    if (!c.person) return nullptr;
    const auto status = DayStatusLookups::dayStatus(*ctx.repo, c.shownDay);
    const auto state = status ? status->of(c.person->id()) : std::nullopt;
    if (!state || (*state != DayState::off && *state != DayState::standby)) return nullptr;
    const QString dayText = c.shownDay == currentDutyDate({.now = ctx.now()}) ? QStringLiteral("today") : "on " + formDate(c.shownDay);
    const bool off = *state == DayState::off;
    auto* card = dutyViewsCard(QStringLiteral("day-state-notice"));
    const QColor colour = off ? ScreenColours::now().green : ScreenColours::now().orange;
    // The tint comes from the theme handed in, and the lambda captures only off, by value, so it
    // refers to nothing in this function's frame. Alpha 31 of 255 is about 12 percent. The
    // selector repeats the card's object name, so the two must change together.
    styleFromLook(card, [off](const DisplayTheme& theme) {
        QColor tint = off ? ScreenColours::of(theme).green : ScreenColours::of(theme).orange;
        tint.setAlpha(31);
        return QStringLiteral("QFrame#day-state-notice { background: %1; }").arg(cssColour(tint));
    });
    auto* tile = TodayParts::listRow(QStringLiteral("day-state"), {},
                                     "Your mission " + dayText + (off ? QStringLiteral(": be off") : QStringLiteral(": be on standby")),
                                     QStringLiteral("You can still start a duty or a free flight mission below if needed."));
    // Puts the icon before the texts. This relies on listRow giving its tile a horizontal layout,
    // as the cast is unchecked.
    static_cast<QHBoxLayout*>(tile->layout())->insertWidget(0, new IconLabel(off ? QStringLiteral("beach_access") : QStringLiteral("phone"), 22, colour));
    card->layout()->addWidget(tile);
    return card;
}

QWidget* selectors(const TodayContext& ctx, const TodayChoice& c, const TodayActions& a)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("duty-selectors"));
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one at the end share the spare width, which keeps the controls in the
    // middle.
    l->addStretch();
    const std::optional<Roster> rostered = rosteredShift(c);

    auto* activity = new QToolButton;
    activity->setObjectName(QStringLiteral("mission-activity"));
    activity->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    activity->setPopupMode(QToolButton::InstantPopup);
    activity->setText(c.activity->displayName());
    // The roster tick replaces the activity's own icon only when the roster is for the activity
    // now chosen.
    const bool activityRostered = rostered && rostered->activityId() == c.activity->id();
    activity->setIcon(activityRostered ? rosterTickIcon() : materialIcon(activityIcon(*c.activity)));
    if (activityRostered) activity->setToolTip(QStringLiteral("On your roster"));
    auto* menu = new QMenu(activity);
    for (const Activity& each : Lookups::activities(*ctx.repo)) {
        // The tick goes before the check mark: an activity that is both rostered and chosen shows
        // the tick, one that is only chosen the check, and the rest their own icon.
        const bool mine = rostered && rostered->activityId() == each.id();
        QAction* act = menu->addAction(mine ? rosterTickIcon()
                                            : materialIcon(each.id() == c.activity->id() ? QStringLiteral("check") : activityIcon(each)),
                                       each.displayName());
        act->setObjectName("activity-" + each.id());
        // Copied because each ends with this turn of the loop, while the action can be triggered
        // much later.
        const QString id = each.id();
        QObject::connect(act, &QAction::triggered, activity, [choose = a.chooseActivity, id] { choose(id); });
    }
    activity->setMenu(menu);
    l->addWidget(activity);

    // With a single shift and no extra duty there is nothing to choose, so no buttons appear. One
    // shift plus one extra shows both.
    if (c.shifts.size() > 1 || !c.extras.isEmpty()) {
        for (Shift s : c.shifts) {
            // An extra roster is ruled out before the shifts are compared, so it ticks its own
            // button further down and not day or night as well.
            const bool mine = rostered && !rostered->isExtra() && rostered->activityId() == c.activity->id() && rostered->shift() == s;
            auto* b = TodayParts::button("shift-" + key(s), mine ? QStringLiteral("check_circle") : dutyViewsShiftIcon(false, s), label(s),
                                         [choose = a.chooseShift, s] { choose(s); });
            if (mine) {
                b->setIcon(rosterTickIcon());
                b->setToolTip(QStringLiteral("On your roster"));
            }
            b->setCheckable(true);
            // A selected extra leaves every shift button unchecked, although c.shift still holds a
            // value; otherwise two choices would look active at once.
            b->setChecked(!c.selectedExtra && c.shift == s);
            l->addWidget(b);
        }
        for (const Roster& extra : c.extras) {
            // The roster id is enough here, as each extra is a roster record of its own; activity
            // and shift need no comparison.
            const bool mine = rostered && rostered->id() == extra.id();
            const QString id = extra.id();
            auto* b = TodayParts::button("extra-" + id, mine ? QStringLiteral("check_circle") : QStringLiteral("more_time"), extra.shiftLabel(),
                                         [choose = a.chooseExtra, id] { choose(id); });
            if (mine) {
                b->setIcon(rosterTickIcon());
                b->setToolTip(QStringLiteral("On your roster"));
            }
            b->setCheckable(true);
            b->setChecked(c.selectedExtra && c.selectedExtra->id() == id);
            l->addWidget(b);
        }
    }
    if (BaseRules::canManage(c.person)) {
        Repo& repo = *ctx.repo;
        const Activity activity = *c.activity;
        const QString day = c.shownDay;
        auto* add = TodayParts::button(QStringLiteral("add-extra-duty"), QStringLiteral("add"), QStringLiteral("Extra duty"), {});
        add->setToolTip(QStringLiteral("A duty besides day and night: training, ferry flight, split shift..."));
        // Activity and day are captured as copies because the click comes long after c may be
        // gone. The returned task is dropped on purpose: a QCoro task starts running at once and
        // goes on to its end without its handle.
        QObject::connect(add, &QPushButton::clicked, add, [add, &repo, activity, day, choose = a.chooseExtra] {
            dutyViewsAddExtra(add, repo, activity, day, choose);
        });
        l->addWidget(add);
    }
    l->addStretch();
    return box;
}

namespace {

// Draws one card for two situations. Without closed, the button starts the rostered duty; with it,
// the button reopens that duty, and the text and label change to match.
QWidget* assignedHero(const TodayContext& ctx, const TodayChoice& c, const Roster& roster, const std::optional<Duty>& closed,
                      const TodayActions& a)
{
    Repo& repo = *ctx.repo;
    auto* card = dutyViewsCard("assigned-" + roster.id());
    card->setMaximumWidth(560);
    // By a property: the roster's id in the object name holds colons, which no selector reads.
    card->setProperty("assignedHero", true);
    styleFromLook(card, [](const DisplayTheme& theme) {
        const ScreenColours& c = ScreenColours::of(theme);
        return QStringLiteral("QFrame[assignedHero=\"true\"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1,"
                              " stop:1 %2); border-radius: 16px; } QFrame[assignedHero=\"true\"] QLabel { color: %3; }")
            .arg(cssColour(c.heroTop), cssColour(c.heroBottom), cssColour(c.onFill));
    });
    auto* l = static_cast<QVBoxLayout*>(card->layout());
    l->addWidget(TodayParts::text(QStringLiteral("YOUR ASSIGNED DUTY")));
    l->addWidget(new IconLabel(dutyViewsShiftIcon(roster.isExtra(), roster.shift()), 40, ScreenColours::now().onFill));
    const auto activity = Lookups::activity(repo, roster.activityId());
    l->addWidget(TodayParts::text((activity ? activity->displayName() : QString()) + " · " + roster.shiftLabel(), false, true));
    const auto info = [l](const char* key, const QString& icon, const QString& text) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("assigned-info-") + QLatin1String(key));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new IconLabel(icon, 18, ScreenColours::now().onFill));
        row->addWidget(TodayParts::text(text), 1);
        l->addWidget(line);
    };
    if (activity && activity->base() && !activity->base()->name().isEmpty()) info("base", QStringLiteral("location_on"), activity->base()->name());
    if (const auto heli = Lookups::helicopter(repo, roster.helicopterId())) info("helicopter", QStringLiteral("flight"), heli->label());
    QStringList with;
    for (const QString& id : roster.people()) {
        // The reader's own name is left out of the "With" line. The remaining ids count only if
        // the repo holds a record of the person type under them, so an unknown id adds no name.
        if (c.person && id == c.person->id()) continue;
        const SyncRecord* r = repo.get(id);
        if (r && r->type == Person::recordType) with.append(Person(*r).fullName());
    }
    if (!with.isEmpty()) info("with", QStringLiteral("group"), "With " + with.join(QStringLiteral(", ")));
    const auto start = DutyStart::startTime(repo, roster);
    // With a start of 07:00, at 06:30 the card says "Starts by itself at 07:00" and offers "Start
    // upcoming duty now"; from 07:00 on it says "Due since 07:00" and offers "Start assigned
    // duty". With no start time, future is false and the time line is left out.
    const bool future = start && *start > ctx.now();
    if (closed) info("closed", QStringLiteral("lock"), QStringLiteral("Closed by hand - still within its shift"));
    else if (start) info("start", QStringLiteral("schedule"), (future ? "Starts by itself at " : "Due since ") + hhmm(*start));
    const QString label = closed ? QStringLiteral("Open this duty day") : future ? QStringLiteral("Start upcoming duty now") : QStringLiteral("Start assigned duty");
    const DutyActions::Clock clock = ctx.clock;
    // Only the ids of the duty and the person go into the handler, which looks the records up at
    // the click and so acts on their state at that moment, not on the one drawn.
    const std::optional<QString> closedId = closed ? std::optional(closed->id()) : std::nullopt;
    const QString personId = c.person ? c.person->id() : QString();
    // Made without an action, because the handler connected below needs the button itself to find
    // its window.
    auto* go = TodayParts::button("assigned-start-" + roster.id(), QStringLiteral("play_arrow"), label, {}, true);
    go->setMinimumHeight(64);
    QObject::connect(go, &QPushButton::clicked, go, [&repo, roster, closedId, personId, clock, show = a.showRoster, go] {
        DutyActions actions(repo, clock);
        const auto activity = Lookups::activity(repo, roster.activityId());
        if (closedId) {
            const auto d = Lookups::duty(repo, *closedId);
            // Needs both the duty and its activity to be found; the roster is shown afterwards in
            // either case.
            if (d && activity) actions.reopenFresh(*d, *activity);
            show(roster);
            return;
        }
        const auto person = Lookups::person(repo, personId);
        // Starting needs a person record, so without one the click ends here and neither the
        // roster nor the message is shown.
        if (!person) return;
        actions.startAssigned(roster, *person);
        QPointer<QPushButton> guard(go);
        const QString text = (activity ? activity->displayName() : QStringLiteral("Duty")) + " · " + roster.shiftLabel() +
                             " started with the crew of the roster";
        // The window is fetched before show(), so that nothing after that call goes through the
        // button, which a rebuild of the page would delete.
        QWidget* window = go->window();
        show(roster);
        showMessage(window, text);
    });
    l->addWidget(go);
    return card;
}

// Centred and as wide as the column lets it be up to its own limit. Not by the layout's
// alignment: an aligned item keeps its hinted width, while its height is worked out for the whole
// column's, so its wrapped texts and the button below them come out cut.
QWidget* centred(QWidget* card)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The 1 : 1000 : 1 stretch gives the card nearly all the width until its maximum stops it, and
    // the rest is split between the sides. In a column 1000 wide, a card limited to 560 leaves 220
    // on each side; in one 400 wide it fills almost all of it.
    l->addStretch(1);
    l->addWidget(card, 1000);
    l->addStretch(1);
    return row;
}

} // namespace

// Shows the first case that applies: rosters not yet started, then duties closed while their shift
// still runs, then the note that nothing is assigned. If none applies, the box comes back empty,
// not as nullptr.
QWidget* assignedDuty(const TodayContext& ctx, const TodayChoice& c, const TodayActions& a)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("assigned-duty"));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    if (!c.notStarted.isEmpty()) {
        for (const Roster& r : c.notStarted) l->addWidget(centred(assignedHero(ctx, c, r, std::nullopt, a)));
    } else if (!c.closedInShift.isEmpty()) {
        // Passing the duty as the closed argument turns the card into one that reopens. A closed
        // duty for which no roster is found gets no card.
        for (const Duty& d : c.closedInShift)
            if (const auto roster = DutyStart::rosterOf(*ctx.repo, d)) l->addWidget(centred(assignedHero(ctx, c, *roster, d, a)));
    } else if (c.assigned.isEmpty() && !c.rostered) {
        // Before the day's start hour the duty day is still yesterday's: a person on the shown
        // day's roster (its tick on the choice above) is not told that none is assigned.
        auto* none = TodayParts::button(QStringLiteral("start-assigned-none"), QStringLiteral("play_arrow"), QStringLiteral("Start assigned duty"), {});
        none->setEnabled(false);
        none->setToolTip(QStringLiteral("Nobody has put you on the roster for today"));
        // Apart from the chips above and the card below as the page's other rows are.
        l->setContentsMargins(0, 8, 0, 8);
        l->addWidget(TodayParts::row({none, TodayParts::text(QStringLiteral("No duty assigned to you in today's roster"), true)}, true));
    }
    return box;
}

QWidget* startDuty(const TodayChoice& c, const TodayActions& a)
{
    const QString what = c.selectedExtra ? c.selectedExtra->shiftLabel() : label(c.shift);
    // The assigned cards already offer a start here, so this shrinks to a single button for those
    // who see the crew's work, and to nullptr for everyone else.
    if (!c.notStarted.isEmpty()) {
        if (!c.seesCrewWork) return nullptr;
        return TodayParts::row({TodayParts::button(QStringLiteral("start-by-hand"), QStringLiteral("play_arrow"),
                                                   "Or start " + c.activity->displayName() + " · " + what + " by hand", a.start)},
                               true);
    }
    auto* card = dutyViewsCard(QStringLiteral("duty-start"));
    auto* l = static_cast<QVBoxLayout*>(card->layout());
    l->addWidget(new IconLabel(dutyViewsShiftIcon(c.selectedExtra.has_value(), c.shift), 40), 0, Qt::AlignHCenter);
    // An extra duty is titled with its own label and the date, a regular one with the shift in
    // lower case, as in "night shift" before the date.
    const QString title = c.selectedExtra ? c.activity->displayName() + " - " + c.selectedExtra->shiftLabel() + " " + formDate(c.shownDay)
                                          : c.activity->displayName() + " - " + label(c.shift).toLower() + " shift " + formDate(c.shownDay);
    l->addWidget(TodayParts::text(title, false, true));
    l->addWidget(TodayParts::text(
        QStringLiteral("Nobody has started this duty yet. Starting it lets the whole crew join and fill in the documents."), true));
    // The button appears when nobody is signed in or the person sees the crew's work; others get
    // the explanation without it.
    if (!c.person || c.seesCrewWork)
        l->addWidget(TodayParts::row({TodayParts::button(QStringLiteral("start-duty"), QStringLiteral("play_arrow"), QStringLiteral("Start duty"), a.start, true)}, true));
    return card;
}

QWidget* finishedDuty(const TodayContext& ctx, const Duty& duty, const Activity& activity)
{
    Repo& repo = *ctx.repo;
    auto* card = dutyViewsCard(QStringLiteral("duty-finished"));
    auto* l = static_cast<QVBoxLayout*>(card->layout());
    l->addWidget(new IconLabel(QStringLiteral("flag"), 40), 0, Qt::AlignHCenter);
    const QList<Duty> numbered = DutyNumbers::of(repo, activity.id(), duty.date(), ctx.now());
    // The number is the duty's place in the list for its activity and date, counted from 1: index
    // 2 gives 3. A duty that is not in the list keeps 1.
    int n = 1;
    for (int i = 0; i < numbered.size(); ++i)
        if (numbered[i].id() == duty.id()) n = i + 1;
    l->addWidget(TodayParts::text(DutyNumbers::label(duty, n) + " finished", false, true));
    if (const QString when = dutyViewsWhen(duty.record().str("finishedAt").value_or(QString()), duty.finishedBy()); !when.isEmpty()) l->addWidget(TodayParts::text(when));
    l->addWidget(TodayParts::text(QStringLiteral("Everything is kept: the crew, the flights and the documents."), true));
    const QString dutyId = duty.id();
    const QString activityId = activity.id();
    const DutyActions::Clock clock = ctx.clock;
    QPushButton* next = nullptr;
    // An extra duty has no successor to start, so next stays null and the row is given that null
    // beside the reopen button.
    if (!duty.isExtra())
        next = TodayParts::button(QStringLiteral("start-next-duty"), QStringLiteral("play_arrow"), QStringLiteral("Start new duty"), [&repo, dutyId, activityId, clock] {
            const auto d = Lookups::duty(repo, dutyId);
            const auto a = Lookups::activity(repo, activityId);
            if (d && a) DutyActions(repo, clock).startNext(*a, *d);
        });
    // Calls reopenFinished, not the reopenFresh that starts a closed day over, and so runs
    // straight from the click without a question first.
    auto* reopen = TodayParts::button(QStringLiteral("reopen-finished-duty"), QStringLiteral("undo"), QStringLiteral("Reopen this duty"), [&repo, dutyId, clock] {
        if (const auto d = Lookups::duty(repo, dutyId)) DutyActions(repo, clock).reopenFinished(*d);
    });
    l->addWidget(TodayParts::row({next, reopen}, true));
    return card;
}

namespace {

// Asks first, because reopening a closed day empties its crew, checklists and forms. The leg count
// is the one taken when the card was built and only shapes the text: with 0 the sentence about
// logbooks is left out.
QCoro::Task<> dutyViewsReopen(QPointer<QWidget> page, Repo& repo, QString dutyId, QString activityId, int legs, DutyActions::Clock clock)
{
    QString text = QStringLiteral("The duty starts again from scratch: nobody on board, the default helicopter and empty checklists and forms. ");
    if (legs >= 1)
        text += "The " + QString::number(legs) + " leg(s) already flown stay in the logbooks and statistics, and saved PDFs stay in Documents. ";
    text += QStringLiteral("The settings from before the close do not come back.");
    const bool yes = co_await confirm(page, QStringLiteral("Reopen and start over?"), text, QStringLiteral("Start over"));
    if (!yes) co_return;
    // Looked up after the answer, not before the dialog, since the records can change while it is
    // open. If either is missing, nothing is reopened.
    const auto d = Lookups::duty(repo, dutyId);
    const auto a = Lookups::activity(repo, activityId);
    if (d && a) DutyActions(repo, clock).reopenFresh(*d, *a);
}

} // namespace

QWidget* closedDay(const TodayContext& ctx, const Duty& duty, const Activity& activity)
{
    Repo& repo = *ctx.repo;
    auto* card = dutyViewsCard(QStringLiteral("duty-closed"));
    auto* l = static_cast<QVBoxLayout*>(card->layout());
    l->addWidget(new IconLabel(QStringLiteral("event_available"), 40), 0, Qt::AlignHCenter);
    l->addWidget(TodayParts::text(QStringLiteral("Duty closed"), false, true));
    if (const QString when = dutyViewsWhen(duty.record().str("closedAt").value_or(QString()), duty.closedBy()); !when.isEmpty()) l->addWidget(TodayParts::text(when));
    QStringList crew;
    // Names follow the order of the activity's crew roles, and a role without a slot is passed
    // over. The person's record gives the name; the name stored in the slot stands in only when no
    // record is found, and an empty one is dropped.
    for (CrewRole role : activity.crewRoles()) {
        const auto slot = duty.slot(role);
        if (!slot) continue;
        const auto p = Lookups::person(repo, slot->userId);
        const QString name = p ? p->fullName() : slot->name.value_or(QString());
        if (!name.isEmpty()) crew.append(name);
    }
    const QList<FormRecord> flights = Lookups::flightsOf(repo, duty.id());
    int legs = 0;
    for (const FormRecord& f : flights) legs += static_cast<int>(Lookups::legsOf(repo, f.id()).size());
    QStringList summary;
    if (!crew.isEmpty()) summary.append("Crew: " + crew.join(QStringLiteral(", ")));
    // The legs decide, not the flight records: 2 flights with 5 legs in all give "2 flight(s), 5
    // leg(s)", while a total of 0 legs gives "No flights".
    summary.append(legs >= 1 ? QString::number(flights.size()) + " flight(s), " + QString::number(legs) + " leg(s) - kept in the logbooks"
                             : QStringLiteral("No flights"));
    l->addWidget(TodayParts::text(summary.join(u'\n'), true));
    const QString dutyId = duty.id();
    const QString activityId = activity.id();
    const DutyActions::Clock clock = ctx.clock;
    auto* reopen = TodayParts::button(QStringLiteral("reopen-duty"), QStringLiteral("lock_open"), QStringLiteral("Reopen duty"), {});
    // The button passes itself as the page, which the coroutine holds as a QPointer, so it is
    // created first and connected afterwards. The ids and the count are copies and outlast this
    // function's arguments.
    QObject::connect(reopen, &QPushButton::clicked, reopen, [reopen, &repo, dutyId, activityId, legs, clock] {
        dutyViewsReopen(reopen, repo, dutyId, activityId, legs, clock);
    });
    l->addWidget(TodayParts::row({reopen}, true));
    return card;
}

} // namespace DutyViews
