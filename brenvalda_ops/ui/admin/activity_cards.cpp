/*
 * Builds three cards for the settings of one activity: its fuel plan per helicopter, its preset
 * equipment and its LIDs. Each card is filled from the Activity passed in, and its fields save by
 * patching that activity's record in the Repo. The callbacks run long after the card was made, so
 * they hold the activity's id and a guarded pointer to the Repo, not the references. Fuel amounts
 * are patched one by one, while the equipment and the LID presets are written back as whole lists.
 * FuelPlanState, shared with the caller, carries the chosen helicopter and the typed amounts over
 * a rebuild.
 */
#include "ui/admin/activity_cards.h"

#include "flight/cargo_items.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/admin/fuel_plan_bar.h"
#include "ui/admin/lid_presets.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "model/number.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The shortest text that reads back as the same number, with a decimal point whatever the user's
// locale: 12.0 gives 12 and 0.5 gives 0.5.
QString activityCardsNumber(double v) { return QLocale::c().toString(v, 'g', QLocale::FloatingPointShortest); }

// Climbs from the widget itself to the nearest RepoBuilder around it and asks only that one to
// rebuild. Outside any builder it does nothing.
void activityCardsRebuild(QWidget* from)
{
    for (QWidget* w = from; w; w = w->parentWidget())
        if (auto* rb = qobject_cast<RepoBuilder*>(w)) return rb->scheduleRebuild();
}

} // namespace

// The order here is the order of the bar's segments and of the fields. Colours are kept as
// pointers to members and looked up in ScreenColours::now() at each build, because this list is
// made once and would otherwise hold on to the colours of its first use.
const QList<FuelFigure>& fuelPlanFigures()
{
    static const QList<FuelFigure> figures{
        {QStringLiteral("fuel.startTaxi"), QStringLiteral("Start/Taxi"), &ScreenColours::fuelStartTaxi},
        {QStringLiteral("fuel.trip"), QStringLiteral("Trip"), &ScreenColours::fuelTrip},
        {QStringLiteral("fuel.contingency"), QStringLiteral("Contingency"), &ScreenColours::fuelContingency},
        {QStringLiteral("fuel.alternate"), QStringLiteral("Alternate"), &ScreenColours::fuelAlternate},
        {QStringLiteral("fuel.finalReserve"), QStringLiteral("Final Reserve"), &ScreenColours::fuelReserve},
        {QStringLiteral("fuel.extra"), QStringLiteral("Extra"), &ScreenColours::fuelExtra},
        {QStringLiteral("fuel.discretionary"), QStringLiteral("Discretionary"), &ScreenColours::fuelDiscretionary},
    };
    return figures;
}

namespace {

// The total of the helicopter's plan over a bar of its parts, as typed or as stored.
void activityCardsFuelTotal(SectionCard* card, const Activity& activity, const QString& heliId, const FuelPlanState& state)
{
    double total = 0;
    QList<FuelPlanBar::Segment> segments;
    for (const FuelFigure& f : fuelPlanFigures()) {
        // The same helicopter|figure key that the fields use when they commit; the two must stay
        // alike, or typed amounts would not be found here.
        const QString k = heliId + u'|' + f.key;
        double amount = 0;
        // An amount typed in this state wins over the record, even when it was cleared: with 100
        // stored and the field emptied, the entry exists without a value and counts as 0, not 100.
        if (const auto it = state.committed.constFind(k); it != state.committed.constEnd()) amount = it->value_or(0);
        else amount = activity.fuel(heliId, f.key).value_or(0);
        total += amount;
        // Only amounts above zero get a segment; a figure left empty has no part in the bar.
        if (amount > 0) segments.append({(ScreenColours::now().*f.colour).rgba(), FuelPlanBar::partsOf(amount), f.label + u' ' + activityCardsNumber(amount) + QStringLiteral(" kg")});
    }
    auto* totalRow = new QWidget(card);
    auto* tr = new QHBoxLayout(totalRow);
    tr->setContentsMargins(0, 0, 0, 0);
    tr->addWidget(new QLabel(QStringLiteral("Total"), totalRow));
    tr->addStretch();
    // A plan with nothing in it shows a dash in place of "0 kg", and its bar gets no segments.
    auto* totalLabel = new QLabel(total == 0 ? QStringLiteral("-") : activityCardsNumber(total) + QStringLiteral(" kg"), totalRow);
    totalLabel->setObjectName(QStringLiteral("fuel-plan-total"));
    totalLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    tr->addWidget(totalLabel);
    card->addWidget(totalRow);
    card->addWidget(new FuelPlanBar(total == 0 ? QList<FuelPlanBar::Segment>{} : segments, card));
}

// One amount a figure of the plan, each beside the dot of its colour in the bar.
QWidget* activityCardsFuelFields(Repo& repo, const Activity& activity, const QString& heliId, const std::shared_ptr<FuelPlanState>& state, QWidget* parent)
{
    auto* fields = new QWidget(parent);
    auto* flow = new FlowLayout(fields, 8, 8);
    // Guarded, since a field may commit after the Repo has been destroyed; the callback then
    // updates the shared state only.
    QPointer<Repo> store(&repo);
    const QString activityId = activity.id();
    for (const FuelFigure& f : fuelPlanFigures()) {
        const std::optional<double> stored = activity.fuel(heliId, f.key);
        auto* dot = new QLabel;
        dot->setFixedSize(10, 10);
        // The same colour as the figure's segment, so the dots serve as the legend of the bar.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(cssColour(ScreenColours::now().*f.colour)));
        const QString fuelKey = f.key;
        // When the text gives no number, the state gets an empty amount and the record a JSON
        // null, so clearing a field clears the stored figure. The state is written before the
        // patch, so a rebuild that follows the patch already finds the new amount for the total.
        auto* field = new AutoField(stored ? activityCardsNumber(*stored) : QString(),
                                    [store, state, activityId, heliId, fuelKey](const QString& typed) {
                                        const std::optional<double> amount = Numbers::parseReal(typed);
                                        state->committed.insert(heliId + u'|' + fuelKey, amount);
                                        if (store)
                                            store->patch(Activity::recordType, activityId,
                                                         {{Activity::fuelKey(heliId, fuelKey), amount ? Json(*amount) : Json(nullptr)}});
                                    },
                                    {.label = f.label, .unit = QStringLiteral("kg"), .keyboard = KeyboardKind::decimal});
        // mid(5) cuts the leading "fuel." from the key: fuel.trip gives fuel-plan-trip. A key with
        // another prefix would need another length.
        field->setObjectName(QStringLiteral("fuel-plan-") + f.key.mid(5));
        auto* box = new QWidget;
        box->setFixedWidth(128);
        auto* bl = new QHBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(4);
        bl->addWidget(dot);
        bl->addWidget(field, 1);
        flow->addWidget(box);
    }
    return fields;
}

using ActivityCardsEquipmentWrite = std::function<void(const QList<EquipmentPreset>&)>;

// One preset: name, mass, the hold it goes in, and its removal.
QWidget* activityCardsEquipmentRow(const QList<EquipmentPreset>& presets, int i, const ActivityCardsEquipmentWrite& write, QWidget* parent)
{
    // This reference serves only while the row is being built; the callbacks below capture their
    // own copy of the list.
    const EquipmentPreset& p = presets[i];
    auto* row = new QWidget(parent);
    // Holds the index from zero and the length of the list: the first of three rows is
    // equipment/0/3, so adding or removing a preset renames all the rows.
    row->setObjectName(QStringLiteral("equipment/%1/%2").arg(i).arg(presets.size()));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // Each callback of the row copies the list as it was when the row was built, changes entry i
    // and writes the whole list. The rows have to be rebuilt after a write, so that the next edit
    // starts from the new list and i still points at the right entry.
    auto* name = new AutoField(p.name,
                               [write, presets, i](const QString& typed) {
                                   QList<EquipmentPreset> next = presets;
                                   next[i].name = typed.trimmed();
                                   write(next);
                               },
                               {.label = QStringLiteral("Equipment")}, row);
    name->setObjectName(QStringLiteral("equipment-name"));
    name->setFixedWidth(200);
    h->addWidget(name);
    // A mass of 0 is shown as an empty field, and text that gives no number is saved as 0, so
    // emptying the field and reading it back agree.
    auto* kg = new AutoField(p.kg == 0 ? QString() : activityCardsNumber(p.kg),
                             [write, presets, i](const QString& typed) {
                                 QList<EquipmentPreset> next = presets;
                                 next[i].kg = Numbers::parseReal(typed).value_or(0);
                                 write(next);
                             },
                             {.label = QStringLiteral("kg"), .keyboard = KeyboardKind::decimal}, row);
    kg->setObjectName(QStringLiteral("equipment-kg"));
    kg->setFixedWidth(80);
    h->addWidget(kg);
    // Exclusive, so exactly one hold of the row is checked once one has been chosen.
    auto* group = new QButtonGroup(row);
    group->setExclusive(true);
    for (CargoHold hold : allCargoHolds) {
        auto* b = new QPushButton(hold == CargoHold::front ? QStringLiteral("Front baggage") : QStringLiteral("Rear baggage"), row);
        b->setObjectName(QStringLiteral("equipment-hold-") + key(hold));
        b->setCheckable(true);
        b->setChecked(p.hold == hold);
        group->addButton(b);
        QObject::connect(b, &QPushButton::clicked, b, [write, presets, i, hold] {
            // Clicking the checked button of an exclusive group still sends clicked; this keeps it
            // from writing an unchanged list.
            if (presets[i].hold == hold) return;
            QList<EquipmentPreset> next = presets;
            next[i].hold = hold;
            write(next);
        });
        h->addWidget(b);
    }
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("equipment-remove"));
    remove->setIcon(materialIcon(QStringLiteral("delete_outline")));
    remove->setToolTip(QStringLiteral("Remove equipment"));
    QObject::connect(remove, &QToolButton::clicked, remove, [write, presets, i] {
        QList<EquipmentPreset> next = presets;
        next.removeAt(i);
        write(next);
    });
    h->addWidget(remove);
    h->addStretch();
    return row;
}

} // namespace

// state must not be null: it is read here at once, and the picker and the fields share it
// afterwards. Passing the same state at the next build keeps the helicopter and the amounts.
SectionCard* makeFuelPlanCard(Repo& repo, const Activity& activity, std::shared_ptr<FuelPlanState> state)
{
    auto* card = new SectionCard(QStringLiteral("Fuel plan"),
                                 {.subtitle = QStringLiteral("Default amounts per helicopter; every new OFP flown with it starts from them."),
                                  .icon = QStringLiteral("local_gas_station")});
    card->setObjectName(QStringLiteral("fuel-plan-card"));
    const QString baseId = activity.record().str("baseId").value_or(QString());
    Lookups::HelicoptersOptions options{.includeInactive = true};
    // Without a base the option stays unset, so the lookup isn't narrowed to one base.
    if (!baseId.isEmpty()) options.baseId = baseId;
    const QList<Helicopter> helis = Lookups::helicopters(repo, options);
    // The card ends here with a hint, because the code below takes helis[shown] and needs at least
    // one helicopter.
    if (helis.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Add a helicopter to the base first."), card);
        none->setObjectName(QStringLiteral("fuel-plan-none"));
        card->addWidget(none);
        return card;
    }
    // Stays at the first helicopter when none was chosen yet or the chosen one is no longer in the
    // list.
    int shown = 0;
    for (int i = 0; i < helis.size(); ++i)
        if (state->helicopterId && helis[i].id() == *state->helicopterId) shown = i;
    const Helicopter& heli = helis[shown];
    const QString heliId = heli.id();

    auto* pick = new QComboBox(card);
    pick->setObjectName(QStringLiteral("fuel-plan-helicopter"));
    for (const Helicopter& h : helis) pick->addItem(h.label(), h.id());
    pick->setCurrentIndex(shown);
    // Sent for the user's choice only, so setCurrentIndex above doesn't set off a rebuild. The id
    // goes into the state first, since the rebuilt card reads it from there to pick the total and
    // the fields.
    QObject::connect(pick, &QComboBox::activated, pick, [pick, state] {
        state->helicopterId = pick->currentData().toString();
        activityCardsRebuild(pick);
    });
    card->addWidget(pick);

    activityCardsFuelTotal(card, activity, heliId, *state);
    card->addWidget(activityCardsFuelFields(repo, activity, heliId, state, card));
    return card;
}

SectionCard* makeEquipmentCard(Repo& repo, const Activity& activity)
{
    auto* card = new SectionCard(QStringLiteral("Preset HEMS equipment"),
                                 {.subtitle = QStringLiteral("Added to the Cargo of the Mission tab of every duty, in the baggage hold chosen here."),
                                  .icon = QStringLiteral("medical_services")});
    card->setObjectName(QStringLiteral("equipment-card"));
    const QList<EquipmentPreset> presets = ActivityEquipment::presets(activity);
    QPointer<Repo> store(&repo);
    const QString activityId = activity.id();
    // Replaces the whole "hemsEquipment" member with the list it is given, each hold stored by its
    // key. It is copied into the callbacks of the rows and of the add button, so it outlives this
    // function; once the Repo is gone it does nothing.
    const ActivityCardsEquipmentWrite write = [store, activityId](const QList<EquipmentPreset>& list) {
        if (!store) return;
        JsonArray out;
        for (const EquipmentPreset& p : list) out.push_back(JsonObject{{"name", toJson(p.name)}, {"kg", p.kg}, {"hold", toJson(key(p.hold))}});
        store->patch(Activity::recordType, activityId, {{QStringLiteral("hemsEquipment"), Json(std::move(out))}});
    };
    for (int i = 0; i < presets.size(); ++i) card->addWidget(activityCardsEquipmentRow(presets, i, write, card));
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add equipment"), card);
    add->setObjectName(QStringLiteral("equipment-add"));
    add->setFlat(true);
    // Appends a preset with default values and saves it at once, so the new row comes from the
    // record like the others and is not a draft in the card.
    QObject::connect(add, &QPushButton::clicked, add, [write, presets] {
        QList<EquipmentPreset> next = presets;
        next.append(EquipmentPreset{});
        write(next);
    });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch();
    // A layout goes in through bodyLayout, as addWidget takes only widgets; the stretch keeps the
    // button at the left.
    card->bodyLayout()->addLayout(addRow);
    return card;
}

SectionCard* makeActivityLidCard(Repo& repo, const Activity& activity)
{
    QPointer<Repo> store(&repo);
    const QString activityId = activity.id();
    const std::optional<qint64> start = activity.lidStart();
    // Used for the hint alone: the base's start is shown as a suggestion and is not copied into
    // the activity.
    const std::optional<qint64> baseStart = activity.base() ? activity.base()->lidStart() : std::nullopt;
    // Text that isn't a whole number, empty included, saves null: "100" is stored as 100, while ""
    // and "10a" remove the activity's own start.
    auto* starter = new AutoField(start ? QString::number(*start) : QString(),
                                  [store, activityId](const QString& typed) {
                                      bool ok = false;
                                      const qint64 v = typed.trimmed().toLongLong(&ok);
                                      if (store) store->patch(Activity::recordType, activityId, {{QStringLiteral("lidStart"), ok ? Json(v) : Json(nullptr)}});
                                  },
                                  {.label = QStringLiteral("Starter LID"),
                                   .hint = baseStart ? QStringLiteral("base numbering from ") + QString::number(*baseStart) : QStringLiteral("e.g. 100"),
                                   .helperText = QStringLiteral("First LID number of this activity; empty shares the LID numbering of the base."),
                                   .keyboard = KeyboardKind::number});
    starter->setObjectName(QStringLiteral("activity-lid-start"));
    auto* gap = new QWidget;
    gap->setFixedHeight(14);
    // The starter field and the gap were made without a parent and are handed to the card as its
    // leading widgets, above which only the card's own heading is described here.
    SectionCard* card = makeLidPresetsCard({
        .leading = {starter, gap},
        .title = QStringLiteral("LIDs"),
        .subtitle = QStringLiteral("LIDs that come up often here. In the flight log, the button next to LID offers these (as \"Base lids\") "
                                   "together with the global LIDs; the route is filled in too when set."),
        .presets = LidPreset::listOf(activity.record()),
        .onChanged =
            [store, activityId](const QList<LidPreset>& next) {
                // The card reports the complete list after a change, and all of it is written, so
                // a removed preset disappears from the record by being absent from the new list.
                if (!store) return;
                JsonArray list;
                for (const LidPreset& p : next) list.push_back(p.toJson());
                store->patch(Activity::recordType, activityId, {{QStringLiteral("lidPresets"), Json(std::move(list))}});
            },
    });
    card->setObjectName(QStringLiteral("activity-lid-card"));
    return card;
}
