/*
 * Asks for the landing site of a flight event or for the helicopter of a flight, in a bottom
 * sheet, and hands the answer to a callback. The SiteChooser functions work on a list prepared
 * once from the records, and do the ordering, filtering and wording without widgets.
 * chooseLandingSite() is a coroutine that waits for the sheet and perhaps for the map; a place
 * picked on the map is written to the repo here, while the site itself only goes to the callback.
 * pickFlightHelicopter() returns at once and answers through the sheet's closed signal.
 */
#include "ui/flight/flight_pickers.h"

#include "model/helicopter.h"
#include "model/kinds.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/page_openers.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/flow_layout.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace SiteChooser {

// Puts the sites offered by the recording first, in the recording's order, and then the remaining
// ones by distance. The first offeredCount entries are therefore the offered ones.
List prepare(const RecordLookup& lookup, const FlightLog& log, FlightEvent event)
{
    List list;
    list.event = event;
    list.place = log.place(event);
    const QStringList choices = log.siteChoices(event);
    // No distance is given when either the event or the site lacks a position. That is different
    // from a distance of 0.
    const auto metresTo = [&](const LandingSite& site) -> std::optional<double> {
        const auto point = site.point();
        if (!list.place || !point) return std::nullopt;
        return distanceMetres(list.place->point(), *point);
    };
    const auto entry = [&](const LandingSite& site, bool offered) {
        return Entry{site.id(), site.name(), site.code(), site.displayName(), label(site.kind()), offered, metresTo(site)};
    };
    // An id whose site is not found is skipped. offeredCount thus counts the sites found, not the
    // ids: three ids with one unknown give 2, and header() words its text by that number.
    for (const QString& id : choices)
        if (const auto site = LandingSiteLookups::landingSite(lookup, id)) {
            list.entries.push_back(entry(*site, true));
            ++list.offeredCount;
        }
    std::vector<Entry> others;
    // Sites already offered are left out, so none appears twice.
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup))
        if (!choices.contains(site.id())) others.push_back(entry(site, false));
    // The sites come in name order; equal distances keep it.
    std::stable_sort(others.begin(), others.end(), [](const Entry& a, const Entry& b) {
        // An unknown distance counts as infinite and sorts to the end: 800 m, unknown, 120 m
        // becomes 120 m, 800 m, unknown. Two unknown ones compare as equal and keep their order.
        return a.metres.value_or(std::numeric_limits<double>::infinity()) < b.metres.value_or(std::numeric_limits<double>::infinity());
    });
    list.entries.insert(list.entries.end(), others.begin(), others.end());
    return list;
}

// Matches any part of the name or the code, whatever the case. An empty search matches everything
// and so shows the offered and the nearest sites.
std::vector<Entry> filtered(const List& list, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    std::vector<Entry> out;
    for (const Entry& e : list.entries) {
        // The limit applies to matches, not to the entries looked at, so a distant site that is
        // missing from the unfiltered list can still be found by typing.
        if (out.size() >= 40) break;
        if (needle.isEmpty() || e.name.toLower().contains(needle) || e.code.toLower().contains(needle))
            out.push_back(e);
    }
    return out;
}

QString header(const List& list)
{
    // Fewer than two offered sites cannot overlap, so the text gives the recorded position instead
    // of a question.
    if (list.offeredCount < 2)
        return list.place ? QStringLiteral("Recorded at ") + formatPosition(list.place->point()) + QStringLiteral(".")
                          : QStringLiteral("No position was recorded.");
    QString text = QStringLiteral("These sites overlap at the recorded position");
    if (list.place) text += QStringLiteral(" (") + formatPosition(list.place->point()) + QStringLiteral(")");
    return text + QStringLiteral(".");
}

QString distanceText(std::optional<double> metres)
{
    if (!metres) return {};
    // 1234 metres gives "1.2 km" and 847.6 metres gives "848 m". An unknown distance gives an
    // empty text, which subtitle() leaves out.
    if (*metres >= 1000) return QString::number(*metres / 1000, 'f', 1) + QStringLiteral(" km");
    return QString::number(std::round(*metres), 'f', 0) + QStringLiteral(" m");
}

// An entry with neither kind nor distance yields an empty text, and siteChooserRow() then makes no
// second label.
QString subtitle(const Entry& entry)
{
    QStringList parts;
    if (!entry.kind.isEmpty()) parts << entry.kind;
    const QString distance = distanceText(entry.metres);
    if (!distance.isEmpty()) parts << distance;
    return parts.join(QStringLiteral("  \u00B7  "));
}

} // namespace SiteChooser

namespace {

// Used for the sites and also for the fixed choices above and below them. The row only carries its
// look and the "selected" property; the caller connects the tap to a result.
TapArea* siteChooserRow(const QString& name, const QString& icon, const QColor& iconColour, const QString& title,
                        const QString& subtitle, bool selected, const DisplayTheme& theme, QWidget* parent)
{
    auto* row = new TapArea(parent);
    row->setObjectName(name);
    row->setHighlight(true);
    row->setProperty("selected", selected);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    auto* symbol = new QLabel(row);
    symbol->setPixmap(materialIconPixmap(icon, 22, iconColour, row->devicePixelRatioF()));
    line->addWidget(symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* titleLabel = new QLabel(title, row);
    titleLabel->setObjectName(QStringLiteral("site-title"));
    if (selected) titleLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(theme.scheme.primary.name()));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle, row);
        sub->setObjectName(QStringLiteral("site-subtitle"));
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);
    if (selected) {
        auto* tick = new QLabel(row);
        tick->setPixmap(materialIconPixmap(QStringLiteral("check"), 20, theme.scheme.primary, row->devicePixelRatioF()));
        line->addWidget(tick);
    }
    return row;
}

// The sheet of the sites to choose from, filtered as the person types; closes with the site's id,
// an empty id for none, or the word to pick on the map.
BottomSheet* siteChooserSheet(QWidget* caller, const SiteChooser::List& list, FlightEvent event, const QString& stored, const DisplayTheme& theme)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("site-chooser"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 0);
    auto* title = new QLabel(label(event) + QStringLiteral(": which site?"), content);
    title->setObjectName(QStringLiteral("site-chooser-title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    column->addWidget(title);
    auto* head = new QLabel(SiteChooser::header(list), content);
    head->setObjectName(QStringLiteral("site-chooser-header"));
    head->setWordWrap(true);
    column->addWidget(head);
    auto* search = new QLineEdit(content);
    search->setObjectName(QStringLiteral("site-code-field"));
    search->setPlaceholderText(QStringLiteral("Code or name (LIBD, Valdorno...)"));
    search->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    column->addWidget(search);

    // The sheet is made before any row, because the tap handlers of the rows close it with their
    // result.
    auto* sheet = new BottomSheet(caller, content, {.maxHeightFraction = 0.8});
    sheet->setObjectName(QStringLiteral("site-chooser-sheet"));
    auto* onMap = siteChooserRow(QStringLiteral("site-pick-on-map"), QStringLiteral("map"), theme.scheme.primary,
                                 QStringLiteral("Pick on the map"), {}, false, theme, content);
    QObject::connect(onMap, &TapArea::tapped, sheet, [sheet] { sheet->close(SiteChooser::pickOnMap); });
    column->addWidget(onMap);

    auto* rows = new QWidget(content);
    rows->setObjectName(QStringLiteral("site-choices"));
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(0);
    column->addWidget(rows);
    // Captured by value because it runs on each change of the search text, after this function has
    // returned, when the references passed in may no longer be valid.
    const auto fill = [list, rows, rowColumn, sheet, stored, theme](const QString& text) {
        // takeAt() hands over the layout item but does not delete its widget, so both are disposed
        // of here. The widget goes through deleteLater(), once control is back in the event loop.
        while (QLayoutItem* item = rowColumn->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        for (const SiteChooser::Entry& e : SiteChooser::filtered(list, text)) {
            auto* row = siteChooserRow(QStringLiteral("site-choice-") + e.id,
                                       e.offered ? QStringLiteral("place") : QStringLiteral("location_on"),
                                       e.offered ? theme.look.warn : theme.scheme.primary, e.displayName,
                                       SiteChooser::subtitle(e), e.id == stored, theme, rows);
            row->setProperty("offered", e.offered);
            QObject::connect(row, &TapArea::tapped, sheet, [sheet, id = e.id] { sheet->close(id); });
            rowColumn->addWidget(row);
        }
    };
    // Fills the list once by hand, since textChanged reports nothing until the person types.
    fill(QString());
    QObject::connect(search, &QLineEdit::textChanged, rows, fill);
    auto* none = siteChooserRow(QStringLiteral("site-none"), QStringLiteral("my_location"), theme.scheme.onSurfaceVariant,
                                QStringLiteral("None of these (keep the coordinates)"), {}, false, theme, content);
    // An empty id is still a result and means "no site". Dismissing the sheet gives no result at
    // all, and chooseLandingSite() treats the two differently.
    QObject::connect(none, &TapArea::tapped, sheet, [sheet] { sheet->close(QString()); });
    column->addWidget(none);
    return sheet;
}

// Stores the place picked on the map as the event's place (the engine's when the block time is
// missing) and gives the site there, or the nearest one.
std::optional<QString> siteChooserStorePlace(Repo& repo, const QString& logId, FlightEvent event, const FlightLog& log, const PickedPlace& place)
{
    // The picked point takes the event's time, or the present time when the event has none.
    TrackPoint point;
    point.time = log.time(event).value_or(QDateTime::currentDateTimeUtc());
    point.lat = place.point.lat;
    point.lon = place.point.lon;
    FlightEvent placeEvent = event;
    if (event == FlightEvent::blockOff && !log.record().has(FlightLog::timeKey(event))) placeEvent = FlightEvent::engineOn;
    if (event == FlightEvent::blockOn && !log.record().has(FlightLog::timeKey(event))) placeEvent = FlightEvent::engineOff;
    // Writes the place field only. The site id is returned for the caller to deal with.
    repo.patch(FlightLog::recordType, logId, FieldChanges{}.set(FlightLog::placeKey(placeEvent), point.toPlace()));
    std::optional<QString> siteId;
    // A site named by the map wins if the repo knows it. Otherwise the sites are matched against
    // the point, and the result stays empty when none matches.
    if (LandingSiteLookups::landingSite(repo, place.siteId)) siteId = place.siteId;
    else if (const auto nearest = SiteMatch::at(point, LandingSiteLookups::landingSites(repo)).nearest()) siteId = nearest->id();
    return siteId;
}

} // namespace

// logId is taken by value because the coroutine goes on after its caller has moved on; repo is a
// reference and must outlive the wait. The callback runs only after a decision, with nullopt for
// "none of these". It is not called when the sheet is dismissed, the map gives no place or the
// recording is gone.
QCoro::Task<> chooseLandingSite(QWidget* context, Repo& repo, QString logId, FlightEvent event, ChooseSite choose)
{
    // The widget can be destroyed while the sheet is open, and the QPointer then turns null
    // instead of dangling.
    QPointer<QWidget> caller(context);
    const std::optional<FlightLog> before = LandingSiteLookups::flightLog(repo, logId);
    if (!caller || !before) co_return;
    const SiteChooser::List list = SiteChooser::prepare(repo, *before, event);
    const DisplayTheme theme = displayThemeOf(caller);
    const QString stored = before->siteId(event).value_or(QString());

    BottomSheet* sheet = siteChooserSheet(caller, list, event, stored, theme);
    const std::optional<QVariant> result = co_await sheet->open();
    // A dismissed sheet is no answer, so the callback is not called.
    if (!result) co_return;
    const QString picked = result->toString();
    if (picked == SiteChooser::pickOnMap) {
        // The map opens from the calling widget, which may have been closed or hidden in the
        // meantime.
        if (!caller || !caller->isVisible()) co_return;
        const QString mapTitle = event == FlightEvent::takeoff ? QStringLiteral("Choose the place of departure")
                                                               : QStringLiteral("Choose the place of landing");
        const std::optional<GeoPoint> start = list.place ? std::optional<GeoPoint>(list.place->point()) : std::nullopt;
        const std::optional<PickedPlace> place = co_await pickPlaceOnMap(caller, repo, mapTitle, start);
        // The recording may have changed (or gone) while the sheet and the map were open.
        const std::optional<FlightLog> log = LandingSiteLookups::flightLog(repo, logId);
        if (!place || !log) co_return;
        // The argument is worked out first, so the new place is already in the repo when the
        // callback receives the site.
        choose(event, siteChooserStorePlace(repo, logId, event, *log, *place), logId);
        co_return;
    }
    // Turns the sheet's empty id into nullopt, the callback's form of "no site".
    std::optional<QString> siteId;
    if (!picked.isEmpty()) siteId = picked;
    choose(event, siteId, logId);
}

// Calls back with the id of the tapped card, or with nullopt when the sheet closes without a
// choice or there is no parent to show it on. The callback cannot tell those last two apart.
void pickFlightHelicopter(QWidget* parent, const Repo& repo, const QString& current,
                          std::function<void(std::optional<QString>)> chosen)
{
    if (!parent) return chosen(std::nullopt);
    const DisplayTheme& theme = displayThemeOf(parent);
    const std::optional<QString> duty = DutyHeliLookup::dutyHelicopterId(repo);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pick-heli-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 8);
    auto* title = new QLabel(QStringLiteral("Helicopter of this flight"), content);
    title->setObjectName(QStringLiteral("pick-heli-title"));
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold;"));
    column->addWidget(title);
    const QList<Helicopter> fleet = Lookups::helicopters(repo);
    // The sheet opens even for an empty fleet, with this sentence in place of the cards.
    if (fleet.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No helicopters in the fleet yet."), content);
        none->setObjectName(QStringLiteral("pick-heli-none"));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        column->addWidget(none);
    }
    auto* cards = new QWidget(content);
    auto* flow = new FlowLayout(cards, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(cards);
    auto* sheet = new BottomSheet(parent, content, {.maxHeightFraction = 0.85});
    sheet->setObjectName(QStringLiteral("flight-heli-picker"));
    Repo* store = const_cast<Repo*>(&repo);
    for (const Helicopter& h : fleet) {
        auto* card = new TapArea(cards);
        card->setObjectName(QStringLiteral("pick-heli-") + h.id());
        card->setFixedWidth(200);
        const bool selected = h.id() == current;
        card->setProperty("selected", selected);
        // A plain QWidget subclass does not paint a style sheet's background and border without
        // this attribute.
        card->setAttribute(Qt::WA_StyledBackground);
        // The selector names this one card, so the border does not spread to widgets inside it.
        // The card of the current helicopter gets 2 pixels in the primary colour, the others 1
        // pixel.
        card->setStyleSheet(QStringLiteral("TapArea#%1 { background: %2; border: %3px solid %4; border-radius: 14px; }")
                                .arg(card->objectName(), theme.scheme.surfaceContainerHigh.name())
                                .arg(selected ? 2 : 1)
                                .arg((selected ? theme.scheme.primary : theme.scheme.outlineVariant).name()));
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(6, 6, 6, 8);
        inner->setSpacing(2);
        inner->addWidget(new HelicopterPicture(*store, h, {.height = 90}, card));
        auto* regRow = new QHBoxLayout;
        auto* reg = new QLabel(h.registration(), card);
        reg->setObjectName(QStringLiteral("pick-heli-registration"));
        reg->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 900;"));
        regRow->addWidget(reg, 1);
        if (duty && *duty == h.id()) regRow->addWidget(new DutyHeliMark(18, false, card));
        inner->addLayout(regRow);
        auto* model = new QLabel(h.model(), card);
        model->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        inner->addWidget(model);
        // The id is copied into the handler, because h belongs to the local fleet list, which is
        // gone by the time of a tap.
        QObject::connect(card, &TapArea::tapped, sheet, [sheet, id = h.id()] { sheet->close(id); });
        flow->addWidget(card);
    }
    // A card closes the sheet with its id, which arrives as a valid variant; an invalid one means
    // that nothing was chosen. The connection is made before open(), so no close can be missed.
    QObject::connect(sheet, &BottomSheet::closed, sheet, [chosen](const QVariant& result) {
        if (result.isValid()) return chosen(result.toString());
        chosen(std::nullopt);
    });
    sheet->open();
}
