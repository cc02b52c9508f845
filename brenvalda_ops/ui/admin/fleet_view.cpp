/*
 * Draws the fleet board from the store and makes the records that its add buttons open. FleetView
 * gives a RepoBuilder a function that reads the helicopters, types, aircraft and simulators afresh
 * and lays them out in one scrolling column. An add button first writes a record, then pushes the
 * editor for its id. Sizes come from FleetRules::layoutFor, both while building and on a resize.
 * The two paths share built_, the card property and the column's object name, which let a resize
 * adjust the finished board in place.
 */
#include "ui/admin/fleet_view.h"

#include "flight/fuel_uplift.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/admin/fleet_common.h"
#include "ui/admin/aircraft_editor.h"
#include "ui/admin/hangar_add_tile.h"
#include "ui/admin/hangar_heading.h"
#include "ui/admin/hangar_tile.h"
#include "ui/admin/simulator_editor.h"
#include "ui/admin/heli_type_editor.h"
#include "ui/admin/helicopter_card.h"
#include "ui/admin/helicopter_editor.h"
#include "ui/theme/hud.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

// Sorts its own copy, so the caller's list keeps its order. The sort is stable: helicopters that
// agree in state, model and registration, such as two still called I-NEW, stay as the list had
// them. Models are compared as stored, so case and blanks count here although the header figures
// ignore them.
QList<Helicopter> FleetRules::ordered(QList<Helicopter> list)
{
    std::stable_sort(list.begin(), list.end(), [](const Helicopter& a, const Helicopter& b) {
        if (a.active() != b.active()) return a.active();
        if (a.model() != b.model()) return a.model() < b.model();
        return a.registration() < b.registration();
    });
    return list;
}

// Works from the outside in: the margins come off both sides, then the gaps between the columns,
// and the cards share the rest. At 1200 there are 3 columns and margins of 18, so 1200 - 36 - 28 =
// 1136 gives cards of about 378.7. At 800 there are 2 columns, and (764 - 14) / 2 gives 375.
FleetRules::Layout FleetRules::layoutFor(double w)
{
    Layout l;
    l.columns = w >= 1150 ? 3 : w >= 720 ? 2 : 1;
    l.margin = w >= 500 ? 18 : 10;
    // Width beyond 1500 is not counted, so the cards stop growing at (1464 - 28) / 3, about 478.7.
    const double content = std::min(w, 1500.0) - 2 * l.margin;
    // The 14 has to agree with the spacing of the flow layouts that hold the cards: a wider gap
    // there could push the last card of a row onto the next line.
    l.cardWidth = (content - (l.columns - 1) * 14) / l.columns;
    return l;
}

// The type's name and id are written together because the board uses both: the model text feeds
// the header figures and the pilot count, typeId the count on the type tile. With no types in the
// store the model falls back to a fixed text and typeId is left out, so the helicopter belongs to
// no type yet.
QString FleetRules::addHelicopter(Repo& repo)
{
    const QList<HeliType> types = Lookups::heliTypes(repo);
    const QString id = newId();
    FieldChanges c{{QStringLiteral("registration"), "I-NEW"}};
    c.set(QStringLiteral("model"), toJson(types.isEmpty() ? QStringLiteral("AW169") : types.first().name()));
    if (!types.isEmpty()) c.set(QStringLiteral("typeId"), toJson(types.first().id()));
    c.set(QStringLiteral("active"), true);
    repo.patch(Helicopter::recordType, id, c);
    return id;
}

// The copied configurations keep their ids, names and figures; only the estimate mark is set anew.
// If the store has no type, the new one starts with an empty list and no preferred configuration.
QString FleetRules::addType(Repo& repo)
{
    const QList<HeliType> types = Lookups::heliTypes(repo);
    const QString id = newId();
    JsonArray configs;
    if (!types.isEmpty())
        for (const HeliConfig& c : types.first().configs())
            configs.emplace_back(JsonObject{{"id", toJson(c.id)}, {"name", toJson(c.name)}, {"mb", c.mb}, {"estimate", true}});
    FieldChanges c{{QStringLiteral("name"), "NEW"}, {QStringLiteral("configs"), configs}};
    if (!types.isEmpty())
        if (const auto p = types.first().record().str("preferredConfig")) c.set(QStringLiteral("preferredConfig"), toJson(*p));
    repo.patch(HeliType::recordType, id, c);
    return id;
}

// The record type passed in decides whether an aircraft or a simulator is made. The id is returned
// so that the caller can open the editor on the new record.
QString FleetRules::addHangar(Repo& repo, const QString& type)
{
    const QString id = newId();
    repo.patch(type, id, {{QStringLiteral("active"), true}});
    return id;
}

namespace {

// The cards keep the board's width as it changes: the view sets the width of each in place.
const char* const fleetCardProperty = "fleetCard";

// Marks the widget as a card and sets its first width. FleetView::resizeEvent finds cards by this
// mark alone, so a card added without it would keep its old width. Cutting off the fraction keeps
// a row within the width counted on: 3 * 378 + 28 = 1162 of 1164, where 379 would need 1165.
void fleetViewCard(QWidget* card, double cardWidth)
{
    card->setProperty(fleetCardProperty, true);
    card->setFixedWidth(static_cast<int>(cardWidth));
}

QWidget* fleetViewFigure(const QString& value, const QString& label, const QColor& colour, const QString& name)
{
    // The label is escaped because it can be a model name typed by a user and the text is HTML.
    // The three values are filled in by one call, so a "%1" inside a model name stays plain text.
    // An invalid colour leaves the style out and the text keeps the palette's colour.
    auto* w = new QLabel(QStringLiteral("<span style='font-size:24px;font-weight:800;%1'>%2</span> %3")
                             .arg(colour.isValid() ? QStringLiteral("color:") + colour.name() + QLatin1Char(';') : QString(), value, label.toHtmlEscaped()));
    w->setObjectName(name);
    return w;
}

// The fleet's figures: helicopters, those in service and how many of each model.
QWidget* fleetViewHeader(const QList<Helicopter>& helis)
{
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("fleet-header"));
    header->setFrameShape(QFrame::StyledPanel);
    auto* hl = new QHBoxLayout(header);
    auto* titles = new QVBoxLayout;
    auto* over = new QLabel(QStringLiteral("FLEET"));
    over->setStyleSheet(QStringLiteral("letter-spacing: 2px; font-size: 11px;"));
    titles->addWidget(over);
    auto* title = new QLabel(QStringLiteral("Brenvalda hangar"));
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 800;"));
    titles->addWidget(title);
    hl->addLayout(titles);
    auto* figures = new QWidget;
    auto* fl = new FlowLayout(figures, 16, 6);
    int active = 0;
    QStringList models;
    QHash<QString, int> perModel;
    for (const Helicopter& h : helis) {
        // Inactive helicopters count only in the total, so the model figures add up to the number
        // in service.
        if (!h.active()) continue;
        ++active;
        // Models that differ only in case or outer blanks are one figure: "aw139" and " AW139 "
        // give AW139 with 2. A blank model is counted under "?".
        const QString m = h.model().trimmed().isEmpty() ? QStringLiteral("?") : h.model().trimmed().toUpper();
        // The list keeps the models in the order they first appear, which the hash would not.
        if (!perModel.contains(m)) models << m;
        perModel[m] += 1;
    }
    fl->addWidget(fleetViewFigure(QString::number(helis.size()), QStringLiteral("helicopters"), {}, QStringLiteral("fleet-count")));
    fl->addWidget(fleetViewFigure(QString::number(active), QStringLiteral("in service"), Hud::green(), QStringLiteral("fleet-in-service")));
    for (const QString& m : models)
        fl->addWidget(fleetViewFigure(QString::number(perModel[m]), m, Hud::cyan(), QStringLiteral("fleet-model-") + m));
    hl->addWidget(figures, 1);
    return header;
}

// One tile a helicopter type, and the way to add one.
QWidget* fleetViewTypes(QPointer<Repo> store, const QList<HeliType>& types, const QList<Helicopter>& helis)
{
    auto* strip = new QWidget;
    auto* sl = new FlowLayout(strip, 10, 10);
    for (const HeliType& t : types) {
        int n = 0;
        // Matches by type id and not by model name, and includes helicopters out of service.
        for (const Helicopter& h : helis)
            if (h.typeId() == t.id()) ++n;
        QStringList parts;
        if (!t.manufacturer().isEmpty()) parts << t.manufacturer();
        parts << QStringLiteral("%1 helicopters").arg(n) << QStringLiteral("%1 configurations").arg(t.configs().size());
        auto* tile = new QPushButton(materialIcon(QStringLiteral("category")),
                                     (t.name().isEmpty() ? QStringLiteral("Unnamed") : t.name()) + QLatin1Char('\n') + parts.join(QStringLiteral(" · ")));
        tile->setObjectName(QStringLiteral("fleet-type-") + t.id());
        // The id is copied because the list of types is gone by the time of a click. With the tile
        // as context, the connection ends when the tile is deleted, so a rebuilt board leaves no
        // old handlers behind.
        QObject::connect(tile, &QPushButton::clicked, tile, [tile, store, id = t.id()] {
            if (store) pushPage(tile, new HeliTypeEditor(*store, id));
        });
        sl->addWidget(tile);
    }
    auto* addType = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add type"));
    addType->setObjectName(QStringLiteral("fleet-add-type"));
    QObject::connect(addType, &QPushButton::clicked, addType, [addType, store] {
        if (store) pushPage(addType, new HeliTypeEditor(*store, FleetRules::addType(*store)));
    });
    sl->addWidget(addType);
    return strip;
}

// The helicopter cards with their pilots on type and last uplift, and the way to add one.
QWidget* fleetViewHelicopters(Repo& repo, const QList<Helicopter>& helis, double cardWidth)
{
    QPointer<Repo> store(&repo);
    // The pilots on each type, their types read once rather than once per helicopter.
    QHash<QString, int> onTypes;
    // Counts pilots per normalised type name in one pass, so each card below needs only a hash
    // lookup.
    for (const Person& p : Lookups::people(repo)) {
        if (!p.isPilot(repo.creatorActsAsAllRoles())) continue;
        // A set for each person: a type listed twice, or in two spellings with the same normalised
        // name, counts that pilot once.
        QSet<QString> types;
        for (const QString& t : p.record().strings("aircraftTypes")) types.insert(Fleet::normName(t));
        for (const QString& t : std::as_const(types)) ++onTypes[t];
    }
    auto* cards = new QWidget;
    auto* cl = new FlowLayout(cards, 14, 14);
    const QHash<QString, QString> at = HelicopterLocation::heliBaseIds(repo, helis);
    for (const Helicopter& h : helis) {
        const QString model = Fleet::normName(h.model());
        // The model must go through the same normName as the pilots' types, or the lookup would
        // miss. A blank model shows 0 pilots.
        const int onType = model.isEmpty() ? 0 : onTypes.value(model);
        const auto base = Lookups::base(repo, at.value(h.id()));
        const QList<FuelUplift> uplifts = Lookups::fuelUplifts(repo, {.helicopterId = h.id()});
        // The card gets the first uplift of the list, so which one it shows rests on the order the
        // lookup returns. Without uplifts it gets none.
        auto* card = new HelicopterCard(repo, h, base, onType, uplifts.isEmpty() ? std::nullopt : std::optional(uplifts.first()));
        fleetViewCard(card, cardWidth);
        cl->addWidget(card);
    }
    auto* addHeli = new HangarAddTile(QStringLiteral("Add helicopter"), {});
    addHeli->setObjectName(QStringLiteral("fleet-add-helicopter"));
    addHeli->setFixedHeight(140);
    fleetViewCard(addHeli, cardWidth);
    // Set after construction because the action needs the tile itself, from which the new page is
    // pushed.
    addHeli->setOnTap([addHeli, store] {
        if (store) pushPage(addHeli, new HelicopterEditor(*store, FleetRules::addHelicopter(*store)));
    });
    cl->addWidget(addHeli);
    return cards;
}

// The other aircraft or the simulators: a heading, their tiles and the way to add one.
struct FleetViewHangar {
    QString title, icon;
    QList<HangarTile*> tiles;
    QString addLabel, addName;
    // Makes the editor page for a record id; together with the record type it lets one function
    // serve both aircraft and simulators.
    std::function<QWidget*(Repo&, const QString&)> editor;
    QString type;
};

void fleetViewAddHangar(QVBoxLayout* layout, QPointer<Repo> store, const FleetViewHangar& hangar, double cardWidth)
{
    layout->addWidget(new HangarHeading(hangar.title, static_cast<int>(hangar.tiles.size()), hangar.icon));
    auto* box = new QWidget;
    auto* bl = new FlowLayout(box, 14, 14);
    for (HangarTile* t : hangar.tiles) {
        fleetViewCard(t, cardWidth);
        bl->addWidget(t);
    }
    auto* add = new HangarAddTile(hangar.addLabel, {});
    add->setObjectName(hangar.addName);
    fleetViewCard(add, cardWidth);
    // The editor maker and the type are copied into the action: the hangar argument is a temporary
    // of the caller and does not live until the tap.
    add->setOnTap([add, store, editor = hangar.editor, type = hangar.type] {
        if (store) pushPage(add, editor(*store, FleetRules::addHangar(*store, type)));
    });
    bl->addWidget(add);
    layout->addWidget(box);
}

// Builds the whole board for the view's present width. The view is used for nothing but that
// width, and zero is replaced by 1200, as in the FleetView constructor; the two must agree so that
// built_ describes what was really built.
QWidget* fleetViewBuild(Repo& repo, QWidget* view)
{
    const double width = view->width() > 0 ? view->width() : 1200;
    const FleetRules::Layout lay = FleetRules::layoutFor(width);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    // resizeEvent looks the column up by this name to change its margins.
    column->setObjectName(QStringLiteral("fleet-column"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(lay.margin, lay.margin, lay.margin, lay.margin);
    layout->setSpacing(14);
    scroll->setWidget(column);
    QPointer<Repo> store(&repo);
    // Inactive helicopters are asked for explicitly, so one taken out of service stays on the
    // board and can be put back.
    const QList<Helicopter> helis = FleetRules::ordered(Lookups::helicopters(repo, {.includeInactive = true}));
    layout->addWidget(fleetViewHeader(helis));
    layout->addWidget(new QLabel(QStringLiteral("TYPES")));
    layout->addWidget(fleetViewTypes(store, Lookups::heliTypes(repo), helis));
    layout->addWidget(new HangarHeading(QStringLiteral("Helicopters"), static_cast<int>(helis.size()), QStringLiteral("flight_takeoff")));
    layout->addWidget(fleetViewHelicopters(repo, helis, lay.cardWidth));
    QList<HangarTile*> aircraftTiles;
    for (const Aircraft& a : HangarLookups::aircraftList(repo, {.includeInactive = true})) aircraftTiles << HangarTiles::aircraft(repo, a);
    fleetViewAddHangar(layout, store,
                       {.title = QStringLiteral("Aircraft"), .icon = QStringLiteral("flight"), .tiles = aircraftTiles,
                        .addLabel = QStringLiteral("Add aircraft"), .addName = QStringLiteral("fleet-add-aircraft"),
                        .editor = [](Repo& r, const QString& id) -> QWidget* { return new AircraftEditor(r, id); }, .type = Aircraft::recordType},
                       lay.cardWidth);
    QList<HangarTile*> simulatorTiles;
    for (const Simulator& s : HangarLookups::simulators(repo, {.includeInactive = true})) simulatorTiles << HangarTiles::simulator(repo, s);
    fleetViewAddHangar(layout, store,
                       {.title = QStringLiteral("Simulators"), .icon = QStringLiteral("view_in_ar"), .tiles = simulatorTiles,
                        .addLabel = QStringLiteral("Add simulator"), .addName = QStringLiteral("fleet-add-simulator"),
                        .editor = [](Repo& r, const QString& id) -> QWidget* { return new SimulatorEditor(r, id); }, .type = Simulator::recordType},
                       lay.cardWidth);
    layout->addStretch();
    return scroll;
}

} // namespace

FleetView::FleetView(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fleet-view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The repo is held by reference here, so it has to outlive the builder.
    builder_ = new RepoBuilder(repo, [&repo, this] {
        const FleetRules::Layout lay = FleetRules::layoutFor(width() > 0 ? width() : 1200);
        // Recorded on every build, so the next resize compares with the board as it stands and not
        // with an earlier one.
        built_ = {lay.columns, int(lay.cardWidth)};
        return fleetViewBuild(repo, this);
    });
    layout->addWidget(builder_);
}

// Adjusts the finished board to a new width. Nothing happens while the column count and the
// whole-pixel card width stay the same: going from 1201 to 1202 leaves both at 3 and 379. From
// 1150 to 1149 the board goes from 3 columns to 2 and the cards from 362 to 549.
void FleetView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const FleetRules::Layout lay = FleetRules::layoutFor(width());
    if (std::pair(lay.columns, int(lay.cardWidth)) == built_) return;
    built_ = {lay.columns, int(lay.cardWidth)};
    // The flow lays the cards out in as many columns as fit: a new width changes their widths
    // and the margins, not what they show, so nothing is built again.
    QWidget* content = builder_->content();
    // The builder may have no content yet; its next build takes the width from the view anyway.
    if (!content) return;
    if (auto* column = content->findChild<QWidget*>(QStringLiteral("fleet-column")); column && column->layout())
        column->layout()->setContentsMargins(lay.margin, lay.margin, lay.margin, lay.margin);
    // Searches at every depth, since the cards sit in separate boxes for helicopters, aircraft and
    // simulators. A widget without the mark returns an invalid property, which reads as false.
    for (QWidget* card : content->findChildren<QWidget*>())
        if (card->property(fleetCardProperty).toBool()) card->setFixedWidth(static_cast<int>(lay.cardWidth));
}
