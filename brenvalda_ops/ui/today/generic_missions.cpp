/*
 * Handles duties of the generic mission kinds: a panel lists one day's missions of a kind, and
 * each mission has its own page. Starting one writes a new duty to the repo and then opens its
 * page by id. The page keeps just that id and reads the duty, its kind and the activity from the
 * repo whenever its content is built. Deleting is a coroutine that checks rights and flights, asks
 * the user, marks the duty as deleted and leaves the page.
 */
#include "ui/today/generic_missions.h"

#include "duty/duty_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/for_you/duty_tasks_card.h"
#include "ui/maintenance/maintenance_flight_card.h"
#include "ui/today/duty_card.h"
#include "ui/today/duty_documents.h"
#include "ui/today/flight_frames.h"
#include "ui/today/paxcargo_card.h"
#include "ui/today/training_card.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// There is no default branch, so a compiler that warns about unhandled enumerators can point here
// when a kind is added. The return after the switch serves values outside the four cases.
QString genericMissionsIcon(GenericMission kind)
{
    switch (kind) {
    case GenericMission::freeFlight: return QStringLiteral("flight_takeoff");
    case GenericMission::training: return QStringLiteral("school");
    case GenericMission::ferryFlight: return QStringLiteral("connecting_airports");
    case GenericMission::maintenanceFlight: return QStringLiteral("build");
    }
    return QStringLiteral("flight");
}

// Shared by the refusal message and the tooltip of the disabled delete button, so both give the
// same reason.
const QString genericMissionsMayNotDelete =
    QStringLiteral("Only its crew, base and people managers and the operation centre of its region may delete this duty.");

// A coroutine that outlives the click that started it. The id and kind are therefore taken by
// value and the page as a QPointer, while the repo is a reference and must live until the
// coroutine ends.
QCoro::Task<> genericMissionsDelete(QPointer<QWidget> page, Repo& repo, QString dutyId, GenericMission kind)
{
    if (!page) co_return;
    // The server takes the deletion only from those who may change the duty.
    const std::optional<Person> me = repo.signedInPerson();
    const std::optional<Duty> duty = Lookups::duty(repo, dutyId);
    // The rights are checked again here because the button's enabled state dates from the last
    // build, and the duty or the signed-in person may have changed since. A missing person or duty
    // counts as a refusal.
    if (!me || !duty || !DutyRules::canChange(*me, *duty, repo)) {
        showMessage(page, genericMissionsMayNotDelete, {.error = true});
        co_return;
    }
    if (!Lookups::flightsOf(repo, dutyId).isEmpty()) {
        showMessage(page, QStringLiteral("Delete its flights first, the logbooks use them."), {.error = true});
        co_return;
    }
    // The coroutine is suspended while the question is open, so the page can be destroyed before
    // the answer comes.
    const bool yes = co_await confirm(page, "Delete " + label(kind).toLower() + " mission?",
                                      QStringLiteral("The mission and its crew list are removed."), QStringLiteral("Delete"));
    // Nothing is written if the page has gone meanwhile, even after a yes.
    if (!yes || !page) co_return;
    // The record stays and just gets its _deleted field set; build() then shows the empty hint for
    // it through isDeleted().
    repo.patch(Duty::recordType, dutyId, FieldChanges{{QStringLiteral("_deleted"), true}});
    popPage(page);
}

} // namespace

QString GenericMissions::startLabel(GenericMission kind)
{
    if (kind == GenericMission::freeFlight) return QStringLiteral("Start Free Flight Mission");
    return "Start " + label(kind).toLower() + " mission";
}

// Each part is added on its own, so a gap just shortens the title: with no helicopter and no
// commander, what remains is the kind's label without a separator.
QString GenericMissions::title(const RecordLookup& lookup, const Duty& duty)
{
    const std::optional<GenericMission> kind = genericMissionOf(duty);
    QStringList parts{kind ? label(*kind) : QStringLiteral("Mission")};
    if (const std::optional<Helicopter> h = Lookups::helicopter(lookup, duty.helicopterId()))
        parts.append(h->record().str("registration").value_or(QString()));
    // A commander slot can exist with nobody in it, so both the slot and its user id are tested
    // before the person is looked up.
    if (const std::optional<CrewSlot> commander = duty.slot(CrewRole::commander); commander && commander->userId)
        if (const std::optional<Person> p = Lookups::person(lookup, *commander->userId)) parts.append(p->lastName());
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> GenericMissions::start(QWidget* page, const TodayContext& ctx, GenericMission kind, const QString& isoDay)
{
    // Checked before anything is written, because build() needs this activity too: a duty written
    // without it would open on the empty hint instead of its cards.
    if (!GenericMissionLookups::genericActivity(*ctx.repo, kind)) {
        showMessage(page, label(kind) + " missions are not set up on the server yet. Please sync and try again.", {.error = true});
        return std::nullopt;
    }
    const QString id = newDutyId(kind, isoDay);
    const std::optional<QString>& me = ctx.repo->userId();
    // An empty user id is treated like a missing one, so dutyFields never receives an empty string
    // as the person. The time is passed in UTC.
    ctx.repo->patch(Duty::recordType, id, dutyFields(kind, isoDay, me && !me->isEmpty() ? me : std::nullopt, ctx.now().toUTC()));
    // Must follow the patch, since the page finds the duty in the repo by this id.
    open(page, ctx, id);
    return id;
}

void GenericMissions::open(QWidget* from, const TodayContext& ctx, const QString& dutyId)
{
    auto* screen = new GenericMissionScreen(ctx, dutyId);
    pushPage(from, screen);
}

// The missions are read once, while the panel is being made; nothing in this function refreshes
// the rows later.
QWidget* genericMissionPanel(const TodayContext& ctx, GenericMission kind, const QString& isoDay)
{
    // The title line and the note stand centred over the day's missions.
    auto* card = new SectionCard(QString());
    card->setObjectName("generic-panel-" + name(kind));
    // The card's own header is hidden because the title row below replaces it; the stretches on
    // both sides of that row keep the icon and text centred.
    card->header()->hide();
    auto* titleRow = new QWidget;
    titleRow->setObjectName(QStringLiteral("generic-panel-title"));
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addStretch(1);
    titleLayout->addWidget(new IconLabel(genericMissionsIcon(kind), 22, displayThemeOf(card).scheme.primary));
    auto* title = new QLabel(label(kind) + " · " + formDate(isoDay));
    title->setProperty("textStyle", QStringLiteral("titleMedium"));
    titleLayout->addWidget(title);
    titleLayout->addStretch(1);
    card->addWidget(titleRow);
    auto* note = TodayParts::text("Not tied to a base: a rental, a flight that starts somewhere else, a " + label(kind).toLower() +
                                      ". Nothing is filled in for you; choose the helicopter, the crew and the flights.",
                                  true);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter);
    card->addWidget(note);
    for (const Duty& duty : GenericMissionLookups::genericMissions(*ctx.repo, {.isoDate = isoDay, .type = kind})) {
        // Copied for the click handler, which runs long after the loop's duty is gone.
        const QString id = duty.id();
        const qsizetype flights = Lookups::flightsOf(*ctx.repo, id).size();
        QWidget* row = TodayParts::listRow("generic-mission-" + id, genericMissionsIcon(kind), GenericMissions::title(*ctx.repo, duty),
                                           QString::number(flights) + " flight(s)",
                                           {TodayParts::button("generic-open-" + id, QStringLiteral("chevron_right"), QString(),
                                                               [card, ctx, id] { GenericMissions::open(card, ctx, id); })});
        card->addWidget(row);
    }
    // Becomes null when the card is destroyed, so a late click starts nothing.
    QPointer<QWidget> anchor(card);
    card->addWidget(TodayParts::row({TodayParts::button("generic-" + name(kind), QStringLiteral("play_arrow"), GenericMissions::startLabel(kind),
                                                        [anchor, ctx, kind, isoDay] {
                                                            if (anchor) GenericMissions::start(anchor, ctx, kind, isoDay);
                                                        },
                                                        true)},
                                    true));
    return card;
}

// The context is copied into the screen, but its repo is held by pointer and must outlive the
// screen.
GenericMissionScreen::GenericMissionScreen(const TodayContext& ctx, const QString& dutyId, QWidget* parent)
    : QWidget(parent), ctx_(ctx), dutyId_(dutyId)
{
    setObjectName(QStringLiteral("generic-mission-screen"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The callback uses the members and not the constructor's parameters, whose references may be
    // dead by the time it runs. The layout makes the builder a child of the screen, so the
    // captured this stays valid for it.
    builder_ = new RepoBuilder(*ctx_.repo, [this] { return build(); });
    l->addWidget(builder_);
}

// Holds no state between calls: each one makes a new widget tree from what the repo contains at
// that moment.
QWidget* GenericMissionScreen::build()
{
    const std::optional<Duty> duty = Lookups::duty(*ctx_.repo, dutyId_);
    // Each lookup depends on the one before: no duty gives no kind, and no kind gives no activity.
    // Past the check below, all three can be dereferenced.
    const std::optional<GenericMission> kind = duty ? genericMissionOf(*duty) : std::nullopt;
    const std::optional<Activity> activity = kind ? GenericMissionLookups::genericActivity(*ctx_.repo, *kind) : std::nullopt;
    if (!duty || duty->isDeleted() || !kind || !activity) {
        auto* gone = new PageScaffold(QStringLiteral("Mission"), new EmptyHint(QStringLiteral("flight_land"), QStringLiteral("This mission was deleted.")));
        return gone;
    }
    auto* body = new PageBody(900);
    auto* intro = new SectionCard(QStringLiteral("Everything is yours to set"),
                                  {.subtitle = QStringLiteral("No defaults from an activity, the roster or a base: choose the helicopter and crew, then add flights."),
                                   .icon = genericMissionsIcon(*kind)});
    body->addWidget(intro);
    body->addWidget(dutyCard(ctx_, *duty, *activity));
    if (*kind == GenericMission::training) body->addWidget(trainingCard(*ctx_.repo, *duty));
    if (*kind == GenericMission::maintenanceFlight) body->addWidget(new MaintenanceFlightCard(*ctx_.repo, dutyId_));
    body->addWidget(myTasksCard(ctx_, *duty));
    // The tasks grid needs a non-empty user id, a person record for it and a checklist for this
    // duty; if one is missing, the grid is left out and the other cards still appear.
    if (const std::optional<QString>& me = ctx_.repo->userId(); me && !me->isEmpty())
        if (const std::optional<Person> person = Lookups::person(*ctx_.repo, *me))
            if (const std::optional<DutyChecklist> checklist = DutyChecklist::forDuty(*ctx_.repo, *person, *duty, ctx_.now()))
                body->addWidget(dutyTasksGrid(*ctx_.repo, *checklist, *person));
    // The card is nullptr for an activity that needs neither flight plan nor loadsheet, so it is
    // tested before being added.
    if (QWidget* flights = flightsCard(ctx_, *duty, *activity)) body->addWidget(flights);
    body->addWidget(passengersCargoCard(ctx_, *duty));
    // The stretch comes last to take up spare height, which keeps the cards at the top.
    body->columnLayout()->addStretch();
    auto* page = new PageScaffold(label(*kind) + " · " + formDate(duty->date()), body);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("generic-delete"));
    remove->setIcon(materialIcon(QStringLiteral("delete")));
    // Offered as the manage duties page offers it: only to whom the server's rule lets change it.
    const std::optional<Person> viewer = ctx_.repo->signedInPerson();
    // With nobody signed in, this is false and the button stays visible but disabled.
    const bool mayChange = viewer && DutyRules::canChange(*viewer, *duty, *ctx_.repo);
    remove->setEnabled(mayChange);
    remove->setToolTip(mayChange ? QStringLiteral("Delete this mission") : genericMissionsMayNotDelete);
    // The handler gets copies and a guarded pointer instead of this, because the deletion goes on
    // after the click returns and can outlast the screen. The guard is on the screen and not on
    // the scaffold made here, as another build makes a new scaffold.
    QPointer<QWidget> self(this);
    Repo& repo = *ctx_.repo;
    const QString id = dutyId_;
    const GenericMission k = *kind;
    connect(remove, &QToolButton::clicked, remove, [self, &repo, id, k] { genericMissionsDelete(self, repo, id, k); });
    page->addAction(remove);
    return page;
}
