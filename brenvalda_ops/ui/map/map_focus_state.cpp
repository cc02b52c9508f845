/*
 * Turns the selected id into a card on the map and gives that card its place. Selecting only
 * stores the id and asks the host for a rebuild; buildCard then looks the id up among the host's
 * aircraft and bases and adds the card it finds, and placeCard sets the geometry of whatever card
 * there is. The close buttons go back through the same path, with no id.
 */
#include "ui/map/map_focus_state.h"

#include "model/base_places.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/map/map_host.h"
#include "ui/map/map_panels.h"
#include "ui/shared/fleet/helicopter_look.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/page_openers.h"

#include <QVBoxLayout>

#include <algorithm>

MapFocusState::MapFocusState(Repo& repo, MapHost& host, MapView& view, Parts parts, QObject* parent)
    : QObject(parent), repo_(repo), host_(host), view_(view), parts_(std::move(parts))
{
}

void MapFocusState::set(std::optional<QString> id)
{
    id_ = std::move(id);
    host_.scheduleRebuild();
}

void MapFocusState::focusOn(const GeoPoint& point, const QString& id)
{
    set(id);
    // Before the map is laid out the selection stands but the camera stays. The zoom is raised to
    // 9 and not lowered: 7 becomes 9, 11 stays 11.
    if (host_.mapReady()) host_.moveMap(point, std::max(view_.zoom(), 9.0));
}

void MapFocusState::tapCraft(const Craft& craft)
{
    std::optional<GeoPoint> target;
    if (craft.fix && craft.plottable(host_.clockNow())) target = craft.fix->point();
    else if (craft.base) target = BasePlaces::of(*craft.base);
    // Without a plottable fix or a known place for the base there is nowhere to go, so the
    // aircraft is selected and the camera left alone.
    if (target) focusOn(*target, craft.helicopter.id());
    else set(craft.helicopter.id());
}

void MapFocusState::buildCard(const QDateTime& now, const std::optional<QString>& dutyHelicopterId)
{
    // The card of the selected aircraft, else of the selected base.
    card_ = parts_.plannedCard(now);
    if (card_ || !id_) return;
    const Craft* craft = nullptr;
    for (const Craft& c : host_.crafts())
        if (c.helicopter.id() == *id_) craft = &c;
    // A base is tried only when no aircraft has the id; an id found in neither leaves no card.
    if (craft) {
        card_ = craftCard(*craft, now);
    } else {
        for (const BasePlace& place : host_.basePlaces())
            if (place.base.id() == *id_) card_ = baseCard(place, now, dutyHelicopterId);
    }
    if (card_) host_.addControl(card_);
}

GlassCard* MapFocusState::craftCard(const Craft& craft, const QDateTime& now)
{
    GlassCard* card = MapPanels::craftCard(repo_, craft, now, host_.hostWidget());
    card->body()->insertWidget(0, new HelicopterLook(repo_, craft.helicopter, 170, card));
    for (QWidget* item : parts_.taskingRows(craft, card)) card->body()->addWidget(item);
    connect(card, &GlassCard::closeRequested, this, [this] { set(std::nullopt); });
    return card;
}

GlassCard* MapFocusState::baseCard(const BasePlace& place, const QDateTime& now, const std::optional<QString>& dutyHelicopterId)
{
    MapPanels::BaseCardInputs inputs;
    QStringList names;
    for (const Activity& a : Lookups::activities(repo_, {.baseId = place.base.id()})) names << a.name();
    inputs.activities = names.join(QStringLiteral(" · "));
    // These are pointers into the host's own list, so they hold only while that list is left
    // unchanged.
    for (const Craft& c : host_.crafts())
        if (c.base && c.base->id() == place.base.id()) inputs.aircraft.append(&c);
    inputs.mayManage = parts_.mayManage();
    inputs.repo = &repo_;
    QWidget* screen = host_.hostWidget();
    if (pageOpeners().baseBuildings)
        inputs.enter = [screen, base = place.base] { pageOpeners().baseBuildings(screen, base, QStringLiteral("main")); };
    inputs.dutyHelicopterId = dutyHelicopterId;
    inputs.now = now;
    GlassCard* card = MapPanels::baseCard(place.base, inputs, screen);
    connect(card, &GlassCard::closeRequested, this, [this] { set(std::nullopt); });
    return card;
}

void MapFocusState::placeCard()
{
    if (!card_) return;
    const QWidget* screen = host_.hostWidget();
    const int W = screen->width(), H = screen->height();
    const bool wide = host_.wide();
    const bool planned = card_->objectName().startsWith(QLatin1String("planned-card-"));
    const int width = wide ? (planned ? 380 : 340) : std::max(0, W - 24);
    card_->setFixedWidth(width);
    // In a wide window 700 high, a card asking for 900 gets 620 and starts at 700 - 34 - 620 = 46.
    const int height = std::min(card_->sizeHint().height(), std::max(0, H - 80));
    const int bottom = wide ? 34 : 128;
    card_->setGeometry(wide ? 70 : 12, H - bottom - height, width, height);
}
