/*
 * Obtains positions for the mission editor, either through a dialog flow chosen by a method name
 * or through an inline search field. The flows are coroutines: each opens a sheet, dialog, map or
 * sensor, waits, and gives an empty optional when cancelled or failed. Widgets may be destroyed
 * during a wait, so they are held in QPointers where they are needed afterwards. The flows and the
 * search field share one filtered, sorted list of landing sites. The search field keeps its latest
 * hits and hands the chosen one to a callback.
 */
#include "ui/mission/mission_positions.h"

#include "model/lookups.h"
#include "planning/geo_formats.h"
#include "services/app_services.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "ui/comms/position_card.h"
#include "ui/comms/position_type_dialog.h"
#include "ui/mission/mission_map_host.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QCoroSignal>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Null when the widget is not inside a window that carries the app's services; the callers treat
// that as having no places.
Repo* missionRepoOf(const QWidget* w)
{
    AppServices* s = AppScope::of(w);
    return s ? &s->repo() : nullptr;
}

QString missionDdm(double lat, double lon) { return GeoFormats::format({lat, lon}, GeoFormat::ddm); }

// Text that reads as an attempt at coordinates: mostly digits and signs.
bool missionLooksLikeCoordinates(const QString& text)
{
    int digits = 0;
    for (QChar c : text)
        if (c.isDigit()) ++digits;
    // Needs two digits and at least half as many digits as Latin letters. "45 30 N" has four
    // digits and one letter and passes; "Via Roma 12" has two digits against seven letters and
    // fails. Spaces and signs do not count.
    return digits >= 2 && digits * 2 >= text.count(QRegularExpression(QStringLiteral("[A-Za-z]"))) * 1;
}

} // namespace

QList<LandingSite> MissionPositions::landingSites(const RecordLookup& lookup)
{
    QList<LandingSite> out;
    for (const SyncRecord* r : lookup.ofType(LandingSite::recordType)) {
        if (r->isDeleted()) continue;
        LandingSite site(*r);
        // Sites without a point are dropped here because chooseSite and the search dereference the
        // coordinates without testing them.
        if (site.point()) out.append(site);
    }
    std::sort(out.begin(), out.end(), [](const LandingSite& a, const LandingSite& b) {
        return a.name().compare(b.name(), Qt::CaseInsensitive) < 0;
    });
    return out;
}

// A text of 120 characters stays whole; one of 121 becomes 117 plus three dots, 120 again.
QString MissionPositions::cutLabel(const QString& text)
{
    return text.size() > 120 ? text.left(117) + QStringLiteral("...") : text;
}

// The sites are taken by value so that they live in the coroutine's frame until the sheet closes.
// The rows' indexes refer to this list.
QCoro::Task<std::optional<LandingSite>> MissionPositions::chooseSite(QWidget* context, QList<LandingSite> sites, bool hospitalsOnly)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("site-list"));
    auto* v = new QVBoxLayout(content);
    auto* query = new QLineEdit;
    query->setObjectName(QStringLiteral("site-search"));
    query->setPlaceholderText(hospitalsOnly ? QStringLiteral("Search hospitals") : QStringLiteral("Search places"));
    v->addWidget(query);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("site-rows"));
    v->addWidget(list);
    // Runs again on each change of the query and holds its own copy of the sites.
    const auto fill = [list, sites](const QString& q) {
        list->clear();
        for (qsizetype i = 0; i < sites.size(); ++i) {
            const LandingSite& s = sites[i];
            if (!s.displayName().toLower().contains(q.toLower())) continue;
            auto* item = new QListWidgetItem(materialIcon(s.hospital() ? QStringLiteral("local_hospital") : QStringLiteral("flight_land")),
                                             s.displayName() + QLatin1Char('\n') + missionDdm(*s.lat(), *s.lon()));
            // The row stores the site's index in the full list. Once the query hides some sites,
            // the row number no longer matches it.
            item->setData(Qt::UserRole, int(i));
            list->addItem(item);
        }
    };
    // An empty query is contained in any name, so the sheet opens with the complete list.
    fill({});
    QObject::connect(query, &QLineEdit::textChanged, list, fill);
    auto* sheet = new BottomSheet(context, content, {.maxHeightFraction = 0.75});
    QObject::connect(list, &QListWidget::itemClicked, sheet,
                     [sheet](QListWidgetItem* item) { sheet->close(item->data(Qt::UserRole)); });
    const std::optional<QVariant> chosen = co_await sheet->open();
    // Empty when the sheet was dismissed without a tap on a row.
    if (!chosen) co_return std::nullopt;
    const int at = chosen->toInt();
    if (at < 0 || at >= sites.size()) co_return std::nullopt;
    co_return sites[at];
}

QCoro::Task<std::optional<LandingSite>> MissionPositions::pickRegisteredPlace(QWidget* context, bool hospitalsOnly)
{
    QPointer<QWidget> ctx(context);
    Repo* repo = missionRepoOf(context);
    QList<LandingSite> sites = repo ? landingSites(*repo) : QList<LandingSite>();
    if (hospitalsOnly) sites.removeIf([](const LandingSite& s) { return !s.hospital(); });
    // Checked after the hospital filter, so the message can say whether no place exists or just
    // none ticked as hospital.
    if (sites.isEmpty()) {
        showMessage(context, hospitalsOnly ? QStringLiteral("No place is ticked \"Hospital\" yet (Places tab)") : QStringLiteral("No registered places yet"),
                    {.error = true});
        co_return std::nullopt;
    }
    co_return co_await chooseSite(context, sites, hospitalsOnly);
}

// The method is taken by value because the coroutine outlives the call. `store` stays a reference
// and must remain valid until the flow ends; it serves the map pick, while "site" and "type" take
// the repo from the context's window.
QCoro::Task<std::optional<ChatPosition>> MissionPositions::positionVia(QWidget* context, const Repo& store, QString method)
{
    QPointer<QWidget> ctx(context);
    if (method == u"gps") {
        AppServices* services = AppScope::of(context);
        auto* recorder = services ? qobject_cast<FlightRecorder*>(services->flightRecorder()) : nullptr;
        // Starts as a failure so that a missing recorder falls straight through to the message.
        // prepare() replaces it with its own reason or clears it, and a missing fix sets it again.
        std::optional<QString> failure = QStringLiteral("location is switched off");
        std::optional<TrackPoint> fix;
        if (recorder) {
            failure = co_await recorder->deviceSensors().prepare();
            if (!failure) {
                fix = co_await recorder->deviceSensors().current();
                if (!fix) failure = QStringLiteral("no position within the time limit");
            }
        }
        // The sensor wait may outlive the widget, so this comes before anything is shown on it.
        if (!ctx) co_return std::nullopt;
        if (failure) {
            showMessage(ctx, QStringLiteral("Could not get the position: ") + *failure, {.error = true});
            co_return std::nullopt;
        }
        // Without a failure there is a recorder, which came from `services`, and a fix, so both
        // are used without a test.
        const SyncRecord* me = services->repo().me();
        ChatPosition p{.lat = fix->lat, .lon = fix->lon};
        p.label = me ? QStringLiteral("Position of ") + Person(*me).fullName() : QStringLiteral("My position");
        co_return p;
    }
    if (method == u"map") {
        const std::optional<PickedPlace> place = co_await MissionPlacePick::place(context, store, QStringLiteral("Tap the position"));
        if (!place || !ctx) co_return std::nullopt;
        AskTextOptions textOptions{.label = QStringLiteral("e.g. Road accident, SS16 km 680")};
        // Cancelling the text question does not cancel the position: the tapped point is returned
        // with an empty label.
        const std::optional<QString> label =
            co_await askText(ctx, QStringLiteral("What is there? (optional)"), std::move(textOptions));
        co_return ChatPosition{.lat = place->point.lat, .lon = place->point.lon, .label = label.value_or(QString()).trimmed()};
    }
    if (method == u"site") {
        Repo* repo = missionRepoOf(context);
        const QList<LandingSite> sites = repo ? landingSites(*repo) : QList<LandingSite>();
        if (sites.isEmpty()) {
            showMessage(context, QStringLiteral("No landing sites with coordinates yet"), {.error = true});
            co_return std::nullopt;
        }
        const std::optional<LandingSite> site = co_await chooseSite(context, sites, false);
        if (!site) co_return std::nullopt;
        co_return ChatPosition::ofSite(*site);
    }
    if (method == u"type") {
        Repo* repo = missionRepoOf(context);
        if (!repo) co_return std::nullopt;
        // The dialog belongs to the context and can be destroyed with it while open; the guarded
        // pointer then reads null and the flow gives no position.
        QPointer<PositionTypeDialog> dialog = new PositionTypeDialog(*repo, context);
        dialog->open();
        co_await qCoro(dialog.data(), &QDialog::finished);
        if (!dialog) co_return std::nullopt;
        // Read before deleteLater, while the dialog is certain to exist.
        const std::optional<ChatPosition> result = dialog->result();
        dialog->deleteLater();
        co_return result;
    }
    co_return std::nullopt;
}

QList<PlaceHit> MissionPlaceSearch::search(const RecordLookup& lookup, const QString& text)
{
    // Text that parses as coordinates gives that point as the single hit, and no names are
    // searched.
    if (const std::optional<GeoPoint> typed = GeoFormats::parse(text))
        return {PlaceHit{.name = GeoFormats::format(*typed, GeoFormat::ddm), .display = QStringLiteral("Coordinates"),
                         .kind = QStringLiteral("Coordinates"), .point = *typed}};
    const QString needle = text.trimmed().toLower();
    QList<PlaceHit> hits;
    // One character would match nearly everything, so names are searched from two on.
    if (needle.size() < 2) return hits;
    for (const Base& base : Lookups::bases(lookup)) {
        // Bases are not filtered beforehand as landing sites are, so their coordinates are tested
        // here.
        const std::optional<double> lat = base.record().real("lat"), lon = base.record().real("lon");
        if (!lat || !lon || !base.name().toLower().contains(needle)) continue;
        hits.append({.name = base.name(), .display = QStringLiteral("Base"), .kind = QStringLiteral("Base"), .point = {*lat, *lon}});
    }
    for (const LandingSite& site : MissionPositions::landingSites(lookup)) {
        if (!site.displayName().toLower().contains(needle) && !site.routeName().toLower().contains(needle)) continue;
        hits.append({.name = site.displayName(), .display = QStringLiteral("Landing site · ") + label(site.kind()),
                     .kind = QStringLiteral("Landing site"), .point = *site.point()});
    }
    // The cut comes after both loops, so places give way to bases: with four matching bases at
    // most eight places remain.
    return hits.mid(0, 12);
}

// The lookup is kept as a reference and read on each change of the text, so it must outlive this
// widget.
MissionPlaceSearch::MissionPlaceSearch(const RecordLookup& lookup, const QString& hint, std::function<void(const PlaceHit&)> onPicked,
                                       QWidget* parent)
    : QFrame(parent), lookup_(lookup), onPicked_(std::move(onPicked))
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("mission-position-search"));
    field_->setPlaceholderText(hint);
    field_->setClearButtonEnabled(true);
    v->addWidget(field_);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("mission-position-status"));
    styleFromLook(status_, [](const DisplayTheme& theme) { return QStringLiteral("color: %1;").arg(cssColour(ScreenColours::of(theme).neutral)); });
    status_->hide();
    v->addWidget(status_);
    results_ = new QListWidget;
    results_->setObjectName(QStringLiteral("mission-position-results"));
    results_->setMaximumHeight(160);
    results_->hide();
    v->addWidget(results_);
    connect(field_, &QLineEdit::textChanged, this, &MissionPlaceSearch::refresh);
    // Enter takes the first hit, which is a base if one matched; without hits it does nothing.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (!hits_.isEmpty()) pick(0);
    });
    connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(results_->row(item)); });
}

// Hits and rows are replaced together, in the same order, so a row number is also an index into
// hits_. The status shows just when there are no hits and the text resembles coordinates.
void MissionPlaceSearch::refresh()
{
    const QString text = field_->text();
    hits_ = search(lookup_, text);
    results_->clear();
    for (const PlaceHit& h : hits_) results_->addItem(h.name + QLatin1Char('\n') + h.display);
    results_->setVisible(!hits_.isEmpty());
    const bool unread = hits_.isEmpty() && missionLooksLikeCoordinates(text.trimmed());
    status_->setText(unread ? QStringLiteral("Not recognised yet") : QString());
    status_->setVisible(unread);
}

void MissionPlaceSearch::pick(int index)
{
    if (index < 0 || index >= hits_.size()) return;
    // A copy, because clearing the field runs refresh(), which replaces hits_ before the callback
    // is called.
    const PlaceHit hit = hits_[index];
    field_->clear();
    if (onPicked_) onPicked_(hit);
}

