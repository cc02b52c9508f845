/*
 * Shows the stored landing sites as a searchable, filterable list or map and starts adding,
 * editing or viewing a site. The search text, kind filter and chosen view are plain members. A
 * change to one of them rebuilds the body, which reads the sites from the repo again, and record
 * changes reach the chips and the body through their RepoBuilder. A tap on a row or marker looks
 * the site up by id and ends in open, which picks the editor or the read-only sheet by the
 * person's rights. Adding runs as a coroutine that can outlive the screen, so it holds the screen
 * through a QPointer.
 */
#include "ui/landing_sites/landing_sites_screen.h"

#include "flight/flight_log.h"
#include "services/app_services.h"
#include "services/device_sensors.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/gear/gear_item_page.h"
#include "ui/landing_sites/landing_site_sheet.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/choice_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/sync_badge.h"
#include "ui/widgets/standard_keys.h"
#include "ui/widgets/tap_area.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// List rows and map markers both take their icon name from here, so a kind looks the same in
// either view.
QString landingSitesIcon(LandingSiteKind kind)
{
    switch (kind) {
    case LandingSiteKind::base: return QStringLiteral("home_work");
    case LandingSiteKind::airport: return QStringLiteral("flight");
    case LandingSiteKind::hospital: return QStringLiteral("local_hospital");
    case LandingSiteKind::helipad: return QStringLiteral("hexagon");
    case LandingSiteKind::confined: return QStringLiteral("center_focus_strong");
    case LandingSiteKind::field: return QStringLiteral("grass");
    case LandingSiteKind::other: return QStringLiteral("place");
    }
    // Reached only when the value matches no enumerator. The switch has no default label, so a
    // compiler can still warn when a new kind is left out.
    return QStringLiteral("place");
}

} // namespace

// Order matters here: buildChips uses addButton_ without a null check, so the button has to exist
// before chips_ is created with that callback. The header has to stay the first item of the
// column, because showEvent finds it by index 0.
LandingSitesScreen::LandingSitesScreen(Repo& repo, Options options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(options)
{
    setObjectName(QStringLiteral("landing-sites-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    back_ = new QToolButton;
    back_->setObjectName(QStringLiteral("sites-back"));
    // Only a starting look. showEvent sets the icon and the enabled state once the page's place in
    // the stack can be looked up.
    back_->setIcon(materialIcon(QStringLiteral("place")));
    back_->setAutoRaise(true);
    back_->setToolTip(QStringLiteral("Back"));
    connect(back_, &QToolButton::clicked, this, [this] { popPage(this); });
    header->addWidget(back_);
    auto* title = new QLabel(QStringLiteral("LANDING SITES"));
    title->setStyleSheet(QStringLiteral("font-weight: 700; letter-spacing: 1px;"));
    header->addWidget(title);
    header->addStretch();
    // A QButtonGroup is exclusive by default, so checking List unchecks Map, and a click on the
    // checked button leaves it checked.
    auto* views = new QButtonGroup(this);
    listButton_ = new QPushButton(QStringLiteral("List"));
    listButton_->setObjectName(QStringLiteral("sites-view-list"));
    mapButton_ = new QPushButton(QStringLiteral("Map"));
    mapButton_->setObjectName(QStringLiteral("sites-view-map"));
    for (QPushButton* b : {listButton_, mapButton_}) {
        b->setCheckable(true);
        followChoiceLook(b);
        views->addButton(b);
        header->addWidget(b);
    }
    listButton_->setChecked(true);
    connect(listButton_, &QPushButton::clicked, this, [this] { setView(View::list); });
    connect(mapButton_, &QPushButton::clicked, this, [this] { setView(View::map); });
    column->addLayout(header);

    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("sites-search"));
    searchField_->setPlaceholderText(QStringLiteral("Search name or code"));
    markSearchField(searchField_);
    // Typing narrows the body only. The chip counts cover all stored sites whatever the search, so
    // chips_ needs no rebuild here.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& t) {
        search_ = t;
        if (body_) body_->rebuild();
    });
    column->addWidget(searchField_);

    // The button gets the screen as its parent and is put in no layout. It floats over the body,
    // and placeAddButton sets its size and position by hand.
    addButton_ = new QPushButton(materialIcon(QStringLiteral("add_location_alt")), QStringLiteral("Add site"), this);
    addButton_->setObjectName(QStringLiteral("add-landing-site"));
    addButton_->setProperty("filled", true);
    connect(addButton_, &QPushButton::clicked, this, &LandingSitesScreen::add);
    addButton_->setVisible(LandingSiteRules::canManage(repo_));
    chips_ = new RepoBuilder(repo_, [this] { return buildChips(); });
    // The chips depend on site records alone. The body also watches base and procedure records,
    // because its rows pass the repo to rowLine and SiteProcedures and so can show more than the
    // site itself.
    chips_->setWatchedTypes({LandingSite::recordType});
    column->addWidget(chips_);
    body_ = new RepoBuilder(repo_, [this] { return buildBody(); });
    body_->setWatchedTypes({LandingSite::recordType, QStringLiteral("base"), QStringLiteral("procedure")});
    column->addWidget(body_, 1);

    // chips_ and body_ became children of the screen after the button and are stacked above it.
    // Without this call the body would cover the button.
    addButton_->raise();
}

// Null while the list or the empty text is showing, since the cast succeeds only when the body's
// current content is a MapView. A rebuild replaces that content, so fetch the pointer again
// instead of keeping it.
MapView* LandingSitesScreen::map() const { return body_ ? qobject_cast<MapView*>(body_->content()) : nullptr; }

// Works from the repo at the moment of the call, with the same test as buildBody. The result can
// therefore be newer than the widgets on screen.
std::vector<LandingSite> LandingSitesScreen::shown() const
{
    std::vector<LandingSite> out;
    for (const LandingSite& s : LandingSiteLookups::landingSites(repo_))
        if (LandingSiteRules::matches(s, search_, filter_)) out.push_back(s);
    return out;
}

// Makes a fresh chip row on each rebuild. Counts ignore the search and the filter: with 3 bases
// and 2 helipads stored the chips read "All (5)", 3 for base, 2 for helipad and 0 for the other
// kinds, even if the search matches nothing.
QWidget* LandingSitesScreen::buildChips()
{
    // Managing may have changed with the signed-in person.
    addButton_->setVisible(LandingSiteRules::canManage(repo_));
    placeAddButton();
    const std::vector<LandingSite> all = LandingSiteLookups::landingSites(repo_);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const auto chip = [&](const QString& id, const QString& text, std::optional<LandingSiteKind> kind) {
        auto* b = new QPushButton(text);
        b->setObjectName(id);
        b->setCheckable(true);
        // Compares two optionals. With no filter set only the "All" chip, whose kind is nullopt,
        // is equal; with a filter set only the chip of that kind is.
        b->setChecked(filter_ == kind);
        followChoiceLook(b);
        connect(b, &QPushButton::clicked, this, [this, kind] {
            filter_ = kind;
            // The clicked chip is part of the content that chips_ is about to replace, so this
            // rebuild is scheduled instead of run inside the click. The body contains no chip and
            // can rebuild at once.
            chips_->scheduleRebuild();
            if (body_) body_->rebuild();
        });
        layout->addWidget(b);
    };
    chip(QStringLiteral("sites-filter-all"), QStringLiteral("All (%1)").arg(all.size()), std::nullopt);
    for (const LandingSiteKind k : allLandingSiteKinds) {
        const auto count = std::count_if(all.begin(), all.end(), [k](const LandingSite& s) { return s.kind() == k; });
        chip(QStringLiteral("sites-filter-") + key(k), label(k) + QStringLiteral(" (%1)").arg(count), k);
    }
    layout->addStretch();
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    // Fixes the strip to the row's own height plus 6 pixels, so a row that asks for 32 gives a
    // strip of 38. The rest of the column stays with the body, and chips that do not fit the width
    // scroll sideways.
    scroll->setFixedHeight(row->sizeHint().height() + 6);
    return scroll;
}

// The list gets the complete set next to the matching one, for its overlap marks and its empty
// text. The map gets the matching sites only.
QWidget* LandingSitesScreen::buildBody()
{
    const std::vector<LandingSite> all = LandingSiteLookups::landingSites(repo_);
    std::vector<LandingSite> sites;
    for (const LandingSite& s : all)
        if (LandingSiteRules::matches(s, search_, filter_)) sites.push_back(s);
    if (view_ == View::map) return buildMap(sites);
    return buildList(sites, all);
}

QWidget* LandingSitesScreen::buildList(const std::vector<LandingSite>& sites, const std::vector<LandingSite>& all)
{
    if (sites.empty()) {
        // Tells an empty store from a search or filter without a hit: with 5 sites stored and none
        // matching, the second text shows.
        auto* empty = new QLabel(all.empty() ? QStringLiteral("No landing sites yet.") : QStringLiteral("No landing site matches."));
        empty->setObjectName(QStringLiteral("sites-empty"));
        empty->setAlignment(Qt::AlignCenter);
        return empty;
    }
    const bool manage = LandingSiteRules::canManage(repo_);
    const QColor warn = displayThemeOf(this).look.warn;
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    // The 72 pixels at the bottom let the last row scroll up clear of the floating "Add site"
    // button.
    column->setContentsMargins(0, 0, 0, 72);
    column->setSpacing(2);
    for (const LandingSite& site : sites) {
        // Compared with all sites, not just the listed ones, so a helipad still shows its overlap
        // with a field while the filter hides fields.
        const std::vector<LandingSite> overlaps = overlappingSites(site, all);
        // Looked up again on the tap: the store may have changed since this row was built.
        auto* tile = new TapArea;
        connect(tile, &TapArea::tapped, this, [this, id = site.id()] {
            // The row keeps only the id. If the site has gone from the store by the time of the
            // tap, the lookup gives nothing and the tap does nothing.
            if (const auto s = LandingSiteLookups::landingSite(repo_, id)) open(*s, LandingSiteLookups::landingSites(repo_));
        });
        tile->setObjectName(QStringLiteral("landing-site-") + site.id());
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 6, 8, 6);
        auto* icon = new QLabel;
        icon->setPixmap(materialIconPixmap(landingSitesIcon(site.kind()), 24, palette().color(QPalette::WindowText), devicePixelRatioF()));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel;
        name->setObjectName(QStringLiteral("site-row-name"));
        // Names wider than 420 pixels are cut with an ellipsis, and the tooltip keeps the full
        // name.
        name->setText(fontMetrics().elidedText(site.displayName(), Qt::ElideRight, 420));
        name->setToolTip(site.displayName());
        auto* line = new QLabel(LandingSiteRules::rowLine(site, repo_));
        line->setObjectName(QStringLiteral("site-row-line"));
        line->setProperty("muted", true);
        texts->addWidget(name);
        texts->addWidget(line);
        row->addLayout(texts, 1);
        auto* procedures = new SiteProcedures(repo_, site, manage, true);
        // Whether there is anything to show is known only after construction. An empty widget is
        // deleted here, before a layout or parent has taken it over.
        if (procedures->isEmpty()) delete procedures;
        else row->addWidget(procedures);
        if (!overlaps.empty()) {
            QStringList names;
            for (const LandingSite& o : overlaps) names.append(o.name());
            auto* layers = new QLabel;
            layers->setObjectName(QStringLiteral("site-overlap-") + site.id());
            layers->setPixmap(materialIconPixmap(QStringLiteral("layers"), 20, warn, devicePixelRatioF()));
            layers->setToolTip(QStringLiteral("Overlaps with ") + names.join(QStringLiteral(", ")) +
                               QStringLiteral(": the Flight tab asks which one it was."));
            row->addWidget(layers);
        }
        column->addWidget(tile);
    }
    column->addStretch();
    scroll->setWidget(list);
    return scroll;
}

QWidget* LandingSitesScreen::buildMap(const std::vector<LandingSite>& sites)
{
    auto* map = new MapView;
    map->setObjectName(QStringLiteral("sites-map"));
    map->setMinimumHeight(240);
    // Tiles need both the app services and a session client. Without either one the map gets no
    // tile layer, but the circles, markers and taps below are still set up.
    if (AppServices* services = AppScope::of(this)) {
        if (std::shared_ptr<ApiClient> client = services->session().client())
            map->setTileLayers({new MapTileLayer(ServerTiles::fetch(client, services->offlineCache()), {}, map)});
    }
    const ColorScheme& scheme = displayThemeOf(this).scheme;
    QColor fill = scheme.primary;
    fill.setAlphaF(0.12);
    QColor border = scheme.primary;
    border.setAlphaF(0.7);
    QColor box = scheme.surface;
    box.setAlphaF(0.85);
    const QColor ink = scheme.onSurface;
    const bool manage = LandingSiteRules::canManage(repo_);
    MapLayer layer{.key = QStringLiteral("landing-sites")};
    QList<GeoPoint> points;
    for (const LandingSite& site : sites) {
        const GeoPoint at = *site.point();
        points.append(at);
        layer.circles.append(MapCircle{.centre = at, .radiusMetres = site.radius(), .fill = fill, .border = border, .borderWidth = 1});
        // The marker shows the code, or the name for a site without a code.
        const QString text = site.code().isEmpty() ? site.name() : site.code();
        const QString icon = landingSitesIcon(site.kind());
        MapMarker marker{.point = at, .size = {150, 52}, .key = QStringLiteral("site-marker-") + site.id()};
        // Everything is captured by value because the map paints long after buildMap has returned.
        // The label starts 26 pixels down, below the 24 pixel icon. Its box is the text width plus
        // 12, capped at the marker's 150: a 40 pixel text gets a box of 52, while a 200 pixel text
        // gets 150 and is cut to fit 142.
        marker.paint = [text, icon, box, ink](QPainter& p, const QRectF& r) {
            paintMaterialIcon(p, QRectF(r.center().x() - 12, r.top(), 24, 24), icon, ink);
            QFont f = p.font();
            f.setPointSizeF(11);
            p.setFont(f);
            const QFontMetricsF m(f);
            const double w = std::min(r.width(), m.horizontalAdvance(text) + 12);
            const QRectF label(r.center().x() - w / 2, r.top() + 26, w, m.height() + 4);
            p.setPen(Qt::NoPen);
            p.setBrush(box);
            p.drawRoundedRect(label, 4, 4);
            p.setPen(ink);
            paintLabel(p, label, Qt::AlignCenter, m.elidedText(text, Qt::ElideRight, w - 8));
        };
        // Overlaps on the map are among the sites on the map, the filtered ones.
        marker.onTap = [this, id = site.id()] {
            if (const auto s = LandingSiteLookups::landingSite(repo_, id)) open(*s, shown());
        };
        layer.markers.append(marker);
    }
    map->setLayers({layer});
    if (manage)
        connect(map, &MapView::secondaryTapped, this, [this](const GeoPoint& point, const QPoint&) {
            // The right is tested again on the tap, since the signed-in person may have changed
            // after this map was built.
            if (LandingSiteRules::canManage(repo_)) editLandingSite(this, repo_, std::nullopt, point);
        });
    // The camera waits for the view's size.
    const auto place = [map, points] {
        // A single point has no extent to fit, so the camera goes straight to it at zoom 13, the
        // same limit that fitPoints gets for several points. With no site at all it shows a fixed
        // centre and zoom.
        if (points.size() == 1) map->moveTo(points.first(), 13);
        else if (points.size() > 1) map->fitPoints(points, {.insets = QMarginsF(48, 48, 48, 48), .maxZoom = 13});
        else map->moveTo(GeoPoint{39.6, 15.2}, 6.4);
    };
    place();
    // The camera is placed now and again when the map reports ready. The map is the context
    // object, so the connection ends with it when a rebuild replaces the map.
    connect(map, &MapView::ready, map, place);
    return map;
}

// The list passes all sites as "among" and a marker passes the matching ones. Only the read-only
// sheet uses them, for its overlaps; the editor branch ignores them.
void LandingSitesScreen::open(const LandingSite& site, const std::vector<LandingSite>& among)
{
    if (LandingSiteRules::canManage(repo_)) editLandingSite(this, repo_, site);
    else showLandingSite(this, repo_, site, overlappingSites(site, among));
}

void LandingSitesScreen::setView(View view)
{
    view_ = view;
    // setChecked does not emit clicked, the signal that leads here, so syncing the buttons cannot
    // call setView again. It also keeps them right if the view is set without a click.
    listButton_->setChecked(view == View::list);
    mapButton_->setChecked(view == View::map);
    body_->rebuild();
}

// Sensors given in the options win over the recorder's. The result is null when there are no app
// services or their recorder is not a FlightRecorder, and the adding flow has to handle that.
DeviceSensors* LandingSitesScreen::sensors() const
{
    if (options_.sensors) return options_.sensors;
    AppServices* services = AppScope::of(this);
    auto* recorder = services ? qobject_cast<FlightRecorder*>(services->flightRecorder()) : nullptr;
    return recorder ? &recorder->deviceSensors() : nullptr;
}

namespace {

// The first text of each entry serves twice: as the end of the button's object name and as the
// answer that landingSitesAdd compares. Renaming one means changing both places. std::tuple
// deduces const char* for the literals, which gives the three entries one type and lets them form
// a braced list.
BottomSheet* landingSitesAddSheet(QWidget* screen)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* sheet = new BottomSheet(screen, content, {});
    sheet->setObjectName(QStringLiteral("sites-add-sheet"));
    for (const auto& [answer, icon, title, line] :
         {std::tuple{"gps", "my_location", "At my position", "Uses the GPS of this device"},
          std::tuple{"type", "keyboard", "Type the coordinates", ""}, std::tuple{"map", "map", "Pick on the map", ""}}) {
        auto* b = new QPushButton(materialIcon(QString::fromLatin1(icon)),
                                  *line ? QString::fromUtf8(title) + u'\n' + QString::fromUtf8(line) : QString::fromUtf8(title));
        b->setObjectName(QStringLiteral("sites-add-") + QString::fromLatin1(answer));
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        QObject::connect(b, &QPushButton::clicked, sheet, [sheet, a = QString::fromLatin1(answer)] { sheet->close(a); });
        column->addWidget(b);
    }
    return sheet;
}

// The screen can be destroyed at any co_await, so it is tested after each one before it is used
// again. The repo is held by plain reference and has to outlive the whole flow.
QCoro::Task<> landingSitesAdd(QPointer<LandingSitesScreen> screen, Repo& repo, DeviceSensors* sensors)
{
    BottomSheet* sheet = landingSitesAddSheet(screen);
    const std::optional<QVariant> choice = co_await sheet->open();
    // No value means the sheet was closed without an answer.
    if (!choice || !screen) co_return;
    const QString answer = choice->toString();
    if (answer == u"type") {
        editLandingSite(screen, repo, std::nullopt);
    } else if (answer == u"map") {
        GearMapPick::point(screen, repo, QStringLiteral("Where is the new landing site?"), std::nullopt, [screen, &repo](std::optional<GeoPoint> p) {
            // Runs when the picking ends. Without a point, or with the screen gone, no editor
            // opens.
            if (p && screen) editLandingSite(screen, repo, std::nullopt, *p);
        });
    } else if (answer == u"gps") {
        const QString none = QStringLiteral("No position right now. Type the coordinates instead.");
        if (!sensors) {
            showMessage(screen, none, {.error = true});
            co_return;
        }
        QPointer<DeviceSensors> device(sensors);
        // A returned text is the reason why no position can be read, and it is shown as it is. No
        // value means the reading can go ahead.
        const std::optional<QString> reason = co_await sensors->prepare();
        // The sensors may have gone during the wait as well, which is why they are held through a
        // QPointer from here on.
        if (!screen || !device) co_return;
        if (reason) {
            showMessage(screen, *reason, {.error = true});
            co_return;
        }
        const std::optional<TrackPoint> fix = co_await device->current();
        if (!screen) co_return;
        if (!fix) {
            showMessage(screen, none, {.error = true});
            co_return;
        }
        editLandingSite(screen, repo, std::nullopt, GeoPoint{fix->lat, fix->lon});
    }
}

} // namespace

void LandingSitesScreen::add()
{
    // Checked here too because add is public and can be called without the button, which is merely
    // hidden from people who may not manage sites.
    if (!LandingSiteRules::canManage(repo_)) return;
    // The returned task is not awaited. A QCoro task starts running at the call and carries on
    // after its Task object is dropped.
    landingSitesAdd(this, repo_, sensors());
}

void LandingSitesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
    // The badge exists only after a show that found the app services, so earlier resizes skip it.
    // It is visible below 760 pixels: shown at 759, hidden at 760.
    if (syncBadge_) syncBadge_->setVisible(width() < 760);
}

// The page stack and the app services are looked up through the widget's surroundings, so this
// waits for the show instead of running in the constructor.
void LandingSitesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    PageStack* stack = PageStack::of(this);
    // Index 0 is the bottom page, with nothing below to return to. There the button becomes a
    // disabled place icon; from index 1 on it is a working back arrow.
    const bool pushed = stack && stack->pageOf(this) && stack->indexOf(stack->pageOf(this)) > 0;
    back_->setIcon(materialIcon(pushed ? QStringLiteral("arrow_back") : QStringLiteral("place")));
    back_->setEnabled(pushed);
    // Made once. If no app services are found, the pointer stays null and the next show tries
    // again.
    if (!syncBadge_) {
        if (AppServices* services = AppScope::of(this)) {
            auto* badge = new SyncBadge(services->sync());
            badge->setObjectName(QStringLiteral("sites-sync"));
            if (auto* header = qobject_cast<QBoxLayout*>(layout()->itemAt(0)->layout())) header->addWidget(badge);
            syncBadge_ = badge;
            syncBadge_->setVisible(width() < 760);
        }
    }
    placeAddButton();
}

// Puts the button 20 pixels in from the right and bottom edges. On a 1000 by 700 screen a 120 by
// 40 button lands at 860, 640. It has to run again whenever the screen's size or the button's
// visibility changes, as no layout does it.
void LandingSitesScreen::placeAddButton()
{
    if (!addButton_) return;
    addButton_->adjustSize();
    addButton_->move(width() - addButton_->width() - 20, height() - addButton_->height() - 20);
    addButton_->raise();
}
