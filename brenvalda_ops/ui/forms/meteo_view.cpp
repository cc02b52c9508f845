/*
 * Shows the weather reports stored for a duty and lets the user fetch them again. build() clears
 * the layout and recreates each row from a freshly read form context, so the widgets hold no state
 * worth keeping between builds. refresh() sets busy_, rebuilds to show the progress mark, asks the
 * server for new reports, syncs the store and rebuilds once more, whether or not that worked.
 * busy_ therefore has to change before build() is called, since fetchHeader() reads it.
 */
#include "ui/forms/meteo_view.h"

#include "forms/defs/meteo_report_form.h"
#include "forms/form_catalog.h"
#include "services/repo.h"
#include "model/base_places.h"
#include "model/meteo.h"
#include "services/app_services.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/forms_api.h"
#include "ui/map/weather_views.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Empty or unreadable text gives nullopt, and each caller picks its own fallback: the header says
// the time is unknown, the radar line takes the context's current time and an SWLL chart is left
// out of the list of times.
std::optional<QDateTime> meteoViewTime(const QString& text)
{
    if (text.trimmed().isEmpty()) return std::nullopt;
    QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    // Qt parses a text without zone as the machine's own local time. Rebuilding from date and time
    // keeps the digits and changes only the zone, so 08:30 stays 08:30 even on a machine set to
    // another zone; converting would shift it. A text ending in Z is UTC and skips this step.
    if (!t.isValid()) return std::nullopt;
    // A time without zone is the company's local time.
    if (t.timeSpec() == Qt::LocalTime) t = QDateTime(t.date(), t.time(), localZone());
    return toLocal(t);
}

// A missing report and an empty one both come out as an empty string, so callers need only one
// test.
QString meteoViewText(const JsonObject& map, std::string_view key) { return Meteo::reportText(map, key).value_or(QString()); }

QLabel* meteoViewLabel(const QString& text, QWidget* parent, const QString& name = {}, const QString& style = {})
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!name.isEmpty()) l->setObjectName(name);
    if (!style.isEmpty()) l->setStyleSheet(style);
    return l;
}

// Raw report text, selectable with the mouse so that it can be copied.
QLabel* meteoViewMono(const QString& text, QWidget* parent, const QString& name)
{
    auto* l = meteoViewLabel(text, parent, name, QStringLiteral("font-family:monospace;font-size:12.5pt;"));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// The layout must exist before build(), which empties and refills this same layout on each later
// call.
MeteoView::MeteoView(Repo& repo, const FormContext& ctx, QWidget* parent) : QWidget(parent), repo_(repo), ctx_(ctx)
{
    setObjectName(QStringLiteral("meteo-view"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    build();
}

void MeteoView::build()
{
    // takeAt() hands over the layout item, which is deleted here, but the widget must wait for
    // deleteLater(): the first rebuild of a fetch runs inside the clicked signal of the button
    // being removed, and deleting it at once would destroy the sender during its own signal. Each
    // row is added as a widget; a nested layout would need clearing of its own.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The store may have moved on since the panel was made (a refresh that failed half-way).
    if (auto fresh = formContext(repo_, ctx_.formId(), ctx_.now())) ctx_ = std::move(*fresh);
    // Read only after the context has been renewed, otherwise the rows would show the reports from
    // before the fetch. If the form can no longer be read, the old context stays in use.
    const std::optional<Meteo> meteo = MeteoReportForm::meteoOf(ctx_);
    const std::optional<Base> base = ctx_.base();

    // The pointers refer to locals of build(), so fetchHeader() may use them only during the call
    // and must not capture them in a connection.
    layout_->addWidget(fetchHeader(meteo ? &*meteo : nullptr, base ? &*base : nullptr));
    if (base)
        if (const std::optional<GeoPoint> at = BasePlaces::of(*base)) {
            auto* windy = new QPushButton(materialIcon(QStringLiteral("air")), QStringLiteral("Windy at ") + base->name(), this);
            windy->setObjectName(QStringLiteral("meteo-windy"));
            // Copied because the lambda outlives the optional it comes from.
            const GeoPoint point = *at;
            connect(windy, &QPushButton::clicked, this, [this, point] { WindyViews::show(this, repo_, point, 8); });
            layout_->addWidget(windy);
            layout_->addWidget(new WindyPickers(Windy::of(repo_), this));
        }
    // Before the first fetch the view ends here, with the header and, where the base has a known
    // position, the Windy controls.
    if (!meteo) return;

    for (const QString& error : meteo->errors())
        layout_->addWidget(meteoViewLabel(error, this, QStringLiteral("meteo-error"), QStringLiteral("color:%1;font-size:12.5pt;").arg(cssColour(ScreenColours::now().orange))));
    for (const QString& station : meteo->stations()) {
        layout_->addWidget(meteoViewLabel(station, this, QStringLiteral("meteo-station"), QStringLiteral("font-weight:bold;")));
        const QString metar = meteoViewText(meteo->metars(), station.toStdString());
        const QString taf = meteoViewText(meteo->tafs(), station.toStdString());
        // A station with no report keeps its line and says so, which tells a missing report apart
        // from a station that was not asked for.
        layout_->addWidget(meteoViewMono(metar.isEmpty() ? QStringLiteral("METAR not available") : metar, this, QStringLiteral("meteo-metar/") + station));
        layout_->addWidget(meteoViewMono(taf.isEmpty() ? QStringLiteral("TAF not available") : taf, this, QStringLiteral("meteo-taf/") + station));
    }
    addNotams(*meteo);
    addPdfExtras(*meteo);
}

// When the reports were fetched and for which stations, with "Fetch now" or the busy mark.
QWidget* MeteoView::fetchHeader(const Meteo* meteo, const Base* base)
{
    auto* header = new QWidget(this);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    QString headText;
    if (!meteo) {
        // With no record yet, the stations come from the base; afterwards the record's own list is
        // shown, which stays right for those reports if the base's list changes. Without a base
        // the list is empty.
        headText = QStringLiteral("Not fetched yet. Stations: ") + (base ? base->icaos().join(QStringLiteral(", ")) : QString());
    } else {
        const auto at = meteoViewTime(meteo->fetchedAt());
        // A record without a readable time still names its stations.
        headText = QStringLiteral("Fetched ") + (at ? formDate(isoDate(*at)) + u' ' + hhmm(*at) : QStringLiteral("(time unknown)")) +
                   QStringLiteral(" · ") + meteo->stations().join(QStringLiteral(", "));
    }
    hl->addWidget(meteoViewLabel(headText, header, QStringLiteral("meteo-header")), 1);
    // The progress mark replaces the button, so no second fetch can be started from the view while
    // one runs.
    if (busy_) {
        auto* bar = new QProgressBar(header);
        bar->setObjectName(QStringLiteral("meteo-busy"));
        // A range from 0 to 0 makes Qt show a bar that moves without a percentage.
        bar->setRange(0, 0);
        bar->setFixedSize(24, 24);
        bar->setTextVisible(false);
        hl->addWidget(bar);
    } else {
        auto* fetch = new QPushButton(materialIcon(QStringLiteral("refresh")), QStringLiteral("Fetch now"), header);
        fetch->setObjectName(QStringLiteral("meteo-fetch"));
        connect(fetch, &QPushButton::clicked, this, [this] { refresh(); });
        hl->addWidget(fetch);
    }
    return header;
}

// The NOTAMs, folded under their count.
void MeteoView::addNotams(const Meteo& meteo)
{
    const QList<JsonObject> notams = meteo.notams();
    auto* toggle = new QToolButton(this);
    toggle->setObjectName(QStringLiteral("meteo-notams"));
    toggle->setText(QStringLiteral("NOTAM (%1)").arg(notams.size()));
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout_->addWidget(toggle);
    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("meteo-notam-list"));
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(12, 0, 0, 0);
    for (const JsonObject& n : notams) {
        ll->addWidget(meteoViewLabel(meteoViewText(n, "location") + u' ' + meteoViewText(n, "number"), list, QStringLiteral("meteo-notam-title"),
                                     QStringLiteral("font-weight:600;")));
        ll->addWidget(meteoViewMono(meteoViewText(n, "text"), list, QStringLiteral("meteo-notam-text")));
    }
    // Hidden to match the unchecked toggle, which then drives the visibility. Both are new in each
    // build, so a fetch folds an opened list again.
    list->setVisible(false);
    connect(toggle, &QToolButton::toggled, list, &QWidget::setVisible);
    layout_->addWidget(list);
}

// What the PDF carries besides the reports: charts, the radar image and the low-level charts.
void MeteoView::addPdfExtras(const Meteo& meteo)
{
    if (const qsizetype charts = meteo.charts().size(); charts > 0)
        layout_->addWidget(meteoViewLabel(QStringLiteral("%1 SIGWX chart(s) included in the PDF").arg(charts), this, QStringLiteral("meteo-charts")));
    if (const QString blob = meteoViewText(meteo.radar(), "blob"); !blob.isEmpty()) {
        const QDateTime at = meteoViewTime(meteoViewText(meteo.radar(), "time")).value_or(toLocal(ctx_.now()));
        layout_->addWidget(meteoViewLabel(QStringLiteral("Radar-DPC image of ") + hhmm(at) + QStringLiteral(" local around the base, included in the PDF"),
                                          this, QStringLiteral("meteo-radar")));
    }
    // An empty fetch time means these charts were never asked for, and nothing is said. A fetch
    // time with an empty list means that none was valid, which is worth telling.
    if (!meteo.swllFetchedAt().isEmpty()) {
        const QList<JsonObject> swll = meteo.swll();
        QString text;
        if (swll.isEmpty()) {
            text = QStringLiteral("SWLL (Aeronautica Militare): no chart valid for this duty.");
        } else {
            QStringList times;
            for (const JsonObject& chart : swll)
                if (const auto at = meteoViewTime(meteoViewText(chart, "validAt"))) times << hhmm(*at);
            text = QStringLiteral("SWLL (Aeronautica Militare), valid ") + times.join(QStringLiteral(", ")) + QStringLiteral(" local, included in the PDF");
        }
        layout_->addWidget(meteoViewLabel(text, this, QStringLiteral("meteo-swll")));
    }
}

void MeteoView::refresh()
{
    // The server call needs the duty's id, and busy_ stops a second run while the first is
    // waiting. Without a client the method returns before busy_ is set, so the button stays
    // usable.
    if (!ctx_.duty() || busy_) return;
    AppServices* app = AppScope::of(this);
    std::shared_ptr<ApiClient> client = app ? app->session().client() : nullptr;
    if (!client) return;
    busy_ = true;
    build();
    // The coroutine takes everything as parameters, which are copied into its frame. Captures
    // would belong to the temporary lambda, which is gone once refresh() returns at the first
    // wait.
    [](QPointer<MeteoView> self, std::shared_ptr<ApiClient> client, AppServices* app, QString dutyId) -> QCoro::Task<> {
        // The sync runs only after the server has finished the fetch, and an exception from the
        // fetch skips it. The references captured here stay valid because this lambda and the
        // parameters live in the frame that awaits it.
        const auto steps = [&]() -> QCoro::Task<> {
            co_await FormsApi::refreshMeteo(client, dutyId);
            co_await app->sync().syncNow();
        };
        const CallResult<void> refreshed = co_await tryCall(steps);
        // The view may have been closed during the wait; the QPointer is then null and no member
        // may be touched.
        if (!self) co_return;
        if (!refreshed) showMessage(self, refreshed.refusalOr(QStringLiteral("Needs a connection to the server.")), {.error = true});
        self->busy_ = false;
        self->build();
    }(QPointer<MeteoView>(this), client, app, ctx_.duty()->id());
}
