/*
 * Works out a TodayChoice from the store, the tab's choices and the clock, turns it into an
 * ordered list of keyed parts and has KeyedParts place them as cards. Store changes go through
 * follow(), which may jump to a new current duty, and preference changes through prefsChanged();
 * the page then lays out again through the gate. Builder cards come back to buildCard() by their
 * key and start from freshChoice(), so page and cards share one cached choice. What remember()
 * notes down is the baseline that follow() compares with, so it must be written after the
 * comparison. Starting and finishing a duty are written through DutyActions.
 */
#include "ui/today/today_screen.h"

#include "ui/theme/look_changes.h"
#include "ui/today/mission_kinds.h"
#include "ui/today/off_duty_frame.h"
#include "ui/today/paxcargo_card.h"

#include "comms/coc_person.h"
#include "duty/current_duty.h"
#include "duty/duty_rules.h"
#include "duty/generic_mission.h"
#include "forms/day_purge.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/ui_prefs.h"
#include "ui/today/alarm_device_readiness.h"
#include "ui/today/alarm_readiness_card.h"
#include "ui/base/route_of_day_card.h"
#include "ui/documents/purge_day.h"
#include "ui/for_you/duty_tasks_card.h"
#include "ui/shared/alarm/crew_alarm_panel.h"
#include "ui/today/duty_card.h"
#include "ui/today/duty_expiry_card.h"
#include "ui/today/duty_documents.h"
#include "ui/today/duty_views.h"
#include "ui/today/flight_frames.h"
#include "ui/today/generic_missions.h"
#include "ui/today/manage_duties.h"
#include "ui/today/meteo_card.h"
#include "ui/today/reading_card.h"
#include "ui/today/office_overview.h"
#include "services/repo_reads.h"
#include "ui/widgets/rebuild_gate.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QCoroTask>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

TodayScreen::TodayScreen(Repo& repo, UiPrefs* prefs, DutyActions::Clock clock, QWidget* parent)
    : QWidget(parent), repo_(repo), prefs_(prefs), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("today-screen"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    body_ = new PageBody(900);
    body_->columnLayout()->addStretch();
    // KeyedParts works on the column layout of body_, so the body has to exist first.
    parts_ = std::make_unique<KeyedParts>(body_->columnLayout());
    // The page only adds, moves and removes cards (KeyedParts keeps the ones in use); each card
    // keeps what the person is doing in it by itself.
    // A page left for another one (the shell keeps it) lays out again only once shown: its cards
    // wait for that by themselves.
    gate_ = new RebuildGate(this, [] { return false; }, [this] {
        if (isVisible()) relayout();
        else staleHidden_ = true;
    });
    frame_ = new OffDutyFrame(body_);
    // The title bar is where the shell puts the synchronisation badge on a narrow window.
    l->addWidget(new PageScaffold(QStringLiteral("Duty"), frame_));
    // Noting the day here keeps the first timer tick from looking like a change of day and
    // throwing away the person's choices. At 20,000 ms a tick, a new day is noticed about 20
    // seconds after midnight at the latest while the event loop runs.
    seenDay_ = isoDate(now().date());
    dayTimer_.setInterval(20'000);
    connect(&dayTimer_, &QTimer::timeout, this, &TodayScreen::checkDay);
    dayTimer_.start();
    // follow() runs for each notice, before the filter, because it depends on the current duty and
    // not only on what the last choice read. If it jumps, it asks for its own rebuild.
    connect(&repo_, &Repo::changed, this, [this] {
        follow();
        // A notice of records the choice never read (a chat message) changes no card's place.
        if (repo_.noticeIsLocal() || choiceReads_.concerns(repo_.changes())) scheduleRebuild();
    });
    // With prefs handed in, the page can be built at once. Without them the window's services have
    // to be found first, which waits for showEvent(). attached_ is set before remember(), which
    // calls prefs() and would otherwise connect the signal a second time.
    if (prefs_) {
        connect(prefs_, &UiPrefs::changed, this, &TodayScreen::prefsChanged);
        attached_ = true;
        if (!prefs_->todayRemembered) {
            prefs_->todayRemembered = true;
            remember();
        }
        rebuild();
    }
}

// Members are destroyed before QWidget deletes its children. Left to that order, cards under
// frame_ would outlive ownReadiness_ and ownPrefs_, to which they may hold pointers, so the whole
// frame is deleted by hand here.
TodayScreen::~TodayScreen()
{
    // The cards go before the readiness source they use.
    delete frame_;
}

// Resolves the tab's choices on first use: the ones handed in, else those of the window's
// services, else a private set owned by the screen. The result is kept, so a screen that fell back
// to its own set stays with it.
UiPrefs& TodayScreen::prefs()
{
    if (!prefs_) {
        if (AppServices* services = AppScope::of(this)) {
            prefs_ = &services->uiPrefs();
        } else {
            ownPrefs_ = std::make_unique<UiPrefs>(repo_);
            prefs_ = ownPrefs_.get();
        }
    }
    // Both flags are set before remember(), which calls prefs() again; otherwise the two would
    // call each other without end. todayRemembered lives on the prefs object, so a second screen
    // on the same prefs does not overwrite the duty remembered there.
    if (!attached_) {
        attached_ = true;
        connect(prefs_, &UiPrefs::changed, this, &TodayScreen::prefsChanged);
        if (!prefs_->todayRemembered) {
            prefs_->todayRemembered = true;
            remember();
        }
    }
    return *prefs_;
}

void TodayScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bool again = false;
    // The app's readiness source is taken only when none was set before. Cards already made hold
    // the old null pointer, so they are marked to be made again.
    if (AppServices* services = AppScope::of(this); services && !alarmReadiness_) {
        ownReadiness_ = AlarmDeviceReadiness::forApp(*services);
        alarmReadiness_ = ownReadiness_.get();
        parts_->remakeNext(QStringLiteral("readiness:"));
        again = true;
    }
    const bool stale = std::exchange(staleHidden_, false);
    // Showing the page again costs nothing when nothing happened while it was hidden. Work is done
    // for a new readiness source, a change noted while hidden, prefs not resolved yet, or a page
    // without parts. Marking the choice dirty makes freshChoice() work it out again even at an
    // unchanged store revision, since the clock has moved on.
    if (again || stale || !prefs_ || parts_->keys().isEmpty()) {
        prefs();
        choiceDirty_ = true;
        if (again) rebuild();
        else relayout();
    }
}

QDateTime TodayScreen::now() const
{
    if (clock_) return toLocal(clock_());
    return toLocal(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis()));
}

// The context's clock is filled in even when the screen was given none; it then calls now(), so
// cards and DutyActions go by the same time as the page.
TodayContext TodayScreen::context() { return {.repo = &repo_, .prefs = &prefs(), .clock = clock_ ? clock_ : DutyActions::Clock([this] { return now(); })}; }

void TodayScreen::scheduleRebuild() { gate_->request(); }

// A readiness card takes the source pointer once, when it is made, and KeyedParts would keep that
// card because its key is unchanged. remakeNext() with the key's prefix forces a new one holding
// the new source.
void TodayScreen::setAlarmReadiness(AlarmReadinessSource* source)
{
    if (source == alarmReadiness_) return;
    alarmReadiness_ = source;
    parts_->remakeNext(QStringLiteral("readiness:"));
    scheduleRebuild();
}

void TodayScreen::prefsChanged()
{
    // freshChoice() otherwise looks only at the store's revision, which need not move when a
    // choice of the tab changes.
    choiceDirty_ = true;
    scheduleRebuild();
}

// Takes the snapshot follow() compares with: the current duty's id, its key and the ids of the
// open duties. The set is emptied first, so with nobody signed in it ends up empty rather than
// keeping the last user's duties.
void TodayScreen::remember()
{
    UiPrefs& p = prefs();
    const auto current = TodayRules::currentDuty(repo_, now());
    p.lastDutyId = current ? std::optional(current->id()) : std::nullopt;
    p.lastDutyKey = TodayRules::currentKey(repo_, now());
    p.openDutyIds.clear();
    if (repo_.userId())
        for (const Duty& d : CurrentDuty::openDuties(repo_, *repo_.userId(), now())) p.openDutyIds.insert(d.id());
}

// Moves the page only when the current key changed and the person was looking at the old duty, or
// the new one was not known to be open. Example: duty A was current and on screen, then B takes
// over: the page jumps to B. If the person was reading another day and B was already in
// openDutyIds, the page stays where it is.
void TodayScreen::follow()
{
    UiPrefs& p = prefs();
    const QDateTime t = now();
    if (TodayRules::currentKey(repo_, t) == p.lastDutyKey) return;
    // wasShown and newlyOpen need the old lastDutyId and openDutyIds, so both are worked out
    // before remember() replaces them.
    const auto last = Lookups::duty(repo_, p.lastDutyId);
    const bool wasShown = last && TodayRules::shows(repo_, p, *last, t);
    const auto current = TodayRules::currentDuty(repo_, t);
    const bool newlyOpen = current && !p.openDutyIds.contains(current->id());
    remember();
    if (wasShown || newlyOpen) currentDuty(true);
}

// Tries the duty running now, then today's roster, and otherwise has nothing to jump to. Quiet
// calls come from the automatic paths, follow() and checkDay(), and clear the shift without a
// word; a press by the person gets a message instead.
void TodayScreen::currentDuty(bool quiet)
{
    UiPrefs& p = prefs();
    const QDateTime t = now();
    if (const auto current = TodayRules::currentDuty(repo_, t)) {
        p.setMissionDate(std::nullopt);
        p.setActivity(current->activityId());
        if (!current->isExtra()) p.setMissionShift(current->shift());
        else p.setMissionExtra(current->record().str("extraId").value_or(QString()));
        const auto kind = genericMissionOf(*current);
        // missionKind is a plain field set without a setter, so the rebuild is asked for
        // explicitly afterwards. A duty that is no generic mission clears it, which brings back
        // the normal duty cards.
        p.missionKind = kind ? std::optional(name(*kind)) : std::nullopt;
        scheduleRebuild();
        return;
    }
    const auto person = repo_.signedInPerson();
    const QString today = isoDate(t.date());
    const auto rostered = person && person->seesCrewWork(p.creatorActsAsAllRoles()) ? MissionOnRoster::of(repo_, person->id(), today)
                                                                                     : std::nullopt;
    if (rostered) {
        p.setMissionDate(std::nullopt);
        // Forgetting the preselected day lets preselect() apply today's roster row again when the
        // choice is next worked out.
        p.preselectedDate.reset();
        scheduleRebuild();
        return;
    }
    if (quiet) p.setMissionShift(std::nullopt);
    else showMessage(this, QStringLiteral("You are not on a duty now and the roster gives you none today."));
}

namespace {

QCoro::Task<> todaySyncThen(SyncService* sync, std::function<void()> then)
{
    // Offline or refused: the choice is made on what the device has.
    co_await tryCall(sync->syncNow());
    then();
}

} // namespace

void TodayScreen::refreshCurrentDuty()
{
    AppServices* services = AppScope::of(this);
    if (!services) {
        currentDuty(false);
        return;
    }
    // The timer and the synchronisation share this flag, and whichever comes first makes the jump.
    // Synchronised after 2 seconds: the page jumps then, and the timer at 8 seconds finds the flag
    // set. Synchronised after 12 seconds: the jump happened at 8 with what the device had, and the
    // late end does nothing. The QPointer covers a screen closed in the meantime.
    auto done = std::make_shared<bool>(false);
    QPointer<TodayScreen> self(this);
    auto then = [self, done] {
        if (*done || !self) return;
        *done = true;
        self->currentDuty(false);
    };
    QTimer::singleShot(8000, this, then);
    todaySyncThen(&services->sync(), then);
}

void TodayScreen::closeDay(const Activity& activity, const QString& day)
{
    AppServices* services = AppScope::of(this);
    // A server given through setServer() goes before the window's services. Without a session
    // nothing is sent; sync may still be null when purgeDay() is called.
    Session* session = session_ ? session_ : services ? &services->session() : nullptr;
    SyncService* sync = sync_ ? sync_ : services ? &services->sync() : nullptr;
    if (!session) return;
    purgeDay(this, PeopleServices{.repo = &repo_, .session = session, .sync = sync}, activity.id(), day, true);
}

// At a new calendar day the page returns to today, even if the person had picked another date.
// seenDay_ is updated first, so this happens once per day. remember() at the end makes the new
// state the baseline, so follow() does not report the same change again.
void TodayScreen::checkDay()
{
    const QString today = isoDate(now().date());
    if (today == seenDay_) return;
    seenDay_ = today;
    UiPrefs& p = prefs();
    p.setMissionDate(std::nullopt);
    p.preselectedDate.reset();
    currentDuty(true);
    remember();
}

// Puts the roster's activity and shift or extra into the tab once per shown day. The
// preselectedDate guard is what lets the person choose something else afterwards: later passes for
// the same day return early and leave that choice alone.
void TodayScreen::preselect()
{
    UiPrefs& p = prefs();
    const TodayChoice& c = choice_;
    if (!c.rostered) return;
    const QDate day = QDate::fromString(c.shownDay, Qt::ISODate);
    if (p.preselectedDate == day) return;
    p.preselectedDate = day;
    p.missionKind = c.rostered->genericMission ? std::optional(name(*c.rostered->genericMission)) : std::nullopt;
    if (const auto roster = c.rostered->roster) {
        // The queued call owns its copy of the roster row, because choice_ may already have been
        // worked out anew when it runs.
        const Roster r = *roster;
        // Changes the choices the page is being built from: after this pass.
        QMetaObject::invokeMethod(this, [this, r] {
            UiPrefs& prefs = this->prefs();
            prefs.setActivity(r.activityId());
            if (r.isExtra()) {
                prefs.setMissionExtra(r.id());
            } else {
                prefs.setMissionExtra(std::nullopt);
                prefs.setMissionShift(r.shift());
            }
        }, Qt::QueuedConnection);
    }
}

// Creates or finds the duty of the shown day, seats the person, fills the crew from the roster and
// then finishes earlier duties. The duty is looked up again by id before each step that needs it,
// because the step before may have changed the record.
void TodayScreen::start()
{
    const TodayChoice& c = choice_;
    if (!c.activity) return;
    DutyActions actions = context().actions();
    const QString id = c.selectedExtra ? actions.ensureExtraDuty(*c.activity, c.shownDay, *c.selectedExtra)
                                       : actions.ensureDuty(*c.activity, c.shownDay, c.shift);
    if (const auto person = repo_.signedInPerson()) {
        QList<CrewRole> possible;
        for (CrewRole r : person->seats(prefs().creatorActsAsAllRoles()))
            if (c.activity->crewRoles().contains(r)) possible.append(r);
        // The person is seated only when there is nothing to choose: exactly one of their seats
        // exists on this activity and it is still free. With two matching seats, neither is taken
        // for them.
        if (const auto duty = Lookups::duty(repo_, id); duty && possible.size() == 1 && !duty->slot(possible.first()))
            actions.takeSeat(*duty, possible.first(), *person);
    }
    if (const auto duty = Lookups::duty(repo_, id)) actions.fillFromRoster(*duty, *c.activity);
    actions.finishEarlier(id);
}

namespace {

// The id and clock are taken by value because the coroutine goes on after the click handler has
// returned. Duty and person are read only after the answer, so the finish applies to the record as
// it is then, and nothing happens if either has gone.
QCoro::Task<> todayFinish(QPointer<QWidget> page, Repo& repo, QString dutyId, DutyActions::Clock clock)
{
    const bool yes = co_await confirm(page, QStringLiteral("Finish this duty?"),
                                      QStringLiteral("The duty ends here and everything is kept: the crew, the flights and the documents. "
                                                     "You can then start a new duty (for example after a crew change), or reopen this one "
                                                     "if you pressed it by mistake."),
                                      QStringLiteral("Finish duty"));
    if (!yes) co_return;
    const auto duty = Lookups::duty(repo, dutyId);
    const auto person = repo.signedInPerson();
    if (duty && person) DutyActions(repo, clock).finish(*duty, *person);
}

QCoro::Task<> todayPickDate(QPointer<QWidget> page, UiPrefs* prefs, QString shown)
{
    const auto parsed = tryParseIsoDay(shown);
    // The picker opens on the shown day, or on today if that text is no valid date. It reaches 60
    // days ahead: on 1 March the last day offered is 30 April.
    const QDate today = localNow().date();
    const AskDayOptions options{.initial = parsed.value_or(today), .first = QDate(2024, 1, 1), .last = today.addDays(60),
                                .key = QStringLiteral("duty-day-picker")};
    const std::optional<QDate> day = co_await askDay(page, QStringLiteral("Pick a day"), options);
    // The prefs may belong to the screen itself, so they are touched only while the page still
    // exists.
    if (day && page) prefs->setMissionDate(*day);
}

} // namespace

const TodayChoice& TodayScreen::freshChoice()
{
    // The cards build from the choice of the store and tab as they are now: a card that
    // rebuilds on its own before the page has looked again reads no record that went.
    if (choiceDirty_ || choiceRevision_ != repo_.revision()) {
        // Cleared before the work, so a change that comes in during it marks the choice dirty
        // again instead of being lost.
        choiceDirty_ = false;
        choiceRevision_ = repo_.revision();
        RepoReads reads(&repo_);
        choice_ = TodayChoice::of(repo_, prefs(), now());
        // Keeps which records this choice was made from; the store's change handler uses it to
        // pass over notices that cannot affect the page's layout.
        choiceReads_ = reads.reads();
        preselect();
    }
    return choice_;
}

namespace {

// What the cards are made for: when it changes, every card builds again.
QString choiceSignature(const TodayChoice& c, const UiPrefs& p)
{
    const auto idOf = [](const auto& view) { return view ? view->id() : QString(); };
    // Missing ids become empty texts in a fixed place, so "no duty" and "duty d1" give different
    // signatures. Edits within the same duty, such as a new crew member, leave the signature as it
    // is; the cards pick those up from their own reads.
    return QStringList{idOf(c.person), c.seesCrewWork ? QStringLiteral("crew") : QString(), idOf(c.activity), c.shownDay,
                       key(c.shift), idOf(c.selectedExtra), idOf(c.duty), QString::number(static_cast<int>(c.view())),
                       p.missionKind.value_or(QString()), c.rostered ? QStringLiteral("rostered") : QString()}
        .join(u'|');
}

} // namespace

TodayActions TodayScreen::actions()
{
    UiPrefs* prefs = &this->prefs();
    // These run on a later click. They hold the prefs pointer and read choice_ only at that
    // moment, so the date picker opens on the day shown then and not on the one at build time.
    return TodayActions{
        .pickDate = [this, prefs] { todayPickDate(this, prefs, choice_.shownDay); },
        .backToToday = [prefs] { prefs->setMissionDate(std::nullopt); },
        .currentDuty = [this] { refreshCurrentDuty(); },
        .chooseActivity = [prefs](const QString& id) { prefs->setActivity(id); },
        .chooseShift = [prefs](Shift s) { prefs->setMissionShift(s); },
        .chooseExtra = [prefs](const QString& id) { prefs->setMissionExtra(id); },
        .start = [this] { start(); },
        .showRoster =
            [prefs](const Roster& r) {
                prefs->setActivity(r.activityId());
                prefs->setMissionDate(std::nullopt);
                if (r.isExtra()) prefs->setMissionExtra(r.id());
                else prefs->setMissionShift(r.shift());
            },
    };
}

QWidget* TodayScreen::card(const QString& key)
{
    // Each card is a builder of its own: it rebuilds when what it read changes, keeping what the
    // person is doing in it, and the other cards stay as they are.
    auto* builder = new RepoBuilder(repo_, [this, key] { return buildCard(key); });
    // Only the part before the first colon goes into the name: "flights:d1" becomes
    // "today-part-flights", the same for every duty.
    builder->setObjectName(QStringLiteral("today-part-") + key.section(u':', 0, 0));
    connect(builder, &RepoBuilder::built, this, &TodayScreen::orderTabsSoon);
    return builder;
}

// Makes the content for one key, or null when the key no longer fits the choice. A builder can run
// before the page has been laid out again, so each key is checked against the fresh choice instead
// of being trusted.
QWidget* TodayScreen::buildCard(const QString& key)
{
    const TodayChoice& c = freshChoice();
    UiPrefs& p = prefs();
    const TodayContext ctx = context();
    const QDateTime t = now();
    const QString kind = key.section(u':', 0, 0);
    if (kind == u"date") return DutyViews::dateRow(c, t, actions());
    if (kind == u"kinds") {
        std::optional<GenericMission> shown;
        // A stored kind that matches no known mission leaves this empty, and the selector shows
        // none as chosen.
        for (GenericMission k : allGenericMissions)
            if (p.missionKind == name(k)) shown = k;
        return new MissionKinds(shown, c.rostered, [this](std::optional<GenericMission> chosen) {
            prefs().missionKind = chosen ? std::optional(name(*chosen)) : std::nullopt;
            prefsChanged();
        });
    }
    if (kind == u"day-state") return DutyViews::dayStateNotice(ctx, c);
    if (kind == u"generic") {
        for (GenericMission k : allGenericMissions)
            if (p.missionKind == name(k)) return genericMissionPanel(ctx, k, c.shownDay);
        return nullptr;
    }
    if (kind == u"no-activity")
        return new EmptyHint(QStringLiteral("domain_disabled"),
                             QStringLiteral("No base or activity configured yet.\nThe office or a creator can add them in the Admin section."));
    // From here on an activity is certain, which the branches below rely on when they dereference
    // it.
    if (!c.activity) return nullptr;
    if (kind == u"selectors") return DutyViews::selectors(ctx, c, actions());
    if (kind == u"office") return officeOverview(ctx, c.shownDay);
    if (kind == u"assigned") return DutyViews::assignedDuty(ctx, c, actions());
    if (kind == u"manage") {
        if (c.person && (c.seesCrewWork || ManageDuties::managesAnyDuty(*c.person)))
            return TodayParts::row({manageDutiesButton(repo_, &p, ctx.clock)}, true);
        return nullptr;
    }
    // Each state but open accepts only its own card. Example: a "start" card rebuilding just after
    // the duty was opened lands in the open case; its key has no colon, so the whole text "start"
    // is compared with the duty's id, differs, and the card becomes empty.
    switch (c.view()) {
    case DutyView::none: return nullptr;
    case DutyView::start: return kind == u"start" ? DutyViews::startDuty(c, actions()) : nullptr;
    case DutyView::closed: return kind == u"closed" ? DutyViews::closedDay(ctx, *c.duty, *c.activity) : nullptr;
    case DutyView::finished: return kind == u"finished" ? DutyViews::finishedDuty(ctx, *c.duty, *c.activity) : nullptr;
    case DutyView::open: break;
    }
    // The cards of an open duty, keyed by it.
    if (!c.duty || key.mid(key.indexOf(u':') + 1) != c.duty->id()) return nullptr;
    return openDutyCard(kind, c, ctx, t);
}

// One card of the open duty.
QWidget* TodayScreen::openDutyCard(const QString& kind, const TodayChoice& c, const TodayContext& ctx, const QDateTime& t)
{
    // buildCard() has already made sure that both the duty and the activity are there; the person
    // may still be missing, so the cards that need one check for it.
    const Duty& duty = *c.duty;
    if (kind == u"duty") return dutyCard(ctx, duty, *c.activity);
    if (kind == u"expiry")
        return dutyExpiryCard(repo_, duty, t, [this] {
            if (const auto& open = pageOpeners().section) open(parentWidget(), QStringLiteral("skills"));
        });
    if (kind == u"tasks") return myTasksCard(ctx, duty);
    if (kind == u"checklist") {
        if (!c.person) return nullptr;
        const std::optional<DutyChecklist> checklist = DutyChecklist::forDuty(repo_, *c.person, duty, t);
        return checklist ? dutyTasksGrid(repo_, *checklist, *c.person) : nullptr;
    }
    if (kind == u"flights") return flightsCard(ctx, duty, *c.activity);
    if (kind == u"paxcargo") return passengersCargoCard(ctx, duty);
    if (kind == u"documents") return dutyDocumentsCard(ctx, duty, *c.activity);
    if (kind == u"finish") return finishRow(c, ctx);
    return nullptr;
}

// "Finish duty" for who may change it, "Close duty" for who may clear the day on the server.
QWidget* TodayScreen::finishRow(const TodayChoice& c, const TodayContext& ctx)
{
    if (!c.person) return nullptr;
    const Duty& duty = *c.duty;
    // The two rights are independent. Someone who may clear the day but not change the duty sees
    // only "Close duty"; with neither right there is no row at all.
    const bool finishes = DutyRules::canChange(*c.person, duty, repo_);
    const bool closes = DayPurge::mayPurge(repo_, *c.person, {.date = c.shownDay, .activityId = c.activity->id(), .close = true});
    if (!finishes && !closes) return nullptr;
    const QString dutyId = duty.id();
    const DutyActions::Clock clock = ctx.clock;
    Repo& repo = repo_;
    QPushButton* finish = TodayParts::button(QStringLiteral("finish-duty"), QStringLiteral("flag"), QStringLiteral("Finish duty"), {});
    // The handlers take copies of the id, clock, activity and day, because choice_ may be replaced
    // while the buttons are still on screen.
    connect(finish, &QPushButton::clicked, finish, [finish, &repo, dutyId, clock] { todayFinish(finish, repo, dutyId, clock); });
    const Activity activity = *c.activity;
    const QString day = c.shownDay;
    QPushButton* close = TodayParts::button(QStringLiteral("close-duty"), QStringLiteral("event_busy"), QStringLiteral("Close duty"), {});
    close->setProperty("danger", true);
    connect(close, &QPushButton::clicked, this, [this, activity, day] { closeDay(activity, day); });
    finish->setVisible(finishes);
    close->setVisible(closes);
    return TodayParts::row({finish, close}, true);
}

// The order of the calls is the order on the page. Keys of duty cards end in the duty's id, so
// another duty gets new cards, while the same duty keeps its cards and whatever the person is
// doing in them.
std::vector<KeyedParts::Part> TodayScreen::partsFor(const TodayChoice& c)
{
    std::vector<KeyedParts::Part> parts;
    const auto add = [&](const QString& key) { parts.push_back({key, [this, key] { return card(key); }}); };
    // Cards that keep their own state and follow the store themselves are made once per duty.
    const auto own = [&](const QString& key, std::function<QWidget*()> make) { parts.push_back({key, std::move(make)}); };
    add(QStringLiteral("date"));
    if (!c.person || !CocPerson::isCocOnly(*c.person)) add(QStringLiteral("kinds"));
    add(QStringLiteral("day-state"));
    // Compared with the known missions instead of just testing for a value: an unknown stored kind
    // falls through to the normal duty cards.
    const bool generic = std::any_of(allGenericMissions.begin(), allGenericMissions.end(),
                                     [&](GenericMission k) { return prefs().missionKind == name(k); });
    if (generic) {
        add(QStringLiteral("generic:") + prefs().missionKind.value_or(QString()));
    } else if (!c.activity) {
        add(QStringLiteral("no-activity"));
    } else {
        add(QStringLiteral("selectors"));
        add(c.seesCrewWork ? QStringLiteral("assigned") : QStringLiteral("office"));
        // The closed, finished and open states come with a duty, which is dereferenced without a
        // check here.
        switch (c.view()) {
        case DutyView::none: break;
        case DutyView::start: add(QStringLiteral("start")); break;
        case DutyView::closed: add(QStringLiteral("closed:") + c.duty->id()); break;
        case DutyView::finished: add(QStringLiteral("finished:") + c.duty->id()); break;
        case DutyView::open: {
            const QString id = c.duty->id();
            const QString activityId = c.duty->activityId();
            Repo& repo = repo_;
            own(QStringLiteral("alarm:") + id, [&repo, id, activityId] { return new CrewAlarmPanel(repo, id, activityId, true, false); });
            // alarmReadiness_ is read when the card is made, not when this list is put together.
            own(QStringLiteral("readiness:") + id, [this, id] { return new AlarmReadinessCard(repo_, id, alarmReadiness_); });
            // The route of the day follows the store itself.
            own(QStringLiteral("route:") + id, [&repo, id] { return new RouteOfDayCard(repo, id); });
            for (const char* k : {"duty", "tasks", "checklist", "flights", "paxcargo"}) add(QString::fromLatin1(k) + u':' + id);
            // The duty is looked up only when the card is really made, and may have gone by then;
            // null then stands for no card.
            own(QStringLiteral("meteo:") + id, [this, id]() -> QWidget* {
                const auto duty = Lookups::duty(repo_, id);
                return duty ? MeteoCard::make(repo_, *duty) : nullptr;
            });
            add(QStringLiteral("expiry:") + id);
            add(QStringLiteral("documents:") + id);
            own(QStringLiteral("reading:") + id, [this, id]() -> QWidget* {
                const auto duty = Lookups::duty(repo_, id);
                return duty ? new ReadingCard(repo_, *duty) : nullptr;
            });
            add(QStringLiteral("finish:") + id);
            break;
        }
        }
    }
    add(QStringLiteral("manage"));
    return parts;
}

void TodayScreen::orderTabsSoon()
{
    // Several cards finishing in one pass of the event loop share a single queued ordering: five
    // built signals lead to one orderTabs().
    if (tabsPending_) return;
    tabsPending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        tabsPending_ = false;
        parts_->orderTabs();
    }, Qt::QueuedConnection);
}

void TodayScreen::rebuild()
{
    relayout();
    // The builders run now rather than on their own schedule. Parts that are no RepoBuilder follow
    // the store themselves and are left alone.
    for (const QString& key : parts_->keys())
        if (auto* builder = qobject_cast<RepoBuilder*>(parts_->part(key))) builder->rebuild();
    // Tab goes down the page as it reads, whichever cards were built just now.
    parts_->orderTabs();
}

void TodayScreen::relayout()
{
    const TodayChoice& c = freshChoice();
    // Taken before set() changes the parts, to tell kept cards from new ones. Only the kept ones
    // need another build for a changed choice.
    const QStringList before = parts_->keys();
    if (!parts_->set(partsFor(c))) {
        // A card on its way out is in use: the page changes once the person leaves it.
        gate_->waitForFocus();
        return;
    }
    const QString signature = choiceSignature(c, prefs());
    // Reached only when the parts were really placed. After the early return above, signature_
    // still holds the old value, so the next pass sees the difference and rebuilds the kept cards.
    if (signature != signature_) {
        signature_ = signature;
        // What the cards show follows the choice: the kept ones build again (in place).
        for (const QString& key : parts_->keys())
            if (before.contains(key))
                if (auto* builder = qobject_cast<RepoBuilder*>(parts_->part(key))) builder->scheduleRebuild();
    }
    frame_->setOn(c.offCurrent);
}
