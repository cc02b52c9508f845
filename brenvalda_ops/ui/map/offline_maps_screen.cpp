/*
 * Shows a device's map packs beside the ones on offer, by throwing the whole list away and
 * building it again from the current state whenever something changes. The first show starts
 * open(), which waits for the pack manager and then for the server's information, rebuilding after
 * each. Ticks, corridor width and the manager's changed signal lead to rebuild() as well. Work
 * that waits (open, askDelete, downloadTicked) holds a life token and tests it after waiting,
 * before it touches the page again, since the page may have been closed meanwhile.
 */
#include "ui/map/offline_maps_screen.h"

#include "model/base_places.h"
#include "model/lookups.h"
#include "planning/italy_regions.h"
#include "services/app_services.h"
#include "services/offline_maps/map_pack.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/server_call.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace OfflineMapsTexts {

// Units are decimal: 1,500,000,000 bytes read "1.5 GB" and 350,400,000 read "350 MB". Below half a
// million bytes the result is "0 MB".
QString sizeText(std::int64_t bytes)
{
    if (bytes >= 1'000'000'000) return QString::number(double(bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
    return QString::number(std::llround(double(bytes) / 1e6)) + QStringLiteral(" MB");
}

// Counts full spans of 24 hours, not calendar days: a map used at 23:00 still reads "today" at
// 08:00 the next morning, and one used 47 hours ago reads "yesterday". A time in the future also
// gives "today".
QString ageText(const QDateTime& used, const QDateTime& now)
{
    const qint64 days = used.secsTo(now) / 86'400;
    if (days < 1) return QStringLiteral("today");
    if (days == 1) return QStringLiteral("yesterday");
    return QString::number(days) + QStringLiteral(" days ago");
}

// Each lookup passes null on to the next, so a missing or wrongly typed level ends in the default.
// For example 3,000,000,000 bytes over 1,000,000 tiles give 3,000, while 1,000,000,000 over 10,000
// would be 100,000 and is held at 20,000.
std::int64_t bytesPerVectorTile(const std::optional<JsonObject>& info)
{
    const Json* entry = info ? info->if_contains("vector") : nullptr;
    const JsonObject* vector = entry ? entry->if_object() : nullptr;
    const Json* bytes = vector ? vector->if_contains("bytes") : nullptr;
    const Json* tiles = vector ? vector->if_contains("tiles") : nullptr;
    if (!bytes || !tiles || !bytes->is_number() || !tiles->is_number()) return MapPacks::defaultVectorTileBytes;
    const double count = tiles->to_number<double>();
    // Dividing before the check for 0 does no harm with doubles: it gives infinity or NaN, and the
    // next line returns the default before either is used.
    const double each = bytes->to_number<double>() / count;
    if (count == 0 || std::isnan(each)) return MapPacks::defaultVectorTileBytes;
    // Clamped before rounding: a share too large for a whole number has no rounding.
    return std::llround(std::clamp(each, 200.0, 20'000.0));
}

double progress(const InstalledPack& pack, std::int64_t tileCount)
{
    if (tileCount == 0) return 1;
    return std::clamp(double(pack.tiles) / double(tileCount), 0.0, 1.0);
}

} // namespace OfflineMapsTexts

namespace {

// Made without a parent; the layout it is added to gives it one, and with that its owner.
QLabel* offlineLabel(const QString& text, const QString& name, bool muted = false)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    if (muted) label->setProperty("muted", true);
    return label;
}

// Two lines: title and a second line (text or view), with an optional icon before and
// buttons after.
QWidget* offlineRow(const QString& name, QWidget* lead, const QString& title, QWidget* second, const QList<QWidget*>& after)
{
    // The layouts make the lead, the second widget and the buttons children of this row, so
    // deleting the row in rebuild() deletes them too.
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 6, 12, 6);
    if (lead) h->addWidget(lead);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* t = offlineLabel(title, name + QStringLiteral("-title"));
    texts->addWidget(t);
    if (second) texts->addWidget(second);
    // The stretch of 1 gives spare width to the texts and keeps the buttons at the right edge.
    h->addLayout(texts, 1);
    for (QWidget* w : after) h->addWidget(w);
    return row;
}

} // namespace

OfflineMapsScreen::OfflineMapsScreen(Repo& repo, OfflineMapsScreenOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options))
{
    setObjectName(QStringLiteral("offline-maps"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Made inside the screen: shown while it had no parent, it would open as a window of its own.
    auto* title = new QLabel(QStringLiteral("Offline maps"), this);
    title->setObjectName(QStringLiteral("offline-title"));
    title->setProperty("heading", true);
    title->setContentsMargins(16, 12, 16, 4);
    outer->addWidget(title);
    title->setVisible(options_.titled);
    auto* body = new PageBody(760, {0, 0, 0, 80});
    listColumn_ = body->column();
    list_ = body->columnLayout();
    list_->setSpacing(0);
    outer->addWidget(body, 1);
    // A direct child of the screen and in no layout, so it floats over the list;
    // placeDownloadButton() must position it by hand.
    download_ = new QPushButton(this);
    download_->setObjectName(QStringLiteral("offline-download"));
    download_->setIcon(materialIcon(QStringLiteral("download")));
    download_->setProperty("filled", true);
    download_->hide();
    connect(download_, &QPushButton::clicked, this, [this] { downloadTicked(); });
    // Needs list_ and download_ to be set already, as rebuild() uses both. With no manager yet it
    // shows the spinner.
    rebuild();
}

// Ending the guard tells a waiting coroutine that the page is gone. The manager lives longer than
// the page, so its signal is cut here, before the members that rebuild() reads are destroyed.
OfflineMapsScreen::~OfflineMapsScreen()
{
    guard_.end();
    disconnect(managerConnection_);
}

static QDateTime OfflineMapsScreenNow(const OfflineMapsScreenOptions& o)
{
    return o.now ? o.now() : QDateTime::currentDateTimeUtc();
}

void OfflineMapsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (opened_) return;
    // Set before open() runs, since open() can return here while still waiting; hiding and showing
    // the page again then doesn't start it twice.
    opened_ = true;
    open();
}

void OfflineMapsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDownloadButton();
}

// The size is adjusted first because the position depends on it: on a page 800 wide, a button 200
// wide goes to x 584, 16 from the right edge. It is raised so that list content doesn't cover it.
void OfflineMapsScreen::placeDownloadButton()
{
    download_->adjustSize();
    download_->move(width() - download_->width() - 16, height() - download_->height() - 16);
    download_->raise();
}

// Takes the manager before asking the server, so the packs already on the device are listed
// without waiting for the network. The token is taken before the first wait, while the page surely
// exists.
QCoro::Task<> OfflineMapsScreen::open()
{
    const LifeGuard::Token alive = guard_.token();
    AppServices* services = AppScope::of(this);
    // A function given in the options wins over the page's services. With neither, or when the
    // manager comes back null, the page stays on its spinner.
    std::function<QCoro::Task<PackManager*>()> managerOf = options_.manager;
    if (!managerOf && services) managerOf = [services] { return OfflineMaps::of(*services); };
    if (!managerOf) co_return;
    PackManager* manager = co_await managerOf();
    if (!*alive || !manager) co_return;
    manager_ = manager;
    managerConnection_ = connect(manager, &PackManager::changed, this, &OfflineMapsScreen::rebuild);
    rebuild();

    std::function<QCoro::Task<std::optional<JsonObject>>()> infoOf = options_.serverInfo;
    if (!infoOf && services) infoOf = [services] { return OfflineMaps::serverInfo(*services); };
    if (!infoOf) co_return;
    CallResult<std::optional<JsonObject>> info = co_await tryCall(infoOf);
    if (!*alive) co_return;
    // Three outcomes are kept apart: information received, none available (no error text either),
    // and a failed call, which leaves the information empty and sets the error shown in the status
    // rows.
    serverInfo_ = info ? std::move(*info) : std::nullopt;
    if (!info) serverError_ = OfflineMaps::unreachableText(info.error());
    rebuild();
}

// Having the server's information isn't enough: it must hold a "vector" object. Ticking and
// continuing a download both depend on this, deleting a pack doesn't.
bool OfflineMapsScreen::serverReady() const
{
    const Json* entry = serverInfo_ ? serverInfo_->if_contains("vector") : nullptr;
    return entry && entry->is_object();
}

// Regions that contain one of the bases come first, then the rest, each group sorted by name.
QList<MapPackSpec> OfflineMapsScreen::regionSpecs() const
{
    QSet<int> based;
    for (const ItalyRegion* r : ItalyRegions::containing(MapPacks::basePositions(repo_))) based.insert(r->number);
    QList<const ItalyRegion*> first, rest;
    for (const ItalyRegion& r : ItalyRegions::table()) (based.contains(r.number) ? first : rest).append(&r);
    const auto byName = [](const ItalyRegion* a, const ItalyRegion* b) { return a->name < b->name; };
    std::sort(first.begin(), first.end(), byName);
    std::sort(rest.begin(), rest.end(), byName);
    QList<MapPackSpec> out;
    for (const ItalyRegion* r : first + rest) out << MapPacks::region(*r);
    return out;
}

QList<MapPackSpec> OfflineMapsScreen::offered() const
{
    QList<MapPackSpec> out{MapPacks::italy(false), MapPacks::italy(true)};
    out << MapPacks::corridors(repo_, corridorKm_);
    out << regionSpecs();
    return out;
}

// Counting tiles is slow and each rebuild asks for the estimates again, so the counts are cached.
// The key is the entire spec, not its id, so a spec whose content changes is counted anew. Tile
// counts are stored rather than bytes, so the estimate follows the server's figures when they
// arrive: 1,000 vector tiles at 2,000 bytes add 2,000,000, before the terrain.
std::int64_t OfflineMapsScreen::estimate(const MapPackSpec& spec) const
{
    const QString key = QString::fromUtf8(JsonText::serialize(Json(spec.toJson())));
    auto it = counts_.find(key);
    if (it == counts_.end())
        it = counts_.insert(key, {spec.tileCount(QStringLiteral("vector")), spec.tileCount(QStringLiteral("terrain"))});
    return OfflineMapsTexts::bytesPerVectorTile(serverInfo_) * it->first + MapPacks::terrainTileBytes * it->second;
}

void OfflineMapsScreen::setTicked(const QString& id, bool on)
{
    // Selection is frozen until the server has a map and while a download runs, matching the
    // disabled boxes in offerRow().
    if (!serverReady() || downloading_) return;
    if (on)
        ticked_.insert(id);
    else
        ticked_.remove(id);
    rebuild();
}

void OfflineMapsScreen::setCorridorKm(double km)
{
    corridorKm_ = km;
    // Ticks on corridors were made for the former width, so they are dropped; ticks on the country
    // and the regions stay. The loop moves on with the iterator erase() returns, as the erased one
    // is no longer valid.
    for (auto it = ticked_.begin(); it != ticked_.end();)
        it = it->startsWith(QLatin1String("corridor-")) ? ticked_.erase(it) : std::next(it);
    rebuild();
}

QWidget* OfflineMapsScreen::offerRow(const MapPackSpec& spec)
{
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("offline-check-") + spec.id);
    // The region's name stands beside the box, not in it.
    box->setAccessibleName(spec.name);
    // Restored before the signal is connected. The other way round, setting a ticked box would
    // call setTicked(), which rebuilds the list, which would make the box again.
    box->setChecked(ticked_.contains(spec.id));
    box->setEnabled(serverReady() && !downloading_);
    connect(box, &QCheckBox::toggled, this, [this, id = spec.id](bool on) { setTicked(id, on); });
    auto* second = offlineLabel(QStringLiteral("About ") + OfflineMapsTexts::sizeText(estimate(spec)),
                                QStringLiteral("offline-about-") + spec.id, true);
    return offlineRow(QStringLiteral("offline-") + spec.id, box, spec.name, second, {});
}

// A pack shows one of three forms: ready with its size and last use, busy with percent and size,
// or paused with percent and the last error if there is one.
QWidget* OfflineMapsScreen::packRow(const InstalledPack& pack)
{
    const QString id = pack.spec.id;
    const bool ready = pack.state == PackState::ready;
    const bool busy = manager_ && manager_->isBusy(id);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("offline-icon-") + id);
    icon->setProperty("icon", ready ? QStringLiteral("offline_pin") : QStringLiteral("downloading"));
    icon->setPixmap(materialIcon(icon->property("icon").toString()).pixmap(24, 24));
    const QString name = QStringLiteral("offline-status-") + id;
    QWidget* second = nullptr;
    if (ready) {
        second = offlineLabel(QStringLiteral("On this device · ") + OfflineMapsTexts::sizeText(pack.bytes) + QStringLiteral(" · used ") +
                                  OfflineMapsTexts::ageText(pack.used, OfflineMapsScreenNow(options_)),
                              name, true);
    } else {
        estimate(pack.spec); // fills the counts
        // Reads the cache with the same key estimate() has just filled; looked up without that
        // call, a new spec would give counts of 0 and so 100 percent. With 4,500 tiles of 6,000
        // vector and 4,000 terrain the bar stands at 45.
        const auto counts = counts_.value(QString::fromUtf8(JsonText::serialize(Json(pack.spec.toJson()))));
        const int percent = int(std::lround(OfflineMapsTexts::progress(pack, counts.first + counts.second) * 100));
        second = new QWidget;
        auto* v = new QVBoxLayout(second);
        v->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("offline-progress-") + id);
        bar->setRange(0, 100);
        bar->setValue(percent);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        v->addWidget(bar);
        QString text = busy ? QStringLiteral("%1% · ").arg(percent) + OfflineMapsTexts::sizeText(pack.bytes)
                            : QStringLiteral("Paused at %1%").arg(percent);
        if (!busy && pack.error) text += QStringLiteral(" · ") + *pack.error;
        v->addWidget(offlineLabel(text, name, true));
    }
    // A busy pack offers only Stop, so it can't be deleted from here while it is being worked on.
    // Otherwise Delete is there, with Continue before it when the pack is unfinished and the
    // server has a map.
    QList<QWidget*> actions;
    if (busy) {
        QToolButton* stop =
            iconButton(QStringLiteral("offline-stop-") + id, QStringLiteral("stop"), QStringLiteral("Stop"), nullptr, {.autoRaise = true});
        connect(stop, &QToolButton::clicked, this, [this, id] {
            if (manager_) manager_->cancel(id);
        });
        actions << stop;
    } else {
        if (!ready && serverReady()) {
            QToolButton* go = iconButton(QStringLiteral("offline-continue-") + id, QStringLiteral("play_arrow"), QStringLiteral("Continue"),
                                         nullptr, {.autoRaise = true});
            // Holds a copy of the spec, since the pack reference isn't valid for as long as the
            // button is.
            connect(go, &QToolButton::clicked, this, [this, spec = pack.spec] {
                if (manager_) manager_->install(spec);
            });
            actions << go;
        }
        QToolButton* del = iconButton(QStringLiteral("offline-delete-") + id, QStringLiteral("delete"),
                                      QStringLiteral("Delete from this device"), nullptr, {.autoRaise = true});
        connect(del, &QToolButton::clicked, this, [this, id] { askDelete(id); });
        actions << del;
    }
    return offlineRow(QStringLiteral("offline-") + id, icon, pack.spec.name, second, actions);
}

// The id is taken by value because the coroutine outlives the click that started it. The pack
// pointer is used only before the question: its entry may change while the dialog is open, so
// afterwards the id alone is passed on.
QCoro::Task<> OfflineMapsScreen::askDelete(QString id)
{
    const LifeGuard::Token alive = guard_.token();
    const InstalledPack* pack = manager_ ? manager_->pack(id) : nullptr;
    if (!pack) co_return;
    const QString title = QStringLiteral("Delete ") + pack->spec.name + u'?';
    const QString text = QStringLiteral("Frees ") + OfflineMapsTexts::sizeText(pack->bytes) + QStringLiteral(". You can download it again.");
    const bool yes = co_await confirm(this, title, text, QStringLiteral("Delete"));
    if (!*alive || !yes || !manager_) co_return;
    manager_->uninstall(id);
}

QCoro::Task<> OfflineMapsScreen::downloadTicked()
{
    const LifeGuard::Token alive = guard_.token();
    if (!manager_ || downloading_) co_return;
    QList<MapPackSpec> specs;
    std::int64_t sum = 0;
    QStringList names;
    // The specs are fixed before the question is asked, so what gets installed is the list named
    // in the dialog, whatever happens to the ticks or the corridor width meanwhile.
    for (const MapPackSpec& s : offered())
        if (ticked_.contains(s.id)) {
            specs << s;
            sum += estimate(s);
            names << s.name;
        }
    if (specs.isEmpty()) co_return;
    const QString text = names.join(QStringLiteral(", ")) + QStringLiteral("\n\nAbout ") + OfflineMapsTexts::sizeText(sum) +
                         QStringLiteral(". Use Wi-Fi if you can. It carries on where it stopped if the connection drops.");
    const bool yes = co_await confirm(this, QStringLiteral("Download offline maps?"), text, QStringLiteral("Download"));
    if (!*alive || !yes || !manager_) co_return;
    // Set only after a yes, so a declined question leaves the ticks as they were. The rebuild then
    // draws the boxes disabled and, with no ticks left, hides the download button.
    downloading_ = true;
    ticked_.clear();
    rebuild();
    // The manager outlives the page: the remaining packs are installed even after it closes.
    PackManager* manager = manager_;
    // One pack at a time, in the page's order. The first one that doesn't finish ends the run, and
    // the packs after it aren't started.
    for (const MapPackSpec& spec : specs) {
        const bool done = co_await manager->install(spec);
        if (!done) break;
    }
    // The loop above works on locals alone; from here on members are touched, so the page must
    // still exist.
    if (!*alive) co_return;
    downloading_ = false;
    rebuild();
}

// Runs often from a signal of a widget inside the list, such as a check box, so the widgets are
// removed with deleteLater() and not at once. The layout items don't own their widgets and are
// deleted separately.
void OfflineMapsScreen::rebuild()
{
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (!manager_) {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("offline-spinner"));
        spinner->setRange(0, 0);
        list_->addWidget(spinner);
        list_->addStretch(1);
        download_->hide();
        return;
    }
    addStatusRows();
    // Computed once and handed to both the sections and the button, so that they work from the
    // same offer.
    const QList<MapPackSpec> all = offered();
    addPackSections(all);
    list_->addStretch(1);
    updateDownloadButton(all);
}

void OfflineMapsScreen::addStatusRows()
{
    list_->addWidget(offlineRow(QStringLiteral("offline-storage"), nullptr,
                                QStringLiteral("On this device: ") + OfflineMapsTexts::sizeText(manager_->totalBytes()),
                                offlineLabel(QStringLiteral("A map not used for 30 days is deleted by itself. Maps used on the way stay."),
                                             QStringLiteral("offline-storage-note"), true),
                                {}));
    // Appears only when the server has answered and its answer holds no map. While the answer is
    // awaited, or when there is none, this row stays away.
    if (serverInfo_ && !serverReady())
        list_->addWidget(offlineRow(QStringLiteral("offline-warning"), nullptr, QStringLiteral("The server has no offline map yet"),
                                    offlineLabel(QStringLiteral("The administrator makes it once with tools/make_italy_pmtiles.ps1"),
                                                 QStringLiteral("offline-warning-note"), true),
                                    {}));
    if (serverError_) list_->addWidget(offlineRow(QStringLiteral("offline-error"), nullptr, *serverError_, nullptr, {}));
}

void OfflineMapsScreen::addPackSections(const QList<MapPackSpec>& all)
{
    int headings = 0;
    auto heading = [&](const QString& text) {
        auto* h = offlineLabel(text.toUpper(), QStringLiteral("offline-heading-%1").arg(headings++));
        h->setProperty("accent", true);
        h->setContentsMargins(12, 16, 12, 4);
        list_->addWidget(h);
    };
    // Collects the ids placed in the sections below, so that installed packs outside the offer can
    // be found at the end.
    QSet<QString> listed;
    auto row = [&](const MapPackSpec& spec) {
        listed.insert(spec.id);
        // A pack the manager knows, even one partly downloaded, takes the place of its offer row.
        // It can then no longer be ticked, only continued, stopped or deleted.
        const InstalledPack* pack = manager_->pack(spec.id);
        list_->addWidget(pack ? packRow(*pack) : offerRow(spec));
    };
    heading(QStringLiteral("All Italy"));
    for (const MapPackSpec& s : all)
        if (s.kind == PackKind::italy) row(s);
    heading(QStringLiteral("Flight plan"));
    bool anyCorridor = false;
    for (const MapPackSpec& s : all)
        if (s.kind == PackKind::corridor) {
            row(s);
            anyCorridor = true;
        }
    if (anyCorridor) {
        list_->addWidget(offlineRow(QStringLiteral("offline-width"), nullptr, QStringLiteral("Width each side of the route"),
                                    corridorWidthChoice(), {}));
    } else {
        list_->addWidget(offlineRow(QStringLiteral("offline-no-plan"), nullptr, QStringLiteral("No active flight plan"),
                                    offlineLabel(QStringLiteral("The route of a running tasking can be downloaded here"),
                                                 QStringLiteral("offline-no-plan-note"), true),
                                    {}));
    }
    heading(QStringLiteral("Regions"));
    for (const MapPackSpec& s : all)
        if (s.kind == PackKind::region) row(s);
    // Packs on the device that aren't on offer now, for example a corridor whose tasking is no
    // longer active. Without this section they would take up space with no way to delete them
    // here.
    QList<InstalledPack> others;
    for (const InstalledPack& p : manager_->packs())
        if (!listed.contains(p.spec.id)) others << p;
    if (!others.isEmpty()) {
        heading(QStringLiteral("Other downloads"));
        for (const InstalledPack& p : others) list_->addWidget(packRow(p));
    }
}

QWidget* OfflineMapsScreen::corridorWidthChoice()
{
    auto* choice = new QWidget;
    auto* h = new QHBoxLayout(choice);
    h->setContentsMargins(0, 0, 0, 0);
    for (int km : {15, 25, 50}) {
        auto* b = new QPushButton(QStringLiteral("%1 km").arg(km));
        b->setObjectName(QStringLiteral("offline-width-%1").arg(km));
        b->setCheckable(true);
        // The mark comes from corridorKm_ and not from the click itself: setCorridorKm() rebuilds
        // the row, which leaves just the chosen width checked.
        b->setChecked(corridorKm_ == km);
        b->setProperty("chip", true);
        connect(b, &QPushButton::clicked, this, [this, km] { setCorridorKm(km); });
        h->addWidget(b);
    }
    h->addStretch(1);
    return choice;
}

void OfflineMapsScreen::updateDownloadButton(const QList<MapPackSpec>& all)
{
    if (ticked_.isEmpty()) {
        download_->hide();
        return;
    }
    std::int64_t sum = 0;
    for (const MapPackSpec& s : all)
        if (ticked_.contains(s.id)) sum += estimate(s);
    download_->setText(QStringLiteral("Download %1 (%2)").arg(ticked_.size()).arg(OfflineMapsTexts::sizeText(sum)));
    download_->show();
    // Placed again after the text is set, as a longer text such as "Download 12 (1.5 GB)" makes
    // the button wider and would push it past the right edge.
    placeDownloadButton();
}
