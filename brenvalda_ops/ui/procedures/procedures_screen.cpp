#include "ui/procedures/procedures_screen.h"

#include "model/access.h"
#include "model/lookups.h"
#include "model/sync_record.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/map_projection.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/procedures/procedure_map.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/owned_coroutine.h"

#include <QFontMetricsF>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>

namespace {

QString procScreenSiteKey(const Procedure& p) { return p.siteId().isEmpty() ? p.ident().trimmed() : p.siteId(); }

std::optional<GeoPoint> procScreenPosition(const Procedure& p)
{
    if (const auto point = p.point()) return point;
    for (const ProcFix& f : p.fixes())
        if (const auto point = f.point()) return point;
    return std::nullopt;
}

QList<QList<Procedure>> procScreenGroups(const Repo& repo)
{
    // Sorted by ident, then name.
    const QList<Procedure> all = ProcedureLookups::procedures(repo);
    QList<QList<Procedure>> groups;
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

void procScreenTiles(QWidget* context, MapView* map)
{
    AppServices* services = AppScope::of(context);
    std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
    if (!client) return;
    auto* tiles = new MapTileLayer(ServerTiles::fetch(client, services->offlineCache()), {}, map);
    map->setTileLayers({tiles});
}

QLabel* procScreenLabel(const QString& text, const QString& style = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

void procScreenRow(SectionCard* card, const QString& label, const QString& value, const QString& key = {})
{
    if (value.isEmpty()) return;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* name = procScreenLabel(label, QStringLiteral("font-weight: 600;"));
    name->setFixedWidth(140);
    name->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(name);
    auto* text = procScreenLabel(value);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!key.isEmpty()) text->setObjectName(key);
    layout->addWidget(text, 1);
    card->addWidget(row);
}

QString procScreenRounded(const std::optional<double>& v, const QString& suffix)
{
    if (!v) return {};
    return QString::number(static_cast<long long>(std::round(*v))) + suffix;
}

// A site's pin: the landing icon, a count badge when it holds several, the name from zoom 9.
void procScreenPaintPin(QPainter& painter, const QRectF& box, int count, const QString& text, bool withLabel)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF icon(box.center().x() - 12, box.top() + 2, 24, 24);
    paintMaterialIcon(painter, icon, QStringLiteral("flight_land"), ProcedureColours::procedure());
    if (count > 1) {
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

// ---------------------------------------------------------------------------------------------
// Procedure view

void showProcedure(QWidget* from, Repo& repo, const Procedure& procedure)
{
    pushPage(from, new ProcedureView(repo, std::make_shared<SyncRecord>(procedure.record().copy())));
}

ProcedureView::ProcedureView(Repo& repo, std::shared_ptr<const SyncRecord> record, QWidget* parent)
    : QWidget(parent), repo_(repo), given_(std::move(record))
{
    setObjectName(QStringLiteral("procedure-view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RepoBuilder(repo_, [this] { return build(); }));
}

QWidget* ProcedureView::build()
{
    const SyncRecord* stored = repo_.get(given_->id);
    const SyncRecord& record = stored && !stored->isDeleted() && stored->type == given_->type ? *stored : *given_;
    const Procedure p(&record);
    auto* body = new PageBody(900);
    if (const QString blob = record.str(u"imageBlob").value_or(QString()); !blob.isEmpty()) {
        auto* image = new BlobImage(repo_, blob);
        image->setObjectName(QStringLiteral("approach-vision"));
        body->addWidget(image);
    } else {
        auto* card = new SectionCard(QStringLiteral("Approach vision"));
        card->setObjectName(QStringLiteral("approach-vision-none"));
        card->addWidget(procScreenLabel(QStringLiteral("No approach vision attached yet.")));
        body->addWidget(card);
    }
    auto* main = new SectionCard(QStringLiteral("Procedure"), {.icon = QStringLiteral("flight_land")});
    main->setObjectName(QStringLiteral("procedure-card"));
    procScreenRow(main, QStringLiteral("Type"), label(p.kind()));
    procScreenRow(main, QStringLiteral("Code"), p.ident().trimmed());
    procScreenRow(main, QStringLiteral("Site"), record.str(u"siteName").value_or(QString()));
    if (const auto point = p.point())
        procScreenRow(main, QStringLiteral("Position"),
                      QString::number(point->lat, 'f', 5) + QStringLiteral(", ") + QString::number(point->lon, 'f', 5));
    procScreenRow(main, QStringLiteral("Elevation"), procScreenRounded(p.elevationFt(), QStringLiteral(" ft")));
    procScreenRow(main, QStringLiteral("Courses"), p.courses().join(QStringLiteral(" / ")));
    procScreenRow(main, QStringLiteral("TDP/LDP AGL"), procScreenRounded(p.tdpAglFt(), QStringLiteral(" ft")));
    procScreenRow(main, QStringLiteral("Minima"), p.minima());
    procScreenRow(main, QStringLiteral("Missed approach"), p.missedApproach());
    procScreenRow(main, QStringLiteral("Chart date"), p.chartDate());
    for (const auto& [k, v] : p.details()) procScreenRow(main, k, v);
    procScreenRow(main, QStringLiteral("Notes"), record.str(u"notes").value_or(QString()));
    body->addWidget(main);

    const QList<ProcFix> fixes = p.fixes();
    if (!fixes.isEmpty()) {
        auto* card = new SectionCard(QStringLiteral("Fixes and legs"), {.icon = QStringLiteral("timeline")});
        card->setObjectName(QStringLiteral("procedure-fixes-card"));
        for (int i = 0; i < fixes.size(); ++i) {
            const ProcFix& f = fixes[i];
            const QString role = f.role == FixRole::fix ? QStringLiteral("Fix") : mark(f.role);
            const QString name = QStringLiteral("%1. %2%3").arg(i + 1).arg(role, f.missed ? QStringLiteral(" (missed)") : QString());
            QStringList parts;
            if (!f.name.trimmed().isEmpty()) parts.append(f.name.trimmed());
            if (f.lat && f.lon) parts.append(QString::number(*f.lat, 'f', 4) + QStringLiteral(", ") + QString::number(*f.lon, 'f', 4));
            if (!f.altLabel().isEmpty()) parts.append(f.altLabel());
            if (f.courseDeg) parts.append(QStringLiteral("crs %1°").arg(static_cast<long long>(std::round(*f.courseDeg))));
            procScreenRow(card, name, parts.join(QStringLiteral(" · ")), QStringLiteral("procedure-fix-row-%1").arg(i));
        }
        body->addWidget(card);
    }
    if (const QStringList unreadable = p.unreadable(); !unreadable.isEmpty()) {
        auto* card = new SectionCard(QStringLiteral("Not readable on the chart"),
                                     {.subtitle = QStringLiteral("Left empty on purpose; nothing was guessed."),
                                      .icon = QStringLiteral("help_outline")});
        card->setObjectName(QStringLiteral("procedure-unreadable-card"));
        for (const QString& item : unreadable) card->addWidget(procScreenLabel(QStringLiteral("• ") + item));
        body->addWidget(card);
    }
    auto* page = new PageScaffold(p.label(), body);
    if (ProceduresScreen::isEditor(repo_)) page->addAction(actions());
    return page;
}

QWidget* ProcedureView::actions()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QToolButton;
    edit->setObjectName(QStringLiteral("procedure-edit"));
    edit->setIcon(materialIcon(QStringLiteral("edit")));
    edit->setToolTip(QStringLiteral("Edit"));
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("procedure-delete"));
    remove->setIcon(materialIcon(QStringLiteral("delete_outline")));
    remove->setToolTip(QStringLiteral("Delete"));
    row->addWidget(edit);
    row->addWidget(remove);
    const QString id = given_->id;
    connect(edit, &QToolButton::clicked, this, [this, id] {
        pushPage(this, new ProcedureEditor(repo_, {.procedureId = id}));
    });
    connect(remove, &QToolButton::clicked, this, ownedSlot([this, id]() -> QCoro::Task<> {
        QPointer<ProcedureView> self(this);
        const SyncRecord* stored = repo_.get(id);
        const QString what = Procedure(stored ? stored : given_.get()).label();
        if (!co_await confirmDelete(this, what)) co_return;
        if (!self) co_return;
        repo_.remove(QStringLiteral("procedure"), id);
        popPage(self);
    }));
    return box;
}

// ---------------------------------------------------------------------------------------------
// Screen

bool ProceduresScreen::isEditor(const Repo& repo)
{
    const SyncRecord* me = repo.me();
    return me && !me->isDeleted() && PersonAccess::can(*me, Access::managePeople);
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

void ProceduresScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Built before it was in a window, the overview did not know the server: its tiles come now.
    if (auto* map = findChild<MapView*>(QStringLiteral("procedures-map")); map && map->tileLayers().isEmpty())
        procScreenTiles(this, map);
}

void ProceduresScreen::refresh()
{
    const bool open = isEditor(repo_) && openId_
                      && (*openId_ == QLatin1String("*new") || ProcedureLookups::procedure(repo_, openId_));
    const QString key = open ? QStringLiteral("editor-") + *openId_ : QString();
    if (editor_ && editor_->objectName() != key) {
        layout()->removeWidget(editor_);
        editor_->hide();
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
    add->adjustSize();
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
    map->moveTo(GeoPoint{40.9, 14.8}, 8);
    if (positions.size() >= 2) {
        QPointer<MapView> guard(map);
        auto fitOnce = [guard, positions] {
            if (guard) guard->fitPoints(positions, MapFitOptions{.insets = QMarginsF(48, 48, 48, 48), .maxZoom = 11});
        };
        connect(map, &MapView::ready, map, fitOnce);
    }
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
            const QString text = first.ident().trimmed().isEmpty() ? first.label() : first.ident().trimmed();
            const bool withLabel = zoom >= 9;
            m.paint = [count, text, withLabel](QPainter& painter, const QRectF& box) { procScreenPaintPin(painter, box, count, text, withLabel); };
            QPointer<ProceduresScreen> self(this);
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
    auto* title = procScreenLabel(site.isEmpty() ? first.ident().trimmed() : site, QStringLiteral("font-weight: bold;"));
    title->setObjectName(QStringLiteral("procedure-group-title"));
    column->addWidget(title);
    auto* sheet = new BottomSheet(this, content, BottomSheet::Options{.maxHeightFraction = 0.8});
    for (const Procedure& p : group) {
        const QString name = p.kind() == ProcedureKind::siteCard ? QStringLiteral("Approach vision")
                             : p.name().isEmpty()                ? p.label()
                                                                 : p.name();
        QString subtitle = label(p.kind());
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
    [](QPointer<ProceduresScreen> self, BottomSheet* sheet) -> QCoro::Task<> {
        const std::optional<QVariant> result = co_await sheet->open();
        if (!self || !result || !result->isValid()) co_return;
        if (const auto p = ProcedureLookups::procedure(self->repo_, result->toString())) self->openProcedure(*p);
    }(self, sheet);
}

void ProceduresScreen::openProcedure(const Procedure& procedure)
{
    if (isEditor(repo_)) {
        openId_ = procedure.id();
        refresh();
        return;
    }
    showProcedure(this, repo_, procedure);
}
