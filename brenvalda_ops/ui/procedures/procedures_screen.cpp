/*
 * Shows procedures grouped by site as pins on a map, and swaps that map for an embedded editor
 * when an editor opens or adds one. openId_ is the state that decides: taps and the add button set
 * it, then call refresh(), which compares it with the repository and shows either overview_ or
 * editor_. Repository changes run refresh() too, so a lost right or a removed procedure closes the
 * editor. People without edit rights never get an openId_ from a tap; they are sent to the
 * read-only view instead.
 */
#include "ui/procedures/procedures_screen.h"

#include "model/lookups.h"
#include "model/procedures.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/procedures/procedure_editor.h"
#include "ui/procedures/procedure_map.h"
#include "ui/procedures/procedure_view.h"
#include "ui/procedures/procedures_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/map_projection.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Procedures with the same key share one pin. The site id wins; the trimmed ident stands in when
// there is none.
QString procScreenSiteKey(const Procedure& p) { return p.siteId().isEmpty() ? p.ident().trimmed() : p.siteId(); }

// The procedure's own point comes first, then the first fix that has one. Without either the
// result is empty and the procedure gets no pin.
std::optional<GeoPoint> procScreenPosition(const Procedure& p)
{
    if (const auto point = p.point()) return point;
    for (const ProcFix& f : p.fixes())
        if (const auto point = f.point()) return point;
    return std::nullopt;
}

// Groups keep the order in which their site first turns up, and procedures keep their sorted order
// inside a group. Every group has at least one member, and each member has a position, which is
// why callers take first() and dereference its position without a check.
QList<QList<Procedure>> procScreenGroups(const Repo& repo)
{
    // Sorted by ident, then name.
    const QList<Procedure> all = ProcedureLookups::procedures(repo);
    QList<QList<Procedure>> groups;
    // Maps a site key to its place in groups. With keys A, A, B the first A inserts 0, the second
    // finds 0, and B inserts 1, giving sizes 2 and 1.
    QHash<QString, int> index;
    for (const Procedure& p : all) {
        if (!procScreenPosition(p)) continue;
        const QString key = procScreenSiteKey(p);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, int(groups.size()));
            groups.append(QList<Procedure>());
        }
        groups[*it].append(p);
    }
    return groups;
}

// Without services or a signed-in client the map keeps its plain background and no tile layer,
// which showEvent() takes as the sign to try again.
void procScreenTiles(QWidget* context, MapView* map)
{
    AppServices* services = AppScope::of(context);
    std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
    if (!client) return;
    auto* tiles = new MapTileLayer(ServerTiles::fetch(client, services->offlineCache()), {}, map);
    map->setTileLayers({tiles});
}

// A site's pin: the landing icon, a count badge when it holds several, the name from zoom 9.
void procScreenPaintPin(QPainter& painter, const QRectF& box, int count, const QString& text, bool withLabel)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF icon(box.center().x() - 12, box.top() + 2, 24, 24);
    paintMaterialIcon(painter, icon, QStringLiteral("flight_land"), ProcedureColours::procedure());
    if (count > 1) {
        // In a pin box 120 wide starting at x 0 the icon spans 48 to 72, so the badge centre is at
        // x 82 and the circle reaches from 74 to 90, clear of the icon.
        const QPointF c(icon.right() + 10, icon.top() - 6 + 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ProcedureColours::labelBox());
        painter.drawEllipse(c, 8, 8);
        QFont f = painter.font();
        f.setPixelSize(9);
        f.setWeight(QFont::ExtraBold);
        painter.setFont(f);
        painter.setPen(ScreenColours::now().onPanel);
        paintLabel(painter, QRectF(c.x() - 8, c.y() - 8, 16, 16), Qt::AlignCenter, QString::number(count));
    }
    if (withLabel) {
        QFont f = painter.font();
        f.setPixelSize(10);
        f.setBold(true);
        painter.setFont(f);
        const QFontMetricsF metrics(f);
        // Ten pixels are kept for the margins, five on each side. In a 120 wide box the text may
        // take 110; a name 60 wide gets a label of 70, centred under the icon.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width() - 10);
        const double w = std::min(box.width(), metrics.horizontalAdvance(shown) + 10);
        const QRectF label(box.center().x() - w / 2, icon.bottom() + 2, w, metrics.height() + 4);
        QColor back = ProcedureColours::labelBox();
        back.setAlphaF(0.88);
        painter.setPen(Qt::NoPen);
        painter.setBrush(back);
        painter.drawRoundedRect(label, 5, 5);
        painter.setPen(ProcedureColours::procedure());
        paintLabel(painter, label, Qt::AlignCenter, shown);
    }
    painter.restore();
}

} // namespace

// False when nobody is signed in or the person's record is deleted, whatever the rules would say.
// It is asked anew at each use, since the rights can change while the screen is open.
bool ProceduresScreen::isEditor(const Repo& repo)
{
    const std::optional<Person> me = repo.signedInPerson();
    return me && !me->isDeleted() && ProcedureRules::canEdit(me);
}

ProceduresScreen::ProceduresScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("procedures-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    overview_ = new RepoBuilder(repo_, [this] { return buildOverview(); });
    layout->addWidget(overview_);
    connect(&repo_, &Repo::changed, this, [this] { refresh(); });
}

// Runs at each show, so the check for an empty layer list keeps a second tile layer from being
// added to a map that has one.
void ProceduresScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Built before it was in a window, the overview did not know the server: its tiles come now.
    if (auto* map = findChild<MapView*>(QStringLiteral("procedures-map")); map && map->tileLayers().isEmpty())
        procScreenTiles(this, map);
}

void ProceduresScreen::refresh()
{
    // The order of the tests matters: openId_ is dereferenced only after it is known to hold a
    // value. "*new" has no record yet, so it is let through without a lookup.
    const bool open = isEditor(repo_) && openId_
                      && (*openId_ == QLatin1String("*new") || ProcedureLookups::procedure(repo_, openId_));
    // The key is kept as the editor's object name. While it stays the same, a repository change
    // leaves the open editor widget in place; another id, or none, gives a different key and the
    // old editor goes.
    const QString key = open ? QStringLiteral("editor-") + *openId_ : QString();
    if (editor_ && editor_->objectName() != key) {
        layout()->removeWidget(editor_);
        editor_->hide();
        // Deleted later because refresh() can be running inside the editor's own onClose callback,
        // and the editor must outlast that call.
        editor_->deleteLater();
        editor_ = nullptr;
    }
    if (!open) {
        // An open id whose procedure went away falls back to the overview.
        openId_.reset();
        overview_->show();
        return;
    }
    if (!editor_) {
        QPointer<ProceduresScreen> self(this);
        // An empty procedureId stands for a new procedure. Closing clears openId_ first, so that
        // the refresh() after it finds nothing open and returns to the overview.
        editor_ = new ProcedureEditor(
            repo_, {.procedureId = *openId_ == QLatin1String("*new") ? std::nullopt : openId_,
                    .embedded = true,
                    .onClose = [self] {
                        if (!self) return;
                        self->openId_.reset();
                        self->refresh();
                    }});
        editor_->setObjectName(key);
        layout()->addWidget(editor_);
    }
    // The overview is only hidden, so going back needs no more than show().
    overview_->hide();
    editor_->show();
}

// The add button floats in the map's bottom right corner, placed again as the map moves.
void ProceduresScreen::addNewProcedureButton(MapView* map)
{
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Procedure"), map);
    add->setObjectName(QStringLiteral("add-procedure"));
    add->setStyleSheet(QStringLiteral("padding: 10px 16px; border-radius: 16px; background: %1; color: %2;")
                           .arg(cssColour(ScreenColours::now().procedureRoute), cssColour(ScreenColours::now().panel)));
    // The button lies in no layout, so it has to take its own size here before place() reads its
    // width and height.
    add->adjustSize();
    // Keeps 16 pixels to the right and bottom edges: on a map of 800 by 600 a button of 130 by 44
    // lands at 654, 540.
    auto place = [map, add] { add->move(map->width() - add->width() - 16, map->height() - add->height() - 16); };
    QPointer<ProceduresScreen> self(this);
    connect(add, &QPushButton::clicked, this, [self] {
        if (!self) return;
        self->openId_ = QStringLiteral("*new");
        self->refresh();
    });
    connect(map, &MapView::cameraChanged, add, place);
    connect(map, &MapView::ready, add, place);
    place();
    add->raise();
}

// The tile layer is tried here already and again in showEvent(), as the first build can come
// before the screen has a window.
QWidget* ProceduresScreen::buildOverview()
{
    const bool editor = isEditor(repo_);
    const QList<QList<Procedure>> groups = procScreenGroups(repo_);
    auto* holder = new QWidget;
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* map = new MapView;
    map->setObjectName(QStringLiteral("procedures-map"));
    map->setBackground(ScreenColours::now().mapBlank);
    procScreenTiles(this, map);
    QList<GeoPoint> positions;
    for (const auto& g : groups) positions.append(*procScreenPosition(g.first()));
    // The starting view, which stays when there are fewer than two sites, since one point spans no
    // area to fit.
    map->moveTo(GeoPoint{40.9, 14.8}, 8);
    if (positions.size() >= 2) {
        QPointer<MapView> guard(map);
        auto fitOnce = [guard, positions] {
            // Sites close together would zoom in very far, so the fit stops at 11, the zoom from
            // which the procedure lines are drawn.
            if (guard) guard->fitPoints(positions, MapFitOptions{.insets = QMarginsF(48, 48, 48, 48), .maxZoom = 11});
        };
        connect(map, &MapView::ready, map, fitOnce);
    }
    // Called for the first view and again for each camera change, long after this method has
    // returned, so it holds its own copy of groups. Zoom decides the content: at 8 bare pins, at 9
    // names are added, at 11 the lines as well.
    auto layersFor = [this, groups](double zoom) {
        QList<MapLayer> layers;
        if (zoom >= 11) {
            MapLayer lines{.key = QStringLiteral("procedure-lines")};
            for (const auto& g : groups)
                for (const Procedure& p : g) lines.lines.append(procedureLines(p.fixes(), 3));
            if (!lines.lines.isEmpty()) layers.append(lines);
        }
        MapLayer pins{.key = QStringLiteral("procedure-groups")};
        for (const auto& g : groups) {
            const Procedure& first = g.first();
            MapMarker m;
            m.point = *procScreenPosition(first);
            m.size = QSizeF(120, 52);
            m.key = QStringLiteral("procedure-pin-") + procScreenSiteKey(first);
            const int count = int(g.size());
            // The first procedure of the group names the pin, and its label steps in when the
            // ident is blank.
            const QString text = first.ident().trimmed().isEmpty() ? first.label() : first.ident().trimmed();
            const bool withLabel = zoom >= 9;
            m.paint = [count, text, withLabel](QPainter& painter, const QRectF& box) { procScreenPaintPin(painter, box, count, text, withLabel); };
            QPointer<ProceduresScreen> self(this);
            // The tap carries the whole group, so openGroup() needs no second lookup of the site.
            m.onTap = [self, g] {
                if (self) self->openGroup(g);
            };
            pins.markers.append(m);
        }
        if (!pins.markers.isEmpty()) layers.append(pins);
        return layers;
    };
    map->setLayers(layersFor(map->zoom()));
    connect(map, &MapView::cameraChanged, map, [map, layersFor](const MapCamera& camera) {
        map->setLayers(layersFor(camera.zoom));
    });
    auto* page = new PageScaffold(QStringLiteral("Procedure Editor"), map);
    stack->addWidget(page);
    if (editor) addNewProcedureButton(map);
    return holder;
}

// A single procedure opens at once; several are offered in a sheet, whose result is the id of the
// chosen row.
void ProceduresScreen::openGroup(const QList<Procedure>& group)
{
    if (group.size() == 1) {
        openProcedure(group.first());
        return;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("procedure-group-sheet"));
    auto* column = new QVBoxLayout(content);
    const Procedure& first = group.first();
    const QString site = first.record().str(u"siteName").value_or(QString());
    auto* title = ProcedureParts::label(site.isEmpty() ? first.ident().trimmed() : site, QStringLiteral("font-weight: bold;"));
    title->setObjectName(QStringLiteral("procedure-group-title"));
    column->addWidget(title);
    // The sheet has to exist before the rows, because each row closes it with its own id.
    auto* sheet = new BottomSheet(this, content, BottomSheet::Options{.maxHeightFraction = 0.8});
    for (const Procedure& p : group) {
        // A site card always carries the fixed name; others use their own name, or their label
        // when that is empty.
        const QString name = p.kind() == ProcedureKind::siteCard ? QStringLiteral("Approach vision")
                             : p.name().isEmpty()                ? p.label()
                                                                 : p.name();
        QString subtitle = label(p.kind());
        // Two courses 09 and 27 read as " · crs 09 / 27"; without courses the subtitle is the kind
        // alone.
        if (!p.courses().isEmpty()) subtitle += QStringLiteral(" · crs ") + p.courses().join(QStringLiteral(" / "));
        auto* row = new QPushButton(materialIcon(QStringLiteral("flight_land"), ProcedureColours::procedure()),
                                    name + QLatin1Char('\n') + subtitle);
        row->setObjectName(QStringLiteral("pick-") + p.id());
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        const QString id = p.id();
        connect(row, &QPushButton::clicked, sheet, [sheet, id] { sheet->close(id); });
        column->addWidget(row);
    }
    QPointer<ProceduresScreen> self(this);
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine frame while captures would vanish with this temporary lambda at
    // the first suspension.
    [](QPointer<ProceduresScreen> self, BottomSheet* sheet) -> QCoro::Task<> {
        const std::optional<QVariant> result = co_await sheet->open();
        // The screen may be gone by the time the sheet closes, and a sheet closed without a choice
        // gives no usable value.
        if (!self || !result || !result->isValid()) co_return;
        // Looked up again by id, as the procedure may have changed or gone while the sheet was
        // open.
        if (const auto p = ProcedureLookups::procedure(self->repo_, result->toString())) self->openProcedure(*p);
    }(self, sheet);
}

// Editors stay on this screen and get the embedded editor; for others a read-only page is pushed
// and openId_ stays empty.
void ProceduresScreen::openProcedure(const Procedure& procedure)
{
    if (isEditor(repo_)) {
        openId_ = procedure.id();
        refresh();
        return;
    }
    showProcedure(this, repo_, procedure);
}
