/*
 * Lets a person choose a position to send and shows a received one. pickPosition opens the sheet
 * of methods and hands the chosen key to positionVia, which runs the GPS, map, landing site or
 * typed path and returns a ChatPosition, or nullopt when the person backs out or the path fails.
 * PositionCard draws a position in a chat, and a click on it opens showPosition with all the
 * formats. The dialogs and sheets are awaited in coroutines, so widgets can vanish during a wait;
 * QPointers are checked before such a widget is used again.
 */
#include "ui/comms/position_card.h"

#include "ui/comms/position_type_dialog.h"
#include "ui/shared/map/place_search.h"
#include "ui/theme/screen_colours.h"

#include "services/app_services.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "services/session.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/picked_place.h"

#include "flight/flight_log.h"
#include "model/lookups.h"
#include "planning/geo_formats.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGeoPositionInfoSource>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroSignal>

namespace {

QString positionDdm(double lat, double lon) { return GeoFormats::format(GeoPoint{lat, lon}, GeoFormat::ddm); }

// One high-accuracy fix from Qt Positioning within 20 s.
QCoro::Task<std::pair<std::optional<GeoPoint>, QString>> positionQtFix()
{
    // The source belongs to the coroutine frame, because its signal handlers write to locals of
    // that frame by reference. Qt returns null when the platform offers no source, and then
    // nothing would ever answer the wait below.
    std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
    if (!source) co_return {std::nullopt, QStringLiteral("location is switched off")};
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
    std::optional<GeoPoint> point;
    QString failure;
    bool done = false;
    QObject::connect(source.get(), &QGeoPositionInfoSource::positionUpdated, [&](const QGeoPositionInfo& info) {
        // The first answer wins: a position arriving after an error, or the reverse, changes
        // nothing, so exactly one of point and failure is filled.
        if (done) return;
        done = true;
        point = GeoPoint{info.coordinate().latitude(), info.coordinate().longitude()};
    });
    QObject::connect(source.get(), &QGeoPositionInfoSource::errorOccurred, [&](QGeoPositionInfoSource::Error error) {
        if (done) return;
        done = true;
        // Errors other than a refused permission or a timeout all fall under the last text.
        failure = error == QGeoPositionInfoSource::AccessError ? QStringLiteral("no permission for the position")
                  : error == QGeoPositionInfoSource::UpdateTimeoutError ? QStringLiteral("no fix within 20 seconds")
                                                                        : QStringLiteral("location is switched off");
    });
    // The limit is in milliseconds; when it runs out Qt reports UpdateTimeoutError through
    // errorOccurred. The loop below awaits only positionUpdated, so an error does not wake it: the
    // 500 ms limit of each wait makes it look at done again, and a failure is noticed about half a
    // second late at most. Testing done before the first wait also covers an answer that comes
    // during requestUpdate itself.
    source->requestUpdate(20'000);
    while (!done) co_await qCoro(source.get(), &QGeoPositionInfoSource::positionUpdated, std::chrono::milliseconds(500));
    co_return {point, failure};
}

// The place list of a sheet: a search field and the places whose names hold the text.
QWidget* positionSiteList(const std::vector<LandingSite>& sites, bool hospitalsOnly, BottomSheet** sheetOut, QWidget* anchor)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("position-sites"));
    auto* v = new QVBoxLayout(content);
    auto* search = new QLineEdit(content);
    search->setObjectName(QStringLiteral("position-site-search"));
    search->setPlaceholderText(hospitalsOnly ? QStringLiteral("Search hospitals") : QStringLiteral("Search places"));
    search->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    v->addWidget(search);
    auto* list = new QListWidget(content);
    list->setObjectName(QStringLiteral("position-site-list"));
    v->addWidget(list, 1);
    auto* sheet = new BottomSheet(anchor, content, {.maxHeightFraction = 0.75, .fullHeight = true});
    // Holds its own copy of the sites, since the connection to the search field outlives this call
    // and the caller's reference. The match ignores case and looks for the text anywhere in the
    // name; an empty query lists everything.
    const auto fill = [list, sites](const QString& query) {
        list->clear();
        const QString q = query.toLower();
        for (std::size_t i = 0; i < sites.size(); ++i) {
            const LandingSite& site = sites[i];
            if (!q.isEmpty() && !site.displayName().toLower().contains(q)) continue;
            const std::optional<GeoPoint> p = site.point();
            auto* item = new QListWidgetItem(materialIcon(site.hospital() ? QStringLiteral("local_hospital") : QStringLiteral("flight_land")),
                                             site.displayName() + QLatin1Char('\n') + (p ? GeoFormats::format(*p, GeoFormat::ddm) : QString()));
            // The stored number is the index in the full list, not the row. If only the third of
            // three sites matches, it sits in row 0 but carries 2.
            item->setData(Qt::UserRole, int(i));
            list->addItem(item);
        }
    };
    // textChanged fires only on a change, so the full list has to be filled in once by hand.
    fill({});
    QObject::connect(search, &QLineEdit::textChanged, list, fill);
    // The sheet closes with the site's index, which positionChooseSite turns back into a site.
    QObject::connect(list, &QListWidget::itemClicked, sheet, [sheet](QListWidgetItem* item) { sheet->close(item->data(Qt::UserRole)); });
    search->setFocus();
    *sheetOut = sheet;
    return content;
}

// Takes the sites by value so that the list the indexes refer to stays the same for as long as the
// sheet is open, whatever happens to the store meanwhile.
QCoro::Task<std::optional<LandingSite>> positionChooseSite(QWidget* context, std::vector<LandingSite> sites, bool hospitalsOnly)
{
    BottomSheet* sheet = nullptr;
    positionSiteList(sites, hospitalsOnly, &sheet, context);
    const std::optional<QVariant> chosen = co_await sheet->open();
    // An invalid variant must be caught here, because toInt() would make it 0 and so choose the
    // first site.
    if (!chosen || !chosen->isValid()) co_return std::nullopt;
    const int index = chosen->toInt();
    // The sign is tested before the cast, since -1 as size_t would be a huge number.
    if (index < 0 || std::size_t(index) >= sites.size()) co_return std::nullopt;
    co_return sites[std::size_t(index)];
}

} // namespace

namespace PositionHooks {

namespace {
struct PositionDeviceFix {
    DeviceFix fix;
};
} // namespace

// Returned by reference, so a caller can put its own fix function in place for this store. While
// it is empty, positionVia uses positionQtFix.
DeviceFix& deviceFix(const Repo& store) { return StoreState::of<PositionDeviceFix>(store).fix; }

} // namespace PositionHooks

// Offers the methods in a sheet, then passes on the result of positionVia. Closing the sheet
// without a choice gives nullopt.
QCoro::Task<std::optional<ChatPosition>> pickPosition(QWidget* context, Repo& repo)
{
    QPointer<QWidget> alive(context);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("position-methods"));
    auto* v = new QVBoxLayout(content);
    auto* title = new QLabel(QStringLiteral("Send a position"), content);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(18);
    title->setFont(tf);
    v->addWidget(title);
    auto* sheet = new BottomSheet(context, content, {});
    struct Entry {
        QString label, icon, subtitle, method;
    };
    // The last field of an entry is the key the sheet closes with. positionVia compares it
    // literally, so a new entry needs a branch there too, otherwise it ends in nullopt without a
    // message.
    QList<Entry> entries{{QStringLiteral("My position (GPS)"), QStringLiteral("my_location"), {}, QStringLiteral("gps")}};
    // The map answers through the shell's opener; a program without one has no map to ask.
    if (pageOpeners().placeOnMap)
        entries.append({QStringLiteral("Pick on the map"), QStringLiteral("map"), {}, QStringLiteral("map")});
    entries.append({QStringLiteral("Landing site"), QStringLiteral("local_hospital"), {}, QStringLiteral("site")});
    entries.append({QStringLiteral("Type coordinates"), QStringLiteral("keyboard"),
                    QStringLiteral("Decimal, DMS, aviation, UTM, MGRS or Gauss-Boaga"), QStringLiteral("type")});
    for (const Entry& e : entries) {
        auto* button = new QPushButton(materialIcon(e.icon), e.subtitle.isEmpty() ? e.label : e.label + QLatin1Char('\n') + e.subtitle, content);
        button->setObjectName(QStringLiteral("position-method-") + e.method);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        // The key is copied into the handler because e is gone long before the click.
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, m = e.method] { sheet->close(m); });
        v->addWidget(button);
    }
    const std::optional<QVariant> chosen = co_await sheet->open();
    // The context may have been destroyed while the sheet was open, and positionVia needs it as a
    // parent for further windows.
    if (!chosen || !alive) co_return std::nullopt;
    QCoro::Task<std::optional<ChatPosition>> via = positionVia(context, repo, chosen->toString());
    co_return co_await std::move(via);
}

QCoro::Task<std::optional<ChatPosition>> positionVia(QWidget* context, Repo& repo, QString method)
{
    QPointer<QWidget> alive(context);
    if (method == QLatin1String("gps")) {
        // A fix function set through PositionHooks takes precedence over Qt Positioning; both give
        // a point or a failure text.
        QCoro::Task<std::pair<std::optional<GeoPoint>, QString>> fixing =
            PositionHooks::deviceFix(repo) ? PositionHooks::deviceFix(repo)() : positionQtFix();
        const auto [point, failure] = co_await std::move(fixing);
        if (!point) {
            // Without a living context the failure is dropped silently, as there is nowhere left
            // to show it.
            if (alive) showMessage(context, QStringLiteral("Could not get the position: ") + failure, {.error = true});
            co_return std::nullopt;
        }
        ChatPosition p;
        p.lat = point->lat;
        p.lon = point->lon;
        const std::optional<Person> me = repo.signedInPerson();
        // The name goes into the label, so the receiver can tell whose position it is; without a
        // signed-in person or a living context the neutral text is used.
        p.label = alive && me ? QStringLiteral("Position of ") + me->fullName() : QStringLiteral("My position");
        co_return p;
    }
    if (method == QLatin1String("map")) {
        // Checked here as well as in pickPosition, because this function can be called directly
        // with "map".
        if (!pageOpeners().placeOnMap) co_return std::nullopt;
        QCoro::Task<std::optional<PickedPlace>> picking =
            pageOpeners().placeOnMap(context, repo, QStringLiteral("Tap the position"), std::nullopt);
        const std::optional<PickedPlace> picked = co_await std::move(picking);
        // The next dialog takes context as its parent, so a context lost during the map pick ends
        // the path here.
        if (!picked || !alive) co_return std::nullopt;
        const GeoPoint* point = &picked->point;
        QCoro::Task<std::optional<QString>> asking = askPlaceText(context, QStringLiteral("What is there? (optional)"));
        const std::optional<QString> label = co_await std::move(asking);
        ChatPosition p;
        p.lat = point->lat;
        p.lon = point->lon;
        // Skipping or closing the question does not cancel the position: both give an empty label,
        // and so does a text of spaces only.
        p.label = label.value_or(QString()).trimmed();
        co_return p;
    }
    if (method == QLatin1String("site")) {
        const std::vector<LandingSite> sites = LandingSiteLookups::landingSites(repo);
        if (sites.empty()) {
            showMessage(context, QStringLiteral("No landing sites with coordinates yet"), {.error = true});
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<LandingSite>> choosing = positionChooseSite(context, sites, false);
        const std::optional<LandingSite> site = co_await std::move(choosing);
        if (!site) co_return std::nullopt;
        co_return ChatPosition::ofSite(*site);
    }
    if (method == QLatin1String("type")) {
        QPointer<PositionTypeDialog> dialog = new PositionTypeDialog(repo, context);
        // The dialog has to survive its closing, because its result is read after finished; it is
        // therefore deleted by hand below.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->open();
        co_await qCoro(dialog.data(), &QDialog::finished);
        // The dialog is a child of context and goes with it, in which case there is no result to
        // read.
        if (!dialog) co_return std::nullopt;
        const std::optional<ChatPosition> result = dialog->result();
        dialog->deleteLater();
        co_return result;
    }
    co_return std::nullopt;
}

// Tells three endings apart: OK gives the text as typed, Skip gives an empty string, and closing
// the dialog any other way gives nullopt.
QCoro::Task<std::optional<QString>> askPlaceText(QWidget* context, QString prompt)
{
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("position-ask-text"));
    dialog->setWindowTitle(prompt);
    auto* v = new QVBoxLayout(dialog);
    v->addWidget(new QLabel(prompt, dialog));
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("position-ask-field"));
    field->setPlaceholderText(QStringLiteral("e.g. Car accident, SS36 km 42"));
    v->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* skip = buttons->addButton(QStringLiteral("Skip"), QDialogButtonBox::RejectRole);
    skip->setObjectName(QStringLiteral("position-ask-skip"));
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("position-ask-ok"));
    v->addWidget(buttons);
    std::optional<QString> answer;
    // Writing to answer by reference works because this coroutine stays suspended, with its locals
    // alive, until finished. The answer is set before done(), since done() emits finished and may
    // resume the coroutine at once.
    QObject::connect(skip, &QPushButton::clicked, dialog, [&answer, d = dialog.data()] {
        answer = QString();
        d->done(QDialog::Accepted);
    });
    QObject::connect(ok, &QPushButton::clicked, dialog, [&answer, field, d = dialog.data()] {
        answer = field->text();
        d->done(QDialog::Accepted);
    });
    field->setFocus();
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // If the dialog was destroyed along with its parent, the pointer is null and there is nothing
    // to delete.
    if (dialog) dialog->deleteLater();
    co_return answer;
}

QCoro::Task<std::optional<LandingSite>> pickRegisteredPlace(QWidget* context, Repo& repo, bool hospitalsOnly)
{
    std::vector<LandingSite> sites = LandingSiteLookups::landingSites(repo);
    // Filtering comes before the empty test, so a store with places but no hospital gets the
    // hospital message instead of an empty list.
    if (hospitalsOnly) std::erase_if(sites, [](const LandingSite& s) { return !s.hospital(); });
    if (sites.empty()) {
        showMessage(context, hospitalsOnly ? QStringLiteral("No place is ticked \"Hospital\" yet (Places tab)")
                                           : QStringLiteral("No registered places yet"),
                    {.error = true});
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<LandingSite>> choosing = positionChooseSite(context, std::move(sites), hospitalsOnly);
    co_return co_await std::move(choosing);
}

// The position is taken by value: the card that opened the sheet may be deleted while it is still
// open.
QCoro::Task<> showPosition(QWidget* context, ChatPosition position)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("position-sheet"));
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(16, 0, 16, 16);
    auto* title = new QLabel(position.label.isEmpty() ? QStringLiteral("Position") : position.label, content);
    title->setObjectName(QStringLiteral("position-sheet-title"));
    QFont tf = title->font();
    tf.setPixelSize(22);
    tf.setBold(true);
    title->setFont(tf);
    v->addWidget(title);
    v->addSpacing(8);
    // The map only with a server to draw its tiles.
    AppServices* services = context ? AppScope::of(context) : nullptr;
    // Without a context, its services or a client, the map is left out and the sheet shows just
    // the coordinates.
    if (const std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr) {
        auto* map = new MapView(content);
        map->setObjectName(QStringLiteral("position-map"));
        map->setFixedHeight(220);
        map->setBackground(ScreenColours::now().mapBlankLight);
        auto* tiles = new MapTileLayer(ServerTiles::fetch(client, services->offlineCache()), {}, map);
        map->setTileLayers({tiles});
        const GeoPoint at{position.lat, position.lon};
        MapMarker pin;
        pin.point = at;
        pin.size = QSizeF(40, 40);
        pin.alignment = Qt::AlignBottom | Qt::AlignHCenter;
        pin.paint = [](QPainter& painter, const QRectF& box) { paintMaterialIcon(painter, box, QStringLiteral("place"), kAlertRed); };
        map->setLayers({MapLayer{.key = QStringLiteral("position"), .markers = {pin}}});
        map->moveTo(at, 12);
        map->setStyleSheet(QStringLiteral("border-radius: 12px;"));
        v->addWidget(map);
        v->addSpacing(8);
    }
    auto* sheet = new BottomSheet(context, content, {.maxHeightFraction = 0.9, .fullHeight = true});
    // One row for each format GeoFormats offers, so a format added there appears here without a
    // change.
    for (const auto& [format, text] : GeoFormats::all(GeoPoint{position.lat, position.lon})) {
        auto* row = new QWidget(content);
        row->setObjectName(QStringLiteral("position-row"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(label(format), row));
        auto* value = new QLabel(text, row);
        value->setObjectName(QStringLiteral("position-value"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont vf = value->font();
        vf.setPixelSize(16);
        vf.setStyleHint(QFont::Monospace);
        value->setFont(vf);
        texts->addWidget(value);
        h->addLayout(texts, 1);
        auto* copy = new QToolButton(row);
        copy->setObjectName(QStringLiteral("position-copy"));
        copy->setIcon(materialIcon(QStringLiteral("content_copy")));
        copy->setToolTip(QStringLiteral("Copy"));
        // The text is captured as a copy, because the list being looped over is gone by the time
        // of a click.
        QObject::connect(copy, &QToolButton::clicked, content, [content, text] {
            QApplication::clipboard()->setText(text);
            showMessage(content, QStringLiteral("Copied: ") + text);
        });
        h->addWidget(copy);
        v->addWidget(row);
    }
    auto* note = new QLabel(
        QStringLiteral("Gauss-Boaga is converted from WGS84 with the national 7-parameter transformation (about 2-3 m)."), content);
    note->setWordWrap(true);
    QFont nf = note->font();
    nf.setPixelSize(11);
    note->setFont(nf);
    v->addWidget(note);
    co_await sheet->open();
}

// Lays out icon, label, coordinates and hint, and records the visible lines in texts_ in the same
// order. Compact only narrows the margin from 10 to 8 pixels.
PositionCard::PositionCard(Repo*, const ChatPosition& position, bool compact, QWidget* parent)
    : QFrame(parent), position_(position)
{
    setObjectName(QStringLiteral("position-card"));
    setCursor(Qt::PointingHandCursor);
    const ColorScheme& s = displayThemeOf(this).scheme;
    setStyleSheet(QStringLiteral("PositionCard { background: %1; border-radius: 10px; }").arg(s.surfaceContainerHighest.name()));
    auto* h = new QHBoxLayout(this);
    const int pad = compact ? 8 : 10;
    h->setContentsMargins(pad, pad, pad, pad);
    h->setSpacing(8);
    // A position that came from a registered site carries a siteId and gets the hospital icon,
    // whether or not that site is a hospital.
    auto* pin = new IconLabel(position.siteId ? QStringLiteral("local_hospital") : QStringLiteral("place"), 22, s.error, this);
    pin->setObjectName(QStringLiteral("position-card-icon"));
    h->addWidget(pin, 0, Qt::AlignTop);
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    // An empty label adds neither a line nor an entry to texts_, so the coordinates then come
    // first.
    if (!position.label.isEmpty()) {
        auto* label = new QLabel(position.label, this);
        label->setWordWrap(true);
        v->addWidget(label);
        texts_ << position.label;
    }
    auto* where = new QLabel(positionDdm(position.lat, position.lon), this);
    where->setObjectName(QStringLiteral("position-card-ddm"));
    v->addWidget(where);
    texts_ << where->text();
    auto* hint = new QLabel(QStringLiteral("Tap for UTM, MGRS, Gauss-Boaga..."), this);
    QFont hf = hint->font();
    hf.setPixelSize(11);
    hint->setFont(hf);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    v->addWidget(hint);
    texts_ << hint->text();
    h->addLayout(v, 1);
}

void PositionCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Only a left release inside the card counts, so dragging off before letting go cancels the
    // click. The returned task is dropped on purpose: a QCoro task starts at the call and runs on
    // without its handle.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) showPosition(this, position_);
}
