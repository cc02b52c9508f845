/*
 * Fills the map settings sheet and opens it. Each refill() reads the current values from the map's
 * state objects and the Repo and builds the rows from them. A switch or tile writes its choice to
 * the map's state and then calls the shared after callback, which queues the next refill(); rows
 * that depend on another choice come and go that way.
 */
#include "ui/map/map_settings.h"
#include "ui/map/map_style_tile.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_procedure_state.h"
#include "ui/map/map_site_state.h"
#include "ui/map/map_people_state.h"
#include "ui/map/map_plan_state.h"
#include "ui/map/map_tile_state.h"
#include "flight/flight_log.h"
#include "model/landing_site.h"
#include "ui/map/landing_site_layer.h"
#include "ui/map/offline_maps_screen.h"
#include "duty/preset_route.h"
#include "model/wx_brief.h"
#include "ui/landing_sites/landing_sites_screen.h"
#include "ui/map/weather_views.h"
#include "ui/map/windy_tile.h"
#include "ui/map/wx_minima_editor.h"
#include "ui/widgets/map_view.h"
#include "ui/map/people_layers.h"
#include "ui/map/share_location_tile.h"
#include "ui/procedures/procedure_helicopter_tile.h"
#include "duty/duty_helicopter.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toggle_switch.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget* settingsSwitchRow(const QString& key, const QString& title, const QString& subtitle, bool on,
                           std::function<void(bool)> changed, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    auto* texts = new QVBoxLayout;
    texts->addWidget(mapSettingsText(title, true, row));
    texts->addWidget(mapSettingsText(subtitle, false, row));
    layout->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(row);
    toggle->setObjectName(key);
    toggle->setAccessibleName(title);
    toggle->setAccessibleDescription(subtitle);
    toggle->setCheckable(true);
    // Set before the connect below, so the starting value reports nothing. In the reverse order a
    // row built with on = true would call changed, which queues a refill, which builds the row
    // again, without end.
    toggle->setChecked(on);
    QObject::connect(toggle, &ToggleSwitch::toggled, row, [changed](bool value) { changed(value); });
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

// The map must not be null and must outlive this widget, since refill() and the switch callbacks
// use map_ directly.
MapSettingsContent::MapSettingsContent(MapScreen* map, QWidget* parent) : QWidget(parent), map_(map)
{
    setObjectName(QStringLiteral("map-settings"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(18, 12, 18, 18);
    refill();
}

void MapSettingsContent::refill()
{
    // takeAt() hands the item over, so it is deleted here, while its widget remains a child of
    // this content until deleteLater() takes effect in the event loop. The closing stretch is an
    // item without a widget.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The change callbacks run inside a signal of a row that refill() is about to discard, so the
    // refill is queued until that handler has returned. self is tested again in the queued call,
    // as the content may have gone in between.
    QPointer<MapSettingsContent> self(this);
    // Each change: the map's field (with its rebuild and meta key), then the sheet again.
    const std::function<void()> after = [self] {
        if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->refill(); }, Qt::QueuedConnection);
    };
    // Despite its name this is the right to manage landing sites; addSiteRows() uses it for the
    // wording of its rows.
    const bool managePeople = LandingSiteRules::canManage(map_->repo().signedInPerson());
    auto* header = mapSettingsText(QStringLiteral("Map settings"), true, this);
    header->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    rows_->addWidget(header);
    if (MyLocation* me = map_->people().myLocation()) rows_->addWidget(new ShareLocationTile(*me, map_->repo(), this));
    addPlanningRows(after);
    addLookRows(after);
    addSiteRows(after, managePeople);
    rows_->addStretch(1);
}

void MapSettingsContent::addPageRow(const QString& key, const QString& icon, const QString& title, const QString& subtitle,
                                    std::function<void()> open, bool warning)
{
    auto* row = new ListEntry(title, ListEntryOptions{.icon = icon, .subtitle = subtitle});
    row->setObjectName(key);
    if (warning && row->subtitleLabel())
        followLook(row->subtitleLabel(), [label = row->subtitleLabel()](const DisplayTheme& theme) {
            label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.look.warn.name()));
        });
    connect(row, &ListEntry::tapped, this, [this, open = std::move(open)] {
        // Looked up at the tap, not when the row is made: openSettings() builds this content
        // before the sheet around it exists. Without a sheet the page is simply opened.
        if (BottomSheet* sheet = BottomSheet::of(this)) sheet->dismiss();
        open();
    });
    rows_->addWidget(row);
}

void MapSettingsContent::addPlanningRows(const std::function<void()>& after)
{
    // A callback that captures store by reference refers to the Repo itself, not to this local
    // name, so it stays valid after the method returns for as long as the Repo lives.
    Repo& store = map_->repo();
    QPointer<MapScreen> map(map_);
    // hasBands() decides both the subtitle and the warning colour. With bands, a source is added
    // after a dot and an empty source leaves the text bare; without bands the row is shown as a
    // warning.
    const WxMinima minima = WxMinimaLookup::wxMinima(store);
    addPageRow(QStringLiteral("map-wx-minima"), QStringLiteral("thunderstorm"), QStringLiteral("Weather minima"),
               minima.hasBands() ? QStringLiteral("Go/no-go check of each flight")
                                       + (minima.source.isEmpty() ? QString() : QStringLiteral(" · ") + minima.source)
                                 : QStringLiteral("Not set: the weather brief gives no verdict yet"),
               [map, &store] {
                   if (map) pushPage(map, new WxMinimaScreen(store));
               },
               !minima.hasBands());
    // The offline maps page, on top of the map.
    addPageRow(QStringLiteral("map-offline-maps"), QStringLiteral("download_for_offline"), QStringLiteral("Offline maps"),
               QStringLiteral("Download Italy, a region or the route of a flight plan; delete when not needed"), [map, &store] {
                   if (map) pushPage(map, new PageScaffold(QStringLiteral("Offline maps"), new OfflineMapsScreen(store, {.titled = false})));
               });
    // The switch shows the choice, not what is drawn: MapTileState::layersNow() stays with the
    // server tiles until the offline layer exists.
    rows_->addWidget(settingsSwitchRow(
        QStringLiteral("map-offline-switch"), QStringLiteral("Use the offline map"),
        QStringLiteral("Draws the downloaded OpenStreetMap on the device (same look as online). It is also used by itself "
                       "when the server cannot be reached."),
        map_->tiles().offlineVector(), [this, after](bool on) { map_->tiles().setOfflineVector(on); after(); }, this));
    addPageRow(QStringLiteral("map-saved-routes"), QStringLiteral("route"),
               QStringLiteral("Saved routes (%1)").arg(PresetRouteLookups::presetRoutes(store).size()),
               QStringLiteral("Routes with their LIDs, to reuse and put on the roster"), [map] {
                   if (map) map->planning().openSavedRoutes();
               });
}

void MapSettingsContent::addLookRows(const std::function<void()>& after)
{
    QPointer<MapScreen> map(map_);
    rows_->addWidget(new MapStyleTile(map_->tiles().style(), map_->isDay(), [this, after](MapStyleMode m) {
        map_->tiles().setStyle(m);
        after();
    }, this));
    rows_->addWidget(new WindyTile([this, map] {
        // The sheet is dismissed even when the map is not ready, and then nothing opens. The
        // centre and zoom are those at the tap.
        if (BottomSheet* sheet = BottomSheet::of(this)) sheet->dismiss();
        if (map && map->mapReady()) WindyViews::show(map, map->repo(), map->mapView()->centre(), map->mapView()->zoom());
    }, this));
    rows_->addWidget(settingsSwitchRow(
        QStringLiteral("map-procedures-switch"), QStringLiteral("Procedures"),
        QStringLiteral("Approach and departure procedures of the Procedure Editor, with their fixes"), map_->procedures().shown(),
        [this, after](bool on) { map_->procedures().setShown(on); after(); }, this));
    // Map planning: the type whose procedures are drawn, and the stored routes.
    if (map_->procedures().shown()) {
        Repo& repo = map_->repo();
        // Present only while procedures are on; the switch above queues the refill that adds or
        // removes it. Its last callback asks for the map rebuild itself, because after() refreshes
        // just the sheet.
        rows_->addWidget(new ProcedureHelicopterTile(
            repo,
            [&repo]() -> std::optional<Duty> {
                // Worked out each time the tile asks, so the duty is the one current at that
                // moment. Without a user id there is no duty.
                const auto user = repo.userId();
                return user ? DutyHelicopter::currentDutyOf(*user, repo, QDateTime::currentDateTime()) : std::nullopt;
            },
            [this, after] { map_->scheduleRebuild(); after(); }, this));
    }
}

void MapSettingsContent::addSiteRows(const std::function<void()>& after, bool managePeople)
{
    Repo& store = map_->repo();
    QPointer<MapScreen> map(map_);
    rows_->addWidget(settingsSwitchRow(
        QStringLiteral("map-sites-switch"), QStringLiteral("Landing sites"),
        managePeople ? QStringLiteral("Pins on the map; hold a place on the map to add one")
                     : QStringLiteral("Pins on the map; tap one to see it"),
        map_->sites().shown(), [this, after](bool on) { map_->sites().setShown(on); after(); }, this));
    // The kinds of landing sites shown, one chip per kind of the register, while sites are on.
    if (map_->sites().shown()) {
        // Takes in the sites of hidden kinds too, so the counts do not change when a chip is
        // switched off. The hidden set stays in MapSiteState while the layer is off and is back
        // with the chips.
        QList<LandingSite> all;
        for (const LandingSite& s : LandingSiteLookups::landingSites(map_->repo())) all << s;
        rows_->addWidget(new SiteKindFilterRow(map_->sites().hiddenKinds(), SiteKindFilters::count(all), [this, after](SiteKindFilters::KindSet kinds) {
            map_->sites().setHiddenKinds(std::move(kinds));
            after();
        }, this));
    }
    addPageRow(QStringLiteral("map-sites-list"), QStringLiteral("flight_land"),
               QStringLiteral("All landing sites (%1)").arg(LandingSiteLookups::landingSites(store).size()),
               managePeople ? QStringLiteral("List, search, add and edit") : QStringLiteral("List and search"), [map, &store] {
                   // The screen heads itself, with its own back arrow.
                   if (map) pushPage(map, new LandingSitesScreen(store));
               });
}

QCoro::Task<> MapScreen::openSettings()
{
    auto* content = new MapSettingsContent(this);
    // At most 560 wide and never wider than the window: a window of 400 gives 400, one of 1200
    // gives 560.
    content->setMinimumWidth(std::min(window()->width(), 560));
    auto* sheet = new BottomSheet(this, content, {.maxHeightFraction = 0.9, .fullHeight = true});
    co_await sheet->open();
}
