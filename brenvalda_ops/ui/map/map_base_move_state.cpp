/*
 * Lets the user move a base's pin, or move, turn and resize one of its buildings, from a menu on
 * the map. The menu sets movingBaseId_ or buildingBaseId_, and these ids decide what tap() does
 * and which bar buildControls() makes. A pin move is written at the first tap. A building is
 * edited as a draft in the building fields, which buildingsOf() lays over the stored data for
 * drawing, and saveBuilding() writes it. Changes ask the host for a rebuild; placeControls() then
 * sets the position of the bars that exist.
 */
#include "ui/map/map_base_move_state.h"
#include "ui/theme/map_look.h"

#include "flight/fuel_tanks.h"
#include "ui/widgets/page_openers.h"

#include "model/base.h"
#include "model/base_places.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_host.h"
#include "ui/map/point_menu.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Keeps five decimals, about a metre of latitude: 45.123456 becomes 45.12346.
double mapRound5(double v) { return std::round(v * 100000) / 100000; }

// Up to 12 significant digits without trailing zeros, but with a decimal point: 45 gives "45" and
// then "45.0", while 45.12346 stays as it is. Very small values come out with an exponent, as in
// "1e-05", and the test for 'e' keeps ".0" from being added to them.
QString mapNumberText(double v)
{
    QString text = QString::number(v, 'g', 12);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

} // namespace

MapBaseMoveState::MapBaseMoveState(Repo& repo, MapHost& host, MapView& view, QObject* parent)
    : QObject(parent), repo_(repo), host_(host), view_(view)
{
}

bool MapBaseMoveState::mayManage() const
{
    return BaseRules::canManage(repo_.signedInPerson());
}

// The entries depend on the user's rights and on which page openers are set. The callbacks hold
// copies of the place, point and id, so they do not rely on the caller's reference when an entry
// is chosen.
void MapBaseMoveState::options(const BasePlace& place, const QPoint& global)
{
    QList<PointAction> actions;
    const QString id = place.base.id();
    actions.append({QStringLiteral("Details"), QStringLiteral("info_outline"),
                    [this, p = place.point, id] { host_.focus().focusOn(p, id); }, QStringLiteral("details")});
    if (pageOpeners().baseBuildings)
        actions.append({QStringLiteral("Enter the building"), QStringLiteral("meeting_room"),
                        [this, base = place.base] { pageOpeners().baseBuildings(host_.hostWidget(), base, QStringLiteral("main")); },
                        QStringLiteral("enter-base")});
    // Someone who may not manage bases still gets this entry when the base has at least one tank.
    if (pageOpeners().baseTanks && (mayManage() || !FuelTankLookups::fuelTanks(repo_, id).isEmpty()))
        actions.append({QStringLiteral("Fuel tanks"), QStringLiteral("propane_tank"),
                        [this] { pageOpeners().baseTanks(host_.hostWidget(), repo_); }, QStringLiteral("tanks")});
    if (mayManage()) {
        actions.append({QStringLiteral("Move building"), QStringLiteral("apartment"),
                        [this, place] { startBuilding(place); }, QStringLiteral("move-building")});
        // One entry for each further building; the main one is skipped here. The inner id shadows
        // the base id and names the building.
        for (const SiteBuilding& b : MapBases::buildingsOf(place.base, place.point))
            if (b.id != QLatin1String("main"))
                actions.append({QStringLiteral("Move ") + b.name, QStringLiteral("apartment"),
                                [this, place, id = b.id] { startBuilding(place, id); },
                                QStringLiteral("move-building-") + b.id});
    }
    if (mayManage())
        actions.append({QStringLiteral("Move pin"), QStringLiteral("open_with"),
                        [this, id] {
                            // Only arms the move: the record stays unchanged until tap() receives
                            // a point.
                            movingBaseId_ = id;
                            host_.focus().set(std::nullopt);
                        },
                        QStringLiteral("move")});
    // Zooms in but never out: from zoom 8 the map goes to 11, while at 14 it stays at 14.
    actions.append({QStringLiteral("Zoom here"), QStringLiteral("zoom_in"),
                    [this, p = place.point] { host_.moveMap(p, std::max(view_.zoom(), 11.0)); }, QStringLiteral("zoom")});
    PointMenu::show(host_.hostWidget(), global, place.base.name().toUpper(), actions);
}

// Copies the chosen building into the draft fields; nothing is written to the record until
// saveBuilding().
void MapBaseMoveState::startBuilding(const BasePlace& place, const QString& buildingId)
{
    const QList<SiteBuilding> list = MapBases::buildingsOf(place.base, place.point);
    // An id that is not in the list falls back to the first building. The list must not be empty,
    // as first() requires an element.
    SiteBuilding chosen = list.first();
    for (const SiteBuilding& b : list)
        if (b.id == buildingId) chosen = b;
    buildingBaseId_ = place.base.id();
    buildingId_ = chosen.id;
    buildingCentre_ = chosen.centre;
    buildingRotation_ = chosen.rotation;
    buildingLength_ = chosen.length;
    buildingWidth_ = chosen.width;
    host_.focus().set(std::nullopt);
}

// Writes the draft onto the building as it is stored now, not as it was when the edit began, so
// the base and its building list are read again here.
void MapBaseMoveState::saveBuilding()
{
    if (!buildingBaseId_) return;
    const auto base = Lookups::base(repo_, *buildingBaseId_);
    if (!base) return;
    // A base without a position of its own has its buildings laid out around the draft's centre.
    const GeoPoint fallback = BasePlaces::of(*base).value_or(buildingCentre_);
    const QList<SiteBuilding> list = MapBases::buildingsOf(*base, fallback);
    std::optional<SiteBuilding> building;
    for (const SiteBuilding& b : list)
        if (b.id == buildingId_) building = b;
    // The edit ends before the building is checked, so the bar also goes away when there is
    // nothing left to save. base was looked up above and no longer needs the id.
    buildingBaseId_.reset();
    host_.scheduleRebuild();
    if (!building) {
        // The added building was removed meanwhile: say so rather than write anything else.
        showMessage(host_.hostWidget(), QStringLiteral("The building was removed meanwhile; the change was not saved."));
        return;
    }
    // Only position, rotation and size come from the draft; the building's other fields keep their
    // stored values.
    building->centre = buildingCentre_;
    building->rotation = buildingRotation_;
    building->length = buildingLength_;
    building->width = buildingWidth_;
    repo_.patch(QStringLiteral("base"), base->id(), MapBases::savedBuilding(*base, *building));
}

// The stored buildings with the draft laid over the one being edited, so that taps, turns and
// resizing show before Save. With no edit under way, or for another base, the stored list is
// returned unchanged.
QList<SiteBuilding> MapBaseMoveState::buildingsOf(const BasePlace& place) const
{
    QList<SiteBuilding> list = MapBases::buildingsOf(place.base, place.point);
    if (buildingBaseId_ != place.base.id()) return list;
    for (SiteBuilding& b : list)
        if (b.id == buildingId_) {
            b.centre = buildingCentre_;
            b.rotation = buildingRotation_;
            b.length = buildingLength_;
            b.width = buildingWidth_;
        }
    return list;
}

// Leaves both modes without writing anything. The other draft fields keep their old values, which
// startBuilding() overwrites at the next edit. No rebuild is requested here, unlike in the Cancel
// buttons.
void MapBaseMoveState::drop()
{
    movingBaseId_.reset();
    buildingBaseId_.reset();
}

void MapBaseMoveState::tap(const GeoPoint& point)
{
    // A building being edited takes the tap first. It may be tapped into place repeatedly, as each
    // tap only moves the draft's centre, whereas a pin move ends with its first successful tap.
    if (buildingBaseId_) {
        buildingCentre_ = point;
        host_.scheduleRebuild();
        return;
    }
    if (movingBaseId_) {
        for (const BasePlace& place : host_.basePlaces())
            if (place.base.id() == *movingBaseId_) {
                // placeBase() clears movingBaseId_, so the loop has to end here: another pass
                // would dereference an empty optional.
                placeBase(place.base, point);
                return;
            }
    }
}

void MapBaseMoveState::placeBase(const Base& base, const GeoPoint& point)
{
    movingBaseId_.reset();
    // Rounded once and used for both the record and the message, so the user reads exactly the
    // numbers that were saved.
    const double lat = mapRound5(point.lat), lon = mapRound5(point.lon);
    // Read ahead of the patch, so the message does not go back to base after the record has
    // changed.
    const QString name = base.name();
    repo_.patch(QStringLiteral("base"), base.id(), {{QStringLiteral("lat"), Json(lat)}, {QStringLiteral("lon"), Json(lon)}});
    showMessage(host_.hostWidget(), name + QStringLiteral(" moved to ") + mapNumberText(lat) + QStringLiteral(", ") + mapNumberText(lon));
    host_.scheduleRebuild();
}

void MapBaseMoveState::buildControls()
{
    QWidget* screen = host_.hostWidget();
    // Cleared first, so that placeControls() skips the bar of a mode that has ended; it is set
    // again only while a pin is being moved.
    moveBar_ = nullptr;
    if (movingBaseId_) {
        for (const BasePlace& place : host_.basePlaces()) {
            if (place.base.id() != *movingBaseId_) continue;
            auto* bar = new QFrame(screen);
            bar->setObjectName(QStringLiteral("move-bar"));
            bar->setStyleSheet(mapSheet(QStringLiteral("#move-bar { background: @glass/f0; border: 1px solid @amber/88; "
                                                       "border-radius: 12px; } QLabel { color: @text; }")));
            auto* row = new QHBoxLayout(bar);
            auto* icon = new IconLabel(QStringLiteral("open_with"), 20, MapLook::current().amber, bar);
            row->addWidget(icon);
            row->addWidget(new QLabel(QStringLiteral("Tap the map where ") + place.base.name().toUpper()
                                          + QStringLiteral(" is"),
                                      bar),
                           1);
            auto* cancel = new QPushButton(QStringLiteral("Cancel"), bar);
            cancel->setObjectName(QStringLiteral("move-cancel"));
            connect(cancel, &QPushButton::clicked, this, [this] {
                movingBaseId_.reset();
                host_.scheduleRebuild();
            });
            row->addWidget(cancel);
            moveBar_ = bar;
            host_.addControl(bar);
        }
    }

    buildingBar_ = nullptr;
    if (buildingBaseId_) {
        for (const BasePlace& place : host_.basePlaces())
            if (place.base.id() == *buildingBaseId_) {
                buildingBar_ = buildingBar(place);
                host_.addControl(buildingBar_);
            }
    }
}

// Lays the bars along the bottom edge. It needs buildControls() to have run, and skips a bar that
// is null or already destroyed.
void MapBaseMoveState::placeControls()
{
    const QWidget* screen = host_.hostWidget();
    const bool wide = host_.wide();
    for (QWidget* bar : {moveBar_.data(), buildingBar_.data()}) {
        if (!bar) continue;
        // A wide screen of 1200 by 800 with a bar 50 high gives x 70, y 716 and width 866. The
        // width is held at 0 or more, since a wide layout under 334 pixels would otherwise make it
        // negative.
        const int left = wide ? 70 : 8, right = wide ? 264 : 8, bottom = wide ? 34 : 24;
        const int height = bar->sizeHint().height();
        bar->setGeometry(left, screen->height() - bottom - height, std::max(0, screen->width() - left - right), height);
    }
}

QWidget* MapBaseMoveState::buildingBar(const BasePlace& place)
{
    QString name = place.base.name();
    // The title names the base for its main building, and the building itself for any other.
    for (const SiteBuilding& b : MapBases::buildingsOf(place.base, place.point))
        if (b.id == buildingId_ && b.id != QLatin1String("main")) name = b.name;
    auto* bar = new QFrame(host_.hostWidget());
    bar->setObjectName(QStringLiteral("building-bar"));
    bar->setStyleSheet(mapSheet(QStringLiteral("#building-bar { background: @glass/f0; border: 1px solid @amber/88; border-radius: 12px; }"
                                               " QLabel { color: @text; } QPushButton { color: @text; background: @accent/22;"
                                               " border: 1px solid @accent/55; border-radius: 6px; padding: 4px 8px; }")));
    auto* column = new QVBoxLayout(bar);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconLabel(QStringLiteral("apartment"), 20, MapLook::current().amber, bar));
    auto* title = new QLabel(QStringLiteral("Tap the map where the building of ") + name.toUpper() + QStringLiteral(" is"), bar);
    title->setWordWrap(true);
    head->addWidget(title, 1);
    column->addLayout(head);
    auto* row = new QHBoxLayout;
    // Runs the action, then asks for a rebuild, because the labels in this bar take their numbers
    // only when it is built. The click handler copies the action, as it outlives this function's
    // local variables.
    const auto button = [&](const QString& text, const QString& key, std::function<void()> action) {
        auto* b = new QPushButton(text, bar);
        b->setObjectName(key);
        connect(b, &QPushButton::clicked, this, [this, action] {
            action();
            host_.scheduleRebuild();
        });
        row->addWidget(b);
    };
    row->addWidget(new QLabel(QStringLiteral("Turn"), bar));
    // The signed step is part of the object name: -15 gives "building-rot--15" and, in the loop
    // below, 15 gives "building-rot-15". The plus sign appears only in the visible text.
    for (const int step : {-15, -1}) {
        button(QStringLiteral("%1°").arg(step), QStringLiteral("building-rot-%1").arg(step),
               [this, step] { buildingRotation_ = MapBases::turned(buildingRotation_, step); });
    }
    // Rounded for display only: 12.6 reads as 13°, while the draft keeps the fraction.
    auto* rotation = new QLabel(QStringLiteral("%1°").arg(std::lround(buildingRotation_)), bar);
    rotation->setObjectName(QStringLiteral("building-rot"));
    row->addWidget(rotation);
    for (const int step : {1, 15}) {
        button(QStringLiteral("+%1°").arg(step), QStringLiteral("building-rot-%1").arg(step),
               [this, step] { buildingRotation_ = MapBases::turned(buildingRotation_, step); });
    }
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Long %1 m").arg(std::lround(buildingLength_)), bar));
    // One click changes the length by 5 m, or the width below by 2 m. Both go through MapBases
    // rather than plain addition.
    button(QStringLiteral("-"), QStringLiteral("building-len--5"), [this] { buildingLength_ = MapBases::lengthened(buildingLength_, -5); });
    button(QStringLiteral("+"), QStringLiteral("building-len-5"), [this] { buildingLength_ = MapBases::lengthened(buildingLength_, 5); });
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Wide %1 m").arg(std::lround(buildingWidth_)), bar));
    button(QStringLiteral("-"), QStringLiteral("building-wid--2"), [this] { buildingWidth_ = MapBases::widened(buildingWidth_, -2); });
    button(QStringLiteral("+"), QStringLiteral("building-wid-2"), [this] { buildingWidth_ = MapBases::widened(buildingWidth_, 2); });
    row->addStretch(1);
    column->addLayout(row);
    auto* actions = new QHBoxLayout;
    QPushButton* back = new QPushButton(QStringLiteral("Back on the base marker"), bar);
    back->setObjectName(QStringLiteral("building-to-base"));
    // Resets the centre alone; the rotation and size set so far stay in the draft.
    connect(back, &QPushButton::clicked, this, [this, p = place.point] {
        buildingCentre_ = p;
        host_.scheduleRebuild();
    });
    actions->addWidget(back);
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), bar);
    cancel->setObjectName(QStringLiteral("building-cancel"));
    // Clearing the id is enough to discard the edit, since the draft lives only in this object's
    // fields.
    connect(cancel, &QPushButton::clicked, this, [this] {
        buildingBaseId_.reset();
        host_.scheduleRebuild();
    });
    actions->addWidget(cancel);
    auto* save = new QPushButton(QStringLiteral("Save"), bar);
    save->setObjectName(QStringLiteral("building-save"));
    // Connected directly rather than through the helper above, because saveBuilding() requests its
    // own rebuild.
    connect(save, &QPushButton::clicked, this, [this] { saveBuilding(); });
    actions->addWidget(save);
    column->addLayout(actions);
    return bar;
}
