/*
 * Lets the user set which cabin role sits on which seat, for one activity and one configuration of
 * a helicopter at a time. What is picked on the card lives in state looked up by store and
 * helicopter, while the seat plan itself is written to the helicopter's "seating" field. fill()
 * works out the activity and configuration to show, then builds the menus, role chips and cabin
 * view around one plan and one save function. A menu choice updates the picked state and queues
 * another fill().
 */
#include "ui/admin/heli_seating_card.h"

#include "duty/seating.h"
#include "mb/mb_definition.h"
#include "model/activity.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/section_card.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// What is picked on one helicopter's card. An empty id, or one that no longer matches, makes the
// card fall back to a default; no role means that a tap can only free a seat.
struct HeliSeatingChoice {
    QString activityId;
    QString configId;
    std::optional<CrewRole> role;
};

// The type under which the store's state is looked up. It is kept outside the card, so a card
// built again for the same helicopter finds the earlier picks.
struct HeliSeatingChoices {
    QHash<QString, HeliSeatingChoice> byHelicopter;
};

QHash<QString, HeliSeatingChoice>& heliSeatingChoices(const Repo& repo) { return StoreState::of<HeliSeatingChoices>(repo).byHelicopter; }

// Commander and co-pilot are left out because their places are fixed in the view. An activity with
// no other role gives an empty list and is not offered on the card.
QList<CrewRole> heliSeatingCabinRoles(const Activity& activity)
{
    QList<CrewRole> out;
    for (const CrewRole r : activity.crewRoles())
        if (r != CrewRole::commander && r != CrewRole::copilot) out.append(r);
    return out;
}

using HeliSeatingSave = std::function<void(const SeatPlan&)>;

// The activity shown: the one picked, else the first of the helicopter's base, else the first.
std::optional<Activity> heliSeatingActivity(const Repo& repo, const Helicopter& helicopter, const QList<Activity>& eligible,
                                            const HeliSeatingChoice& choice)
{
    std::optional<Activity> activity;
    for (const Activity& a : eligible)
        if (a.id() == choice.activityId) activity = a;
    if (!activity) {
        const QString base = HelicopterLocation::heliBaseId(repo, helicopter);
        // The check on activity inside the loop keeps the first match; without it the last one
        // would win.
        for (const Activity& a : eligible)
            if (!activity && a.record().str(u"baseId").value_or(QString()) == base) activity = a;
    }
    if (!activity && !eligible.isEmpty()) activity = eligible.first();
    return activity;
}

// One chip a cabin role; the chip ticked is the role the next tap on a seat places.
QWidget* heliSeatingRoleChips(Repo& repo, QObject* context, const QString& heliId, const Activity& activity, const SeatPlan& plan,
                              const HeliSeatingSave& savePlan)
{
    // The lookup adds an empty choice for a helicopter not seen before. The reference points into
    // the hash and may be invalidated when an entry is added, so the handler below looks the
    // choice up again instead of capturing it.
    const HeliSeatingChoice& choice = heliSeatingChoices(repo)[heliId];
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    for (const CrewRole role : heliSeatingCabinRoles(activity)) {
        bool placed = false;
        for (const auto& entry : plan) placed = placed || entry.second == role;
        auto* chip = new QPushButton(title(role) + (placed ? QStringLiteral(" (placed)") : QString()));
        chip->setObjectName(QStringLiteral("heli-seating-role-") + key(role));
        chip->setCheckable(true);
        // Ticked before the signal is connected, so showing the stored role does not run the
        // handler.
        chip->setChecked(choice.role == role);
        QObject::connect(chip, &QPushButton::toggled, context, [store = &repo, heliId, role, chips, chip](bool on) {
            // The new role is stored before the other chips are unticked. With A ticked and B
            // tapped, B is stored first; unticking A then runs A's own handler, which finds B
            // rather than A and leaves it. Tapping the ticked chip again clears the pick.
            std::optional<CrewRole>& picked = heliSeatingChoices(*store)[heliId].role;
            if (on) picked = role;
            else if (picked == role) picked.reset();
            // The Clear button is also a child of chips; the test for checkable buttons passes
            // over it.
            if (on)
                for (QPushButton* other : chips->findChildren<QPushButton*>())
                    if (other != chip && other->isCheckable()) other->setChecked(false);
        });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    auto* clear = new QPushButton(materialIcon(QStringLiteral("clear_all")), QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("heli-seating-clear"));
    clear->setFlat(true);
    clear->setEnabled(!plan.isEmpty());
    // An empty plan is saved for the shown activity and configuration only, as savePlan is bound
    // to that pair.
    QObject::connect(clear, &QPushButton::clicked, context, [savePlan] { savePlan({}); });
    chipRow->addWidget(clear);
    return chips;
}

// The cabin from above: a tap on a seat places the picked role there, or frees it.
QWidget* heliSeatingView(Repo& repo, const MbDefinition& def, const SeatPlan& plan, const QString& heliId, const HeliSeatingSave& savePlan)
{
    const auto roleAt = [plan](const QString& station) -> std::optional<CrewRole> {
        for (const auto& [s, r] : plan)
            if (s == station) return r;
        return std::nullopt;
    };
    HelicopterTopViewOptions options;
    // The fixed places are answered before the stations are searched. A station shows the role
    // placed on it; without one, a seat reads "free" and another kind of station shows the key of
    // its kind. An unknown key is shown as its own label.
    options.place = [def, roleAt](const QString& placeKey) -> TopViewPlace {
        if (placeKey == u"pic") return {.label = QStringLiteral("Captain"), .detail = QStringLiteral("fixed"), .filled = true};
        if (placeKey == u"sic") return {.label = QStringLiteral("Co-pilot"), .detail = QStringLiteral("fixed"), .filled = true};
        if (placeKey == u"baggage") return {.label = QStringLiteral("Baggage")};
        for (const MbStation& s : def.stations())
            if (s.id == placeKey) {
                const std::optional<CrewRole> r = roleAt(s.id);
                return {.label = s.label,
                        .detail = r ? title(*r) : s.kind == MbStationKind::seat ? QStringLiteral("free") : key(s.kind),
                        .filled = r.has_value()};
            }
        return {.label = placeKey};
    };
    // The plan is captured as it was when the view was made, so the view has to be built again
    // after a save; otherwise the next tap would start from the old plan.
    options.onTap = [store = &repo, def, plan, heliId, savePlan](const QString& placeKey) {
        std::optional<MbStation> station;
        for (const MbStation& s : def.stations())
            if (s.id == placeKey) station = s;
        // Keys that are no station, and stations that are not seats, take no role.
        if (!station || station->kind != MbStationKind::seat) return;
        // Read at the time of the tap, since the chips change the pick without rebuilding this
        // view. value() leaves the hash as it is.
        const std::optional<CrewRole> picked = heliSeatingChoices(*store).value(heliId).role;
        SeatPlan next = plan;
        std::optional<CrewRole> held;
        for (const auto& [s, r] : plan)
            if (s == placeKey) held = r;
        // A tap frees the seat when no role is picked or when the picked role is the one already
        // sitting there.
        if (held && (!picked || picked == held)) {
            next.removeIf([&](const auto& entry) { return entry.first == placeKey; });
        } else if (picked) {
            // A role has at most one seat: with the picked role on seat 1, a tap on free seat 2
            // removes the entry for seat 1 and then adds the one for seat 2.
            next.removeIf([&](const auto& entry) { return entry.second == *picked; });
            next.append({placeKey, *picked});
        }
        savePlan(next);
    };
    auto* view = new HelicopterTopView(def, options);
    view->setObjectName(QStringLiteral("heli-seating-view"));
    auto* centred = new QWidget;
    auto* centreRow = new QHBoxLayout(centred);
    centreRow->setContentsMargins(0, 0, 0, 0);
    centreRow->addStretch();
    centreRow->addWidget(view);
    centreRow->addStretch();
    return centred;
}

} // namespace

HeliSeatingCard::HeliSeatingCard(Repo& repo, const Helicopter& helicopter, QWidget* parent)
    : QWidget(parent), repo_(repo), heliId_(helicopter.id())
{
    // The layout has to exist before fill() runs, because fill() adds its content to layout().
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    fill();
}

void HeliSeatingCard::fill()
{
    // The old content is hidden at once, as deleteLater() removes it only when control is back in
    // the event loop and both would show until then.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
    layout()->addWidget(content_);
    auto* outer = new QVBoxLayout(content_);
    outer->setContentsMargins(0, 0, 0, 0);
    Repo& repo = repo_;
    const QString heliId = heliId_;
    // Read afresh from the store on each fill, so the card shows the current record. A helicopter
    // that is no longer there leaves the card empty.
    const std::optional<Helicopter> found = Lookups::helicopter(repo, heliId);
    if (!found) return;
    const Helicopter& helicopter = *found;
    auto* card = new CollapsibleSection(QStringLiteral("heli-seating-") + heliId, QStringLiteral("Seating per activity"),
                                        {.icon = QStringLiteral("airline_seat_recline_normal"),
                                         .summary = QStringLiteral("Pick a role, then tap its seat. The loadsheet seats the crew like this by "
                                                                   "itself (shown green); a seat changed on a leg wins.")});
    card->setObjectName(QStringLiteral("heli-seating"));
    outer->addWidget(card);
    const HeliSeatingChoice& choice = heliSeatingChoices(repo_)[heliId];

    QList<Activity> eligible;
    // Only activities that need a loadsheet and have at least one cabin role can be seated here.
    for (const Activity& a : Lookups::activities(repo))
        if (a.requiresForm(QStringLiteral("loadsheet")) && !heliSeatingCabinRoles(a).isEmpty()) eligible.append(a);
    const std::optional<Activity> activity = heliSeatingActivity(repo, helicopter, eligible, choice);
    const QList<HeliConfig> configs = helicopter.configs();
    std::optional<HeliConfig> config;
    for (const HeliConfig& c : configs)
        if (c.id == choice.configId) config = c;
    // Covers both no pick yet and a picked configuration that the helicopter no longer has.
    if (!config) config = helicopter.config();
    const std::optional<MbDefinition> definition = config ? definitionOf(*config, helicopter.model()) : std::nullopt;
    if (!activity || !definition) {
        auto* needs = new QLabel(QStringLiteral("Needs an activity with a loadsheet and a configuration with mass & balance data."));
        needs->setObjectName(QStringLiteral("heli-seating-needs"));
        needs->setWordWrap(true);
        card->addWidget(needs);
        return;
    }
    // From here on the ids are those of what is shown, not of the stored pick, which may be empty
    // or outdated. The plan is read and saved under this same pair.
    const QString activityId = activity->id(), configId = config->id;
    card->addWidget(menus(eligible, configs, activityId, configId));
    const SeatPlan plan = HelicopterSeating::seatingFor(helicopter, activityId, configId);
    // The helicopter is looked up again at the time of saving, so the new plan is merged into its
    // current seating and not into the record this card was built from. If the store or the
    // helicopter is gone, nothing is written.
    const HeliSeatingSave savePlan = [store = QPointer<Repo>(&repo), heliId, activityId, configId](const SeatPlan& next) {
        if (!store) return;
        const auto heli = Lookups::helicopter(*store, heliId);
        if (!heli) return;
        store->patch(Helicopter::recordType, heliId,
                     {{QStringLiteral("seating"), Json(HelicopterSeating::seatingWith(*heli, activityId, configId, next))}});
    };
    card->addWidget(heliSeatingRoleChips(repo, this, heliId, *activity, plan, savePlan));
    card->addWidget(heliSeatingView(repo, *definition, plan, heliId, savePlan));
}

// The activity and configuration shown; a choice changes only what is shown: the card fills itself again.
QWidget* HeliSeatingCard::menus(const QList<Activity>& eligible, const QList<HeliConfig>& configs, const QString& activityId,
                                const QString& configId)
{
    auto* menus = new QWidget;
    auto* menuRow = new QHBoxLayout(menus);
    menuRow->setContentsMargins(0, 0, 0, 0);
    auto* activities = new QComboBox;
    activities->setObjectName(QStringLiteral("heli-seating-activity"));
    for (const Activity& a : eligible) activities->addItem(a.displayName(), a.id());
    activities->setCurrentIndex(activities->findData(activityId));
    auto* configsBox = new QComboBox;
    configsBox->setObjectName(QStringLiteral("heli-seating-config"));
    for (const HeliConfig& c : configs) configsBox->addItem(c.name.isEmpty() ? QStringLiteral("Unnamed") : c.name, c.id);
    // findData() gives -1 for a configuration that is not in the list; the box then stands on the
    // first entry.
    configsBox->setCurrentIndex(std::max(0, configsBox->findData(configId)));
    menuRow->addWidget(new QLabel(QStringLiteral("Activity")));
    menuRow->addWidget(activities, 1);
    menuRow->addWidget(new QLabel(QStringLiteral("Configuration")));
    menuRow->addWidget(configsBox, 1);
    // activated is sent for a choice by the user only, so setting the index above does not start
    // another fill.
    connect(activities, &QComboBox::activated, this, [this, heliId = heliId_, activities] {
        HeliSeatingChoice& c = heliSeatingChoices(repo_)[heliId];
        c.activityId = activities->currentData().toString();
        // The picked role may not exist in the other activity, so it is dropped. A change of
        // configuration keeps it, as the roles come from the activity.
        c.role.reset();
        // Queued, because fill() replaces the very box whose signal is being handled; it runs once
        // the handler has returned.
        QMetaObject::invokeMethod(this, &HeliSeatingCard::fill, Qt::QueuedConnection);
    });
    connect(configsBox, &QComboBox::activated, this, [this, heliId = heliId_, configsBox] {
        heliSeatingChoices(repo_)[heliId].configId = configsBox->currentData().toString();
        QMetaObject::invokeMethod(this, &HeliSeatingCard::fill, Qt::QueuedConnection);
    });
    return menus;
}
