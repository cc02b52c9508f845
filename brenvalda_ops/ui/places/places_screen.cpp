/*
 * Turns the current view, search text and loaded KML data into a page of rows, and passes taps on
 * them to the option callbacks or to the repo. The view switch, typing and two chip actions end in
 * go(), which replaces the whole body when the view changes and otherwise schedules a rebuild of
 * the list. buildList() reads the members afresh on each run, so they have to be set before a
 * rebuild is asked for. load() fills the KML data after construction. Saving and deleting just
 * write to the repo; the list watches the record types concerned.
 */
#include "ui/places/places_screen.h"

#include "duty/preset_route.h"
#include "flight/flight_log.h"
#include "services/repo.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/standard_keys.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The icon on a round badge tinted with its own colour.
QWidget* placesBadge(const QString& icon, QRgb colour, QWidget* parent)
{
    auto* badge = new QLabel(parent);
    badge->setFixedSize(40, 40);
    const QColor c = QColor::fromRgba(colour);
    // A radius of 20 on a 40 pixel square gives a circle. The tint uses its own alpha, 40 of 255
    // or about 16 percent, so the icon stands out on it.
    badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,40); border-radius: 20px;").arg(c.red()).arg(c.green()).arg(c.blue()));
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new IconLabel(icon, 22, c, badge), 0, Qt::AlignCenter);
    return badge;
}

QToolButton* placesChipButton(const QString& text, const QString& icon, bool active, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("place-chip"));
    b->setText(text);
    b->setIcon(materialIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(!active);
    b->setEnabled(active);
    // A chip without an action still reads as a chip, not as a greyed-out button.
    if (!active) b->setStyleSheet(QStringLiteral("QToolButton:disabled { color: palette(text); }"));
    return b;
}

} // namespace

// options_ is declared before view_ in the class, so the initial view is read after the options
// have been moved into place. Swapping the two members would break that.
PlacesScreen::PlacesScreen(Repo& repo, PlacesScreenOptions options, QWidget* parent)
    : PageScaffold(QStringLiteral("Places"), new QWidget, parent), repo_(repo), options_(std::move(options)), view_(options_.initial)
{
    setObjectName(QStringLiteral("places-screen"));
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(12, 8, 12, 0);
    auto* switchRow = new QWidget(body());
    switchRow->setObjectName(QStringLiteral("places-switch"));
    auto* switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(0);
    switch_ = new QButtonGroup(this);
    switch_->setExclusive(true);
    for (const PlaceView v : allPlaceViews) {
        auto* b = new QPushButton(label(v), switchRow);
        b->setObjectName(QStringLiteral("places-view-%1").arg(int(v)));
        b->setCheckable(true);
        b->setChecked(v == view_);
        switch_->addButton(b, int(v));
        switchLayout->addWidget(b);
    }
    switchLayout->addStretch(1);
    // idClicked follows a click and not setChecked(), so go() can check a button without being
    // called again. The search text is passed on and so survives a change of view.
    connect(switch_, &QButtonGroup::idClicked, this, [this](int id) { go(PlaceView(id), search_); });
    column->addWidget(switchRow);
    area_ = new QVBoxLayout;
    area_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(area_, 1);
    // The list has to exist before load() starts: a QCoro task runs at once up to its first
    // suspension, and a loader that never suspends reaches the rebuild within this call.
    showView();
    load();
}

PlacesScreen::~PlacesScreen() = default;

QCoro::Task<> PlacesScreen::load()
{
    QPointer<PlacesScreen> self(this);
    // The copy lives in the coroutine, so the loader stays valid while awaited even if the screen
    // and its options_ are destroyed.
    const auto loader = options_.loadKml ? options_.loadKml : [] { return loadKmlAssets(); };
    const std::vector<KmlSource> sources = co_await loader();
    if (!self) co_return;
    input_.waypoints = companyWaypoints(sources);
    input_.kmlRoutes = kmlRoutes(sources);
    loading_ = false;
    // list_ is null while options_.sitesPage fills the body. The next showView() that makes a list
    // then finds the data in input_.
    if (list_) list_->scheduleRebuild();
}

void PlacesScreen::go(PlaceView view, const QString& text)
{
    const bool viewChanged = view != view_;
    view_ = view;
    search_ = text;
    if (QAbstractButton* b = switch_->button(int(view))) b->setChecked(true);
    if (viewChanged) {
        showView();
        return;
    }
    // Typed text is already in the field, and setting it again would move the cursor to the end.
    // Text from a chip or the clear button differs and is set; setText() emits no textEdited, so
    // go() is not re-entered.
    if (field_ && field_->text() != text) field_->setText(text);
    if (clear_) clear_->setVisible(!text.isEmpty());
    // Later: the tapped chip lives in the list being replaced.
    if (list_) list_->scheduleRebuild();
}

void PlacesScreen::showView()
{
    // Deleted later because go() may be running from the click of a chip inside this body, and
    // that handler has to return first.
    if (current_) current_->deleteLater();
    // These point into the body being dropped. go() and load() test them for null, since a body
    // can lack the search field or the list.
    field_ = nullptr;
    clear_ = nullptr;
    list_ = nullptr;
    if (view_ == PlaceView::sites && options_.sitesPage) {
        current_ = options_.sitesPage();
        area_->addWidget(current_);
        return;
    }
    current_ = new QWidget(body());
    auto* layout = new QVBoxLayout(current_);
    layout->setContentsMargins(0, 8, 0, 0);
    if (view_ != PlaceView::sites) {
        auto* searchRow = new QHBoxLayout;
        field_ = new QLineEdit(search_, current_);
        field_->setObjectName(QStringLiteral("places-search"));
        field_->setPlaceholderText(QStringLiteral("Search places and routes"));
        markSearchField(field_);
        clear_ = new QToolButton(current_);
        clear_->setObjectName(QStringLiteral("places-search-clear"));
        clear_->setIcon(materialIcon(QStringLiteral("close")));
        clear_->setToolTip(QStringLiteral("Clear"));
        clear_->setVisible(!search_.isEmpty());
        connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { go(view_, text); });
        connect(clear_, &QToolButton::clicked, this, [this] { go(view_, QString()); });
        searchRow->addWidget(field_, 1);
        searchRow->addWidget(clear_);
        layout->addLayout(searchRow);
    }
    list_ = new RepoBuilder(repo_, [this] { return buildList(); }, current_);
    // What buildList() depends on, the user record for the edit right. saveRoute() and
    // deleteRoute() ask for no rebuild themselves.
    list_->setWatchedTypes({LandingSite::recordType, PresetRoute::recordType, QStringLiteral("user")});
    layout->addWidget(list_, 1);
    area_->addWidget(current_);
    list_->rebuild();
}

// Returns a new page without a parent, for the RepoBuilder to place. The save-all line comes first
// and does not depend on there being rows; below it stands the progress bar, the empty hint or the
// list.
QWidget* PlacesScreen::buildList()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool mayEdit = PlacesData::canEdit(repo_, repo_.userId());
    const PlacesRows rows = PlacesData::rows(repo_, input_, view_, search_, mayEdit);
    if (view_ == PlaceView::routes && mayEdit && !rows.unsaved.empty()) {
        auto* saveAllLine = new TapArea(page);
        saveAllLine->setObjectName(QStringLiteral("save-all-kml-routes"));
        auto* line = new QHBoxLayout(saveAllLine);
        line->addWidget(new IconLabel(QStringLiteral("playlist_add"), 24, {}, saveAllLine));
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(QStringLiteral("Save the %1 routes of the KML files as saved routes").arg(rows.unsaved.size()), saveAllLine);
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        auto* hint = new QLabel(QStringLiteral("Each connects two company waypoints or landing sites; saved once, source KML"), saveAllLine);
        hint->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(hint);
        line->addLayout(texts, 1);
        // rows ends with this call but the tap comes later, so the handler keeps a copy of the
        // routes.
        const std::vector<KmlRoute> unsaved = rows.unsaved;
        connect(saveAllLine, &TapArea::tapped, this, [this, unsaved] { saveAll(unsaved); });
        layout->addWidget(saveAllLine);
    }
    // Until the files are read input_ is empty, so rows lacks waypoints and KML routes. The bar
    // replaces a partial list or a misleading empty hint.
    if (loading_) {
        auto* progress = new QProgressBar(page);
        progress->setObjectName(QStringLiteral("places-loading"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        layout->addWidget(progress);
        layout->addStretch(1);
        return page;
    }
    if (rows.rows.isEmpty()) {
        layout->addWidget(new EmptyHint(QStringLiteral("search_off"), QStringLiteral("Nothing here for this search."), nullptr, page), 1);
        return page;
    }
    QScrollArea* scroll = makeScrollArea(page);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    for (const PlaceRow& row : rows.rows) list->addWidget(rowWidget(row, mayEdit));
    list->addStretch(1);
    setScrollContent(scroll, content);
    layout->addWidget(scroll, 1);
    return page;
}

QWidget* PlacesScreen::rowWidget(const PlaceRow& row, bool mayEdit)
{
    auto* area = new TapArea;
    area->setObjectName(row.id);
    auto* line = new QHBoxLayout(area);
    line->setContentsMargins(8, 6, 8, 6);
    line->addWidget(placesBadge(row.icon, row.colour, area), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(row.title, area);
    title->setObjectName(QStringLiteral("place-title"));
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* subtitle = new QLabel(row.subtitle, area);
    subtitle->setObjectName(QStringLiteral("place-subtitle"));
    subtitle->setWordWrap(true);
    // Room for two lines: with a line spacing of 16 pixels the limit is 16 * 2 + 2 = 34. Longer
    // text is cut off.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    if (!row.chips.isEmpty()) {
        auto* chips = new QWidget(area);
        auto* flow = new FlowLayout(chips, 6, 4);
        flow->setContentsMargins(0, 2, 0, 0);
        for (const PlaceChip& chip : row.chips) {
            QToolButton* b = placesChipButton(chip.label, chip.icon, chip.action != PlaceChip::Action::none, chips);
            connect(b, &QToolButton::clicked, this, [this, chip] { tapChip(chip); });
            flow->addWidget(b);
        }
        texts->addWidget(chips);
    }
    line->addLayout(texts, 1);

    const QString recordId = row.recordId;
    if (row.trailing == PlaceRow::Trailing::editDelete && mayEdit) {
        auto* edit = new QToolButton(area);
        edit->setObjectName(QStringLiteral("saved-route-edit-") + recordId);
        edit->setIcon(materialIcon(QStringLiteral("edit")));
        edit->setToolTip(QStringLiteral("Edit route"));
        connect(edit, &QToolButton::clicked, this, [this, recordId] {
            // Looked up at the click, so the editor gets the route as stored now, and one deleted
            // since the row was built is ignored.
            if (const auto r = PresetRouteLookups::presetRoute(repo_, recordId); r && options_.editRoute) options_.editRoute(*r);
        });
        auto* remove = new QToolButton(area);
        remove->setObjectName(QStringLiteral("saved-route-delete-") + recordId);
        remove->setIcon(materialIcon(QStringLiteral("delete_outline")));
        remove->setToolTip(QStringLiteral("Delete route"));
        connect(remove, &QToolButton::clicked, this, [this, recordId] { deleteRoute(recordId); });
        line->addWidget(edit, 0, Qt::AlignTop);
        line->addWidget(remove, 0, Qt::AlignTop);
    } else if (row.trailing == PlaceRow::Trailing::saveKml && mayEdit) {
        auto* save = new QToolButton(area);
        save->setObjectName(QStringLiteral("save-kml-route-") + row.kmlKey);
        save->setIcon(materialIcon(QStringLiteral("bookmark_add")));
        save->setToolTip(QStringLiteral("Save as a route"));
        const QString key = row.kmlKey;
        connect(save, &QToolButton::clicked, this, [this, key] {
            for (const KmlRoute& r : input_.kmlRoutes)
                if (r.key() == key) return saveRoute(r);
        });
        line->addWidget(save, 0, Qt::AlignTop);
    }

    const PlaceRow::Tap tap = row.tap;
    const GeoPoint point = row.point;
    // The row does not outlive buildList(), hence the captured copies. Without the matching
    // callback in options_ a tap does nothing.
    connect(area, &TapArea::tapped, this, [this, tap, point, recordId] {
        if (tap == PlaceRow::Tap::route) {
            if (const auto r = PresetRouteLookups::presetRoute(repo_, recordId); r && options_.showRoute) options_.showRoute(*r);
        } else if (options_.showPoint) {
            options_.showPoint(point);
        }
    });
    return area;
}

void PlacesScreen::tapChip(const PlaceChip& chip)
{
    switch (chip.action) {
    case PlaceChip::Action::none: return;
    // The ident becomes the search text: ident ABCD with showRoutes opens the routes view searched
    // for ABCD.
    case PlaceChip::Action::showRoutes: return go(PlaceView::routes, chip.ident);
    case PlaceChip::Action::showAll: return go(PlaceView::all, chip.ident);
    case PlaceChip::Action::hospital: {
        // rowWidget() enables chips by their action and not by the edit right, so the right is
        // checked here.
        if (!PlacesData::canEdit(repo_, repo_.userId())) return;
        const SyncRecord* site = repo_.get(chip.id);
        if (!site) return;
        // A toggle: a site with the flag set is patched with an empty Json value rather than
        // false, one without it with true.
        repo_.patch(LandingSite::recordType, chip.id, {{QStringLiteral("hospital"), site->flag("hospital") ? Json() : Json(true)}});
        return;
    }
    }
}

// The id is derived from the route's key, so saving the same KML route again patches the same
// record instead of adding a second. The end points are worked out against the sites in the repo
// at this moment.
void PlacesScreen::saveRoute(const KmlRoute& route)
{
    repo_.patch(PresetRoute::recordType, PlacesData::kmlRouteId(route),
                 PlacesData::kmlRouteFields(route, input_.waypoints, LandingSiteLookups::landingSites(repo_)));
}

void PlacesScreen::saveAll(const std::vector<KmlRoute>& routes)
{
    for (const KmlRoute& r : routes) saveRoute(r);
    showMessage(this, QString::number(routes.size()) + QStringLiteral(" routes saved"));
}

// The id is taken by value because the coroutine outlives the call: it must last while the dialog
// is open, even if the list is rebuilt meanwhile.
QCoro::Task<> PlacesScreen::deleteRoute(QString id)
{
    QPointer<PlacesScreen> self(this);
    const std::optional<PresetRoute> route = PresetRouteLookups::presetRoute(repo_, id);
    if (!route) co_return;
    const QString title = QStringLiteral("Delete \"") + route->name() + QStringLiteral("\"?");
    const bool yes = co_await confirm(this, title, QStringLiteral("Roster days that use it lose their route."), QStringLiteral("Delete"));
    if (!yes || !self) co_return;
    repo_.remove(PresetRoute::recordType, id);
}
