#include "ui/today/today_screen.h"

#include "ui/theme/look_changes.h"
#include "ui/today/paxcargo_card.h"

#include "duty/current_duty.h"
#include "duty/generic_mission.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/ui_prefs.h"
#include "ui/today/alarm_device_readiness.h"
#include "ui/today/alarm_readiness_card.h"
#include "ui/documents/purge_day.h"
#include "ui/widgets/crew_alarm.h"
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
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "util/dates.h"

#include <QCoroTask>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

// ---- The off-duty frame ----

class OffDutyFrame::DashedFrame : public QWidget {
public:
    explicit DashedFrame(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("off-duty-frame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOpacityValue(double value)
    {
        opacity = value;
        update();
    }
    double opacity = 1.0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor c = QColor::fromRgba(0xFFFF4D4F);
        c.setAlphaF(opacity);
        QPen pen(c, 3);
        // Dashes of 9 every 16, in units of the pen width.
        pen.setDashPattern({9.0 / 3, 7.0 / 3});
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawRect(QRectF(1.5, 1.5, width() - 3, height() - 3));
    }
};

OffDutyFrame::OffDutyFrame(QWidget* child, QWidget* parent) : QWidget(parent), child_(child), frame_(new DashedFrame(this))
{
    child_->setParent(this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child_);
    frame_->hide();
    pulse_.setInterval(1800);
    connect(&pulse_, &QTimer::timeout, this, [this] {
        opacity_ = opacity_ > 0.5 ? 0.2 : 1.0;
        frame_->setOpacityValue(opacity_);
    });
}

void OffDutyFrame::setOn(bool on)
{
    if (on == on_) return;
    on_ = on;
    frame_->setVisible(on);
    if (on) {
        opacity_ = 1.0;
        frame_->setOpacityValue(opacity_);
        frame_->raise();
        pulse_.start();
    } else {
        pulse_.stop();
    }
}

void OffDutyFrame::resizeEvent(QResizeEvent*) { frame_->setGeometry(rect()); }

// ---- The screen ----

TodayScreen::TodayScreen(Repo& repo, UiPrefs* prefs, DutyActions::Clock clock, QWidget* parent)
    : QWidget(parent), repo_(repo), prefs_(prefs), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("today-screen"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    body_ = new PageBody(900);
    frame_ = new OffDutyFrame(body_);
    l->addWidget(frame_);
    seenDay_ = isoDate(now().date());
    dayTimer_.setInterval(20'000);
    connect(&dayTimer_, &QTimer::timeout, this, &TodayScreen::checkDay);
    dayTimer_.start();
    connect(&repo_, &Repo::changed, this, [this] {
        follow();
        scheduleRebuild();
    });
    onLookChange(this, [this] { scheduleRebuild(); });
    if (prefs_) {
        connect(prefs_, &UiPrefs::changed, this, &TodayScreen::scheduleRebuild);
        attached_ = true;
        if (!prefs_->todayRemembered) {
            prefs_->todayRemembered = true;
            remember();
        }
        rebuild();
    }
}

TodayScreen::~TodayScreen()
{
    // The cards go before the readiness source they use.
    delete frame_;
}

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
    if (!attached_) {
        attached_ = true;
        connect(prefs_, &UiPrefs::changed, this, &TodayScreen::scheduleRebuild);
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
    if (AppServices* services = AppScope::of(this); services && !alarmReadiness_) {
        ownReadiness_ = AlarmDeviceReadiness::forApp(*services);
        alarmReadiness_ = ownReadiness_.get();
        again = true;
    }
    if (again || !prefs_ || body_->column()->layout()->count() == 0) {
        prefs();
        rebuild();
    }
}

QDateTime TodayScreen::now() const
{
    if (clock_) return toLocal(clock_());
    return toLocal(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis()));
}

TodayContext TodayScreen::context() { return {.repo = &repo_, .prefs = &prefs(), .clock = clock_ ? clock_ : DutyActions::Clock([this] { return now(); })}; }

void TodayScreen::scheduleRebuild()
{
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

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

void TodayScreen::follow()
{
    UiPrefs& p = prefs();
    const QDateTime t = now();
    if (TodayRules::currentKey(repo_, t) == p.lastDutyKey) return;
    const auto last = Lookups::duty(repo_, p.lastDutyId);
    const bool wasShown = last && TodayRules::shows(repo_, p, *last, t);
    const auto current = TodayRules::currentDuty(repo_, t);
    const bool newlyOpen = current && !p.openDutyIds.contains(current->id());
    remember();
    if (wasShown || newlyOpen) currentDuty(true);
}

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
        p.missionKind = kind ? std::optional(name(*kind)) : std::nullopt;
        scheduleRebuild();
        return;
    }
    const auto person = Lookups::person(repo_, repo_.userId());
    const QString today = isoDate(t.date());
    const auto rostered = person && person->seesCrewWork(p.creatorActsAsAllRoles()) ? MissionOnRoster::of(repo_, person->id(), today)
                                                                                     : std::nullopt;
    if (rostered) {
        p.setMissionDate(std::nullopt);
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
    try {
        co_await sync->syncNow();
    } catch (...) {
        // Offline or refused: the choice is made on what the device has.
    }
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
    Session* session = session_ ? session_ : services ? &services->session() : nullptr;
    SyncService* sync = sync_ ? sync_ : services ? &services->sync() : nullptr;
    if (!session) return;
    purgeDay(this, PeopleServices{.repo = &repo_, .session = session, .sync = sync}, activity.id(), day, true);
}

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

void TodayScreen::start()
{
    const TodayChoice& c = choice_;
    if (!c.activity) return;
    DutyActions actions = context().actions();
    const QString id = c.selectedExtra ? actions.ensureExtraDuty(*c.activity, c.shownDay, *c.selectedExtra)
                                       : actions.ensureDuty(*c.activity, c.shownDay, c.shift);
    if (const auto person = Lookups::person(repo_, repo_.userId())) {
        QList<CrewRole> possible;
        for (CrewRole r : person->seats(prefs().creatorActsAsAllRoles()))
            if (c.activity->crewRoles().contains(r)) possible.append(r);
        if (const auto duty = Lookups::duty(repo_, id); duty && possible.size() == 1 && !duty->slot(possible.first()))
            actions.takeSeat(*duty, possible.first(), *person);
    }
    if (const auto duty = Lookups::duty(repo_, id)) actions.fillFromRoster(*duty, *c.activity);
    actions.finishEarlier(id);
}

namespace {

QCoro::Task<> todayFinish(QPointer<QWidget> page, Repo& repo, QString dutyId, DutyActions::Clock clock)
{
    const bool yes = co_await confirm(page, QStringLiteral("Finish this duty?"),
                                      QStringLiteral("The duty ends here and everything is kept: the crew, the flights and the documents. "
                                                     "You can then start a new duty (for example after a crew change), or reopen this one "
                                                     "if you pressed it by mistake."),
                                      QStringLiteral("Finish duty"));
    if (!yes) co_return;
    const auto duty = Lookups::duty(repo, dutyId);
    const auto person = Lookups::person(repo, repo.userId());
    if (duty && person) DutyActions(repo, clock).finish(*duty, *person);
}

QCoro::Task<> todayPickDate(QPointer<QWidget> page, UiPrefs* prefs, QString shown)
{
    const auto parsed = tryParseIsoDay(shown);
    const QDate today = localNow().date();
    const AskDayOptions options{.initial = parsed.value_or(today), .first = QDate(2024, 1, 1), .last = today.addDays(60),
                                .key = QStringLiteral("duty-day-picker")};
    const std::optional<QDate> day = co_await askDay(page, QStringLiteral("Pick a day"), options);
    if (day && page) prefs->setMissionDate(*day);
}

} // namespace

void TodayScreen::rebuild()
{
    pending_ = false;
    UiPrefs& p = prefs();
    const QDateTime t = now();
    choice_ = TodayChoice::of(repo_, p, t);
    preselect();

    QVBoxLayout* column = body_->columnLayout();
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the page at once (lookups of the page no longer find it), deleted once
            // the event that may be running in it is over.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const TodayContext ctx = context();
    const TodayChoice& c = choice_;
    Repo& repo = repo_;
    UiPrefs* prefs = &p;
    TodayActions actions{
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

    column->addWidget(DutyViews::dateRow(c, t, actions));
    if (QWidget* notice = DutyViews::dayStateNotice(ctx, c)) column->addWidget(notice);
    std::optional<GenericMission> kind;
    for (GenericMission k : allGenericMissions)
        if (p.missionKind == name(k)) kind = k;
    if (kind) {
        column->addWidget(genericMissionPanel(ctx, *kind, c.shownDay));
    } else if (!c.activity) {
        column->addWidget(new EmptyHint(QStringLiteral("domain_disabled"),
                                        QStringLiteral("No base or activity configured yet.\nThe office or a creator can add them in the Admin section.")));
    } else {
        column->addWidget(DutyViews::selectors(ctx, c, actions));
        if (!c.seesCrewWork) column->addWidget(officeOverview(ctx, c.shownDay));
        else column->addWidget(DutyViews::assignedDuty(ctx, c, actions));
        switch (c.view()) {
        case DutyView::none: break;
        case DutyView::start:
            if (QWidget* v = DutyViews::startDuty(c, actions)) column->addWidget(v);
            break;
        case DutyView::closed: column->addWidget(DutyViews::closedDay(ctx, *c.duty, *c.activity)); break;
        case DutyView::finished: column->addWidget(DutyViews::finishedDuty(ctx, *c.duty, *c.activity)); break;
        case DutyView::open: {
            const Duty& duty = *c.duty;
            column->addWidget(new CrewAlarmPanel(repo_, duty.id(), duty.activityId(), true, false));
            column->addWidget(new AlarmReadinessCard(repo_, duty.id(), alarmReadiness_));
            column->addWidget(dutyCard(ctx, duty, *c.activity));
            if (QWidget* expiry = dutyExpiryCard(repo_, duty, t, [this] {
                    if (const auto& open = pageOpeners().section) open(parentWidget(), QStringLiteral("skills"));
                }))
                column->addWidget(expiry);
            column->addWidget(myTasksCard(ctx, duty));
            if (QWidget* flights = flightsCard(ctx, duty, *c.activity)) column->addWidget(flights);
            column->addWidget(passengersCargoCard(ctx, duty));
            if (MeteoCard* meteo = MeteoCard::make(repo_, duty)) column->addWidget(meteo);
            column->addWidget(dutyDocumentsCard(ctx, duty, *c.activity));
            column->addWidget(new ReadingCard(repo_, duty));
            if (c.person && (c.person->isSecretary() || c.person->isAdmin() || duty.includes(c.person->id()))) {
                const QString dutyId = duty.id();
                const DutyActions::Clock clock = ctx.clock;
                QPushButton* finish = TodayParts::button(QStringLiteral("finish-duty"), QStringLiteral("flag"), QStringLiteral("Finish duty"), {});
                connect(finish, &QPushButton::clicked, finish, [finish, &repo, dutyId, clock] { todayFinish(finish, repo, dutyId, clock); });
                const Activity activity = *c.activity;
                const QString day = c.shownDay;
                QPushButton* close = TodayParts::button(QStringLiteral("close-duty"), QStringLiteral("event_busy"), QStringLiteral("Close duty"), {});
                close->setProperty("danger", true);
                connect(close, &QPushButton::clicked, this, [this, activity, day] { closeDay(activity, day); });
                column->addWidget(TodayParts::row({finish, close}, true));
            }
            break;
        }
        }
    }
    if (c.person && (c.seesCrewWork || ManageDuties::managesAnyDuty(*c.person)))
        column->addWidget(TodayParts::row({manageDutiesButton(repo_, &p, ctx.clock)}, true));
    column->addStretch();
    frame_->setOn(c.offCurrent);
}
