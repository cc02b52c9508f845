#include "ui/today/flight_frames.h"

#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/today/last_flights.h"

#include "duty/duty_rules.h"
#include "duty/tasking.h"
#include "flight/flight_log.h"
#include "flight/flight_merge.h"
#include "flight/leg_merge.h"
#include "forms/form_catalog.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/widgets/page_openers.h"
#include "ui/shared/duty/planned_for_duty.h"
#include "ui/forms/ofp_leg_card.h"
#include "ui/today/expected_flights.h"
#include "ui/today/tasking_card.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/section_card.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QFrame>
#include <QHash>
#include <QSet>

#include <limits>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString legLabel(const Leg& leg)
{
    QStringList places;
    for (const QString& p : {leg.from(), leg.to()})
        if (!p.trimmed().isEmpty()) places.append(p);
    QStringList parts;
    if (!leg.lid().isEmpty()) parts.append(leg.lid());
    if (!places.isEmpty()) parts.append(places.join(QStringLiteral(" → ")));
    return parts.join(QStringLiteral(" · "));
}

namespace {

// The leg each duty's flights card shows open: "-" after the user closed it, else the leg
// opened last; none at first (the duty's last leg). Kept while the program runs, since the tab
// builds its cards anew on every change of the store; so are the leg cards' open groups.
struct FlightsCardMemory {
    QHash<QString, QString> openLegs;
    QVariantMap legGroups;
};

QHash<QString, QString>& flightsOpenLegs(const Repo& repo) { return StoreState::of<FlightsCardMemory>(repo).openLegs; }

// The people whose devices recorded the leg's flight: "from " and their names, once each.
QString flightsSources(const RecordLookup& repo, const Leg& leg)
{
    const auto log = LandingSiteLookups::flightLog(repo, leg.flightLogId());
    if (!log) return {};
    QStringList names;
    const FlightMerge group = FlightMerge::of(repo, *log);
    for (const FlightLog& f : group.recordings()) {
        const auto person = Lookups::person(repo, f.recordedBy());
        const QString name = person ? person->fullName() : QStringLiteral("someone");
        if (!names.contains(name)) names.append(name);
    }
    return "from " + names.join(QStringLiteral(", "));
}

// An open leg's details: its values edited in place, as in the flight plan, the way into the
// plan and the merge with the leg before.
QWidget* flightsLegDetails(Repo& repo, const QString& flightId, const Leg& leg, int number, const QString& previousId,
                           const DutyActions::Clock& clock)
{
    auto* details = new QWidget;
    details->setObjectName("flight-leg-details-" + leg.id());
    auto* dl = new QVBoxLayout(details);
    dl->setContentsMargins(28, 0, 0, 0);
    if (const auto fctx = formContext(repo, flightId, clock ? clock() : QDateTime::currentDateTime())) {
        QVariantMap* groups = &StoreState::of<FlightsCardMemory>(repo).legGroups;
        dl->addWidget(new OfpLegCard(repo, *fctx, leg, {.number = number, .expanded = true, .dutyView = true, .state = groups}));
    }
    QPushButton* plan = TodayParts::button("flight-open-plan-" + leg.id(), QStringLiteral("description"), QStringLiteral("Flight plan"), {});
    QObject::connect(plan, &QPushButton::clicked, plan, [plan, &repo, flightId] { openForm(plan, repo, flightId); });
    QWidget* merge = nullptr;
    if (!previousId.isEmpty()) {
        merge = TodayParts::button("merge-previous-" + leg.id(), QStringLiteral("merge"), QStringLiteral("Merge with previous"),
                                   [&repo, previousId, legId = leg.id(), clock] {
                                       const auto a = Lookups::leg(repo, previousId);
                                       const auto b = Lookups::leg(repo, legId);
                                       if (a && b) DutyActions(repo, clock).mergeLegs(*a, *b);
                                   });
    }
    dl->addWidget(TodayParts::row({plan, merge}));
    return details;
}

// One leg: its header toggles it open; open, its details. A closed leg's details are built when
// it is first opened: a duty of many legs shows one of them open.
QWidget* flightsLegCard(Repo& repo, const QString& dutyId, const FormRecord& flight, const Leg& leg, int number, bool open,
                        const std::optional<Leg>& previous, const DutyActions::Clock& clock)
{
    auto* box = new QWidget;
    box->setObjectName("flight-leg-" + leg.id());
    box->setProperty("open", open);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    const QString label = legLabel(leg);
    QStringList times;
    for (const QString& t : {leg.blockOff(), leg.takeoff(), leg.landing(), leg.blockOn()})
        if (!t.isEmpty()) times.append(t);
    const QString legId = leg.id();
    const QString flightId = flight.id();
    const QString previousId = previous ? previous->id() : QString();
    // Toggled in place: the leg opened closes the one open before it, in this card only.
    l->addWidget(TodayParts::tapRow(
        "flight-leg-header-" + leg.id(), QStringLiteral("flight"),
        "Leg " + QString::number(number) + (label.isEmpty() ? QString() : " · " + label), times.join(QStringLiteral(" – ")), {},
        [box, &repo, dutyId, legId, flightId, number, previousId, clock] {
            const bool opening = !box->property("open").toBool();
            flightsOpenLegs(repo)[dutyId] = opening ? legId : QStringLiteral("-");
            QWidget* card = box;
            while (card->parentWidget() && card->objectName() != u"flights-card") card = card->parentWidget();
            for (QWidget* other : card->findChildren<QWidget*>()) {
                if (!other->objectName().startsWith(u"flight-leg-") || !other->property("open").isValid()) continue;
                const bool on = opening && other == box;
                other->setProperty("open", on);
                if (auto* d = other->findChild<QWidget*>("flight-leg-details-" + other->objectName().mid(11))) d->setVisible(on);
            }
            // The leg as the store holds it now: the card may be older than the last change.
            if (opening && !box->findChild<QWidget*>("flight-leg-details-" + legId))
                if (const std::optional<Leg> now = Lookups::leg(repo, legId)) {
                    QWidget* details = flightsLegDetails(repo, flightId, *now, number, previousId, clock);
                    box->layout()->addWidget(details);
                    details->show();
                }
        }));
    const QString sources = flightsSources(repo, leg);
    if (!sources.isEmpty()) {
        QLabel* line = TodayParts::text(sources, true);
        line->setObjectName("flight-sources-" + leg.id());
        l->addWidget(line);
    }
    if (open) l->addWidget(flightsLegDetails(repo, flightId, leg, number, previousId, clock));
    return box;
}

} // namespace

namespace {

// The duty's flights and legs, the leg shown open, and how the planned flights sit among them,
// read once before the card is built.
struct FlightsCardFacts {
    const TodayContext& ctx;
    const Duty& duty;
    Repo& repo;
    QString dutyId;
    DutyActions::Clock clock;
    QList<std::pair<FormRecord, QList<Leg>>> withLegs;
    QList<Leg> allLegs;
    int troubled = 0;
    QString shown;
    QList<PlannedBlock> blocks;
    QHash<QString, int> blockOfLeg;
    QList<int> waiting;
    QSet<QString> overdue;
    bool mayDecide = false;
};

FlightsCardFacts flightsCardFacts(const TodayContext& ctx, const Duty& duty)
{
    Repo& repo = *ctx.repo;
    FlightsCardFacts f{.ctx = ctx, .duty = duty, .repo = repo, .dutyId = duty.id(), .clock = ctx.clock};
    for (const FormRecord& flight : Lookups::flightsOf(repo, duty.id())) {
        const auto fctx = formContext(repo, flight.id(), ctx.now());
        if (!fctx || !fctx->formType().status(*fctx).complete) ++f.troubled;
        const QList<Leg> legs = Lookups::legsOf(repo, flight.id());
        if (legs.isEmpty()) continue;
        f.allLegs += legs;
        f.withLegs.append({flight, legs});
    }
    // The shown leg: none once the user closed it, the leg opened last, else the duty's last.
    const QString opened = flightsOpenLegs(repo).value(f.dutyId);
    if (opened == u"-") f.shown.clear();
    else if (std::any_of(f.allLegs.begin(), f.allLegs.end(), [&](const Leg& l) { return l.id() == opened; })) f.shown = opened;
    else if (!f.allLegs.isEmpty()) f.shown = f.allLegs.last().id();
    return f;
}

// Planned flights: the blocks, which leg flies which, and those still waiting.
void flightsCardPlanned(FlightsCardFacts& f)
{
    Repo& repo = f.repo;
    f.blocks = PlannedLinks::blocks(repo, f.duty);
    for (int b = 0; b < f.blocks.size(); ++b)
        for (const QString& legId : PlannedLinks::legsOf(repo, f.duty, f.blocks[b])) f.blockOfLeg.insert(legId, b);
    for (int b = 0; b < f.blocks.size(); ++b)
        if (std::find(f.blockOfLeg.cbegin(), f.blockOfLeg.cend(), b) == f.blockOfLeg.cend()) f.waiting.append(b);
    for (const PlannedBlock& b : PlannedLinks::unlinked(repo, f.duty)) f.overdue.insert(b.id);
    const auto me = repo.signedInPerson();
    // A decision is written on the duty.
    f.mayDecide = me && DutyRules::canChange(*me, f.duty, repo);
}

// "Last flight" and "New flight" in the card's header.
QWidget* flightsCardButtons(const FlightsCardFacts& f)
{
    Repo& repo = f.repo;
    const Duty& duty = f.duty;
    const QString dutyId = f.dutyId;
    const DutyActions::Clock clock = f.clock;
    auto* buttons = new QWidget;
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    QPointer<QWidget> buttonsGuard = buttons;
    bl->addWidget(TodayParts::button(QStringLiteral("last-flight"), QStringLiteral("history"), QStringLiteral("Last flight"),
                                     [buttonsGuard, &repo, duty] { LastFlights::show(buttonsGuard, repo, duty); }));
    // A leg is the duty's work: offered to those who may change the duty.
    const auto me = repo.signedInPerson();
    if (me && DutyRules::canChange(*me, duty, repo))
        bl->addWidget(TodayParts::button(QStringLiteral("new-flight"), QStringLiteral("add"), QStringLiteral("New flight"), [&repo, dutyId, clock] {
            if (const auto d = Lookups::duty(repo, dutyId)) flightsOpenLegs(repo)[dutyId] = DutyActions(repo, clock).addFlightLeg(*d);
        }));
    return buttons;
}

auto flightsDropOnto(Repo& repo, const Duty& duty, const PlannedBlock& block)
{
    return [&repo, duty, block](const QString& legId) { ExpectedBoxes::drop(repo, duty, legId, block); };
}

// A planned flight no leg flies yet, in a slot keyed by its block.
QWidget* flightsWaitingSlot(const FlightsCardFacts& f, const PlannedBlock& block)
{
    QWidget* card = ExpectedBoxes::plannedWaiting(f.ctx, f.duty, block, f.overdue.contains(block.id),
                                                  flightsDropOnto(f.repo, f.duty, block), f.mayDecide);
    auto* keyed = new QWidget;
    keyed->setObjectName("planned-slot-" + block.id);
    auto* kl = new QVBoxLayout(keyed);
    kl->setContentsMargins(0, 0, 0, 0);
    kl->addWidget(card);
    return keyed;
}

// "Probably one flight": this leg lands when the next takes off.
QWidget* flightsMergeHint(const FlightsCardFacts& f, const Leg& leg, const Leg& next)
{
    Repo& repo = f.repo;
    const DutyActions::Clock clock = f.clock;
    const QString first = leg.id(), second = next.id();
    auto* merge = TodayParts::button("merge-" + leg.id(), QStringLiteral("merge"), QStringLiteral("Merge"), [&repo, first, second, clock] {
        const auto a = Lookups::leg(repo, first);
        const auto b = Lookups::leg(repo, second);
        if (a && b) DutyActions(repo, clock).mergeLegs(*a, *b);
    });
    auto* hint = TodayParts::listRow("suggest-merge-" + leg.id(), QStringLiteral("merge"),
                                     "Landing " + normalizeTime(leg.landing()).value_or(QString()) + " and takeoff " +
                                         normalizeTime(next.takeoff()).value_or(QString()) + ": probably one flight.",
                                     {}, {merge});
    styleFromLook(hint, [](const DisplayTheme& theme) {
        const QColor orange = ScreenColours::of(theme).orange;
        QColor tint = orange;
        tint.setAlpha(26);
        return QStringLiteral("color: %1; background: %2;").arg(cssColour(orange), cssColour(tint));
    });
    return hint;
}

QWidget* flightsAddBreakRow(const FlightsCardFacts& f, const Leg& leg)
{
    Repo& repo = f.repo;
    const QString dutyId = f.dutyId;
    const DutyActions::Clock clock = f.clock;
    const QString legId = leg.id();
    auto* add = TodayParts::button("add-break-" + leg.id(), {}, QStringLiteral("Add OFP Break?"), [&repo, dutyId, legId, clock] {
        const auto d = Lookups::duty(repo, dutyId);
        const auto l = Lookups::leg(repo, legId);
        if (d && l) DutyActions(repo, clock).addOfpBreak(*d, *l);
    });
    return TodayParts::row({add}, true);
}

// The frame of the j-th leg of a flight: its drag handle while planned flights exist, the planned
// flight it flies, the leg itself, a merge hint and the way to add an OFP break after it.
QFrame* flightsLegFrame(const FlightsCardFacts& f, const FormRecord& flight, const QList<Leg>& legs, int j, QWidget* notPlanned)
{
    const Leg& leg = legs[j];
    const auto mapped = f.blockOfLeg.constFind(leg.id());
    auto* frame = new QFrame;
    frame->setObjectName("flight-frame-" + leg.id());
    frame->setFrameShape(QFrame::StyledPanel);
    auto* outer = new QHBoxLayout(frame);
    if (!f.blocks.isEmpty()) {
        const QString label = legLabel(leg);
        const bool linked = mapped != f.blockOfLeg.cend();
        QPointer<QWidget> target(notPlanned);
        outer->addWidget(ExpectedBoxes::dragHandle(leg.id(), label.isEmpty() ? "Flight " + QString::number(j + 1) : label,
                                                     [target, linked] { if (target && linked) target->show(); },
                                                     [target] { if (target) target->hide(); }),
                         0, Qt::AlignTop);
    }
    auto* fl = new QVBoxLayout;
    outer->addLayout(fl, 1);
    if (mapped != f.blockOfLeg.cend()) {
        const PlannedBlock& block = f.blocks[*mapped];
        fl->addWidget(ExpectedBoxes::expectedTarget(f.ctx, f.duty, block, ExpectedBoxes::applyOf(f.repo, leg),
                                                    flightsDropOnto(f.repo, f.duty, block), f.mayDecide, true));
    }
    const int at = static_cast<int>(f.allLegs.indexOf(leg));
    const std::optional<Leg> previous = at > 0 ? std::optional(f.allLegs[at - 1]) : std::nullopt;
    fl->addWidget(flightsLegCard(f.repo, f.dutyId, flight, leg, j + 1, f.shown == leg.id(), previous, f.clock));
    if (at + 1 < f.allLegs.size() && LegMerge::suggest(leg, f.allLegs[at + 1])) fl->addWidget(flightsMergeHint(f, leg, f.allLegs[at + 1]));
    if (j + 1 < legs.size()) fl->addWidget(flightsAddBreakRow(f, leg));
    return frame;
}

} // namespace

QWidget* flightsCard(const TodayContext& ctx, const Duty& duty, const Activity& activity)
{
    if (!activity.requiresForm(QStringLiteral("ofp")) && !activity.requiresForm(QStringLiteral("loadsheet"))) return nullptr;
    Repo& repo = *ctx.repo;
    const QString dutyId = duty.id();
    const DutyActions::Clock clock = ctx.clock;

    ExpectedBoxes::syncOfpBreaks(repo, duty, clock);
    PlannedForDuty::sync(repo, duty);
    FlightsCardFacts f = flightsCardFacts(ctx, duty);
    const QString summary = f.allLegs.isEmpty() ? QStringLiteral("No flights yet on this duty.") : counted(f.allLegs.size(), QStringLiteral("flight"));
    QString warning;
    if (f.troubled == 1) warning = QStringLiteral("1 flight has something missing");
    else if (f.troubled > 1) warning = QString::number(f.troubled) + " flights have something missing";

    QWidget* buttons = flightsCardButtons(f);
    flightsCardPlanned(f);

    const bool tasked = duty.helicopterId() && TaskingLookups::activeTasking(repo, *duty.helicopterId(), ctx.now());
    auto* section = new CollapsibleSection(QStringLiteral("mission.flights"), QStringLiteral("Flights"),
                                           {.icon = QStringLiteral("flight_takeoff"), .summary = summary, .trailing = buttons,
                                            .warning = warning,
                                            .initiallyOpen = tasked || !PlannedForDuty::waitingFor(repo, duty, ctx.now()).isEmpty()});
    section->setObjectName(QStringLiteral("flights-card"));
    if (QWidget* tasking = taskingCard(ctx, duty)) section->addWidget(tasking);

    // Shown only while a leg linked to a planned flight is dragged.
    auto* notPlanned = ExpectedBoxes::noExpectedTarget([&repo, duty](const QString& legId) { ExpectedBoxes::drop(repo, duty, legId, std::nullopt); });
    notPlanned->hide();
    section->addWidget(notPlanned);
    int cursor = 0;
    const auto waitingBefore = [&](double key) {
        for (; cursor < f.waiting.size() && f.waiting[cursor] < key; ++cursor)
            section->addWidget(flightsWaitingSlot(f, f.blocks[f.waiting[cursor]]));
    };
    double running = -0.5;

    for (int fi = 0; fi < f.withLegs.size(); ++fi) {
        const QList<Leg>& legs = f.withLegs[fi].second;
        for (int j = 0; j < legs.size(); ++j) {
            const auto mapped = f.blockOfLeg.constFind(legs[j].id());
            const double orderKey = mapped != f.blockOfLeg.cend() ? *mapped : running + 0.001;
            running = orderKey;
            waitingBefore(orderKey);
            section->addWidget(flightsLegFrame(f, f.withLegs[fi].first, legs, j, notPlanned));
        }
        if (fi + 1 < f.withLegs.size()) {
            const QString nextId = f.withLegs[fi + 1].first.id();
            section->addWidget(ExpectedBoxes::ofpBreakBar("ofp-break-" + nextId, QStringLiteral("OFP Break"), [&repo, dutyId, nextId, clock] {
                if (const auto d = Lookups::duty(repo, dutyId)) DutyActions(repo, clock).removeOfpBreak(*d, nextId);
            }));
        }
    }
    waitingBefore(std::numeric_limits<double>::infinity());
    if (!f.allLegs.isEmpty())
        section->addWidget(ExpectedBoxes::ofpBreakBar(QStringLiteral("ofp-break-end"), QStringLiteral("Automatic OFP Break - End of flight list"), {}));
    return section;
}
