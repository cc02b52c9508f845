/*
 * Shows a duty's weather record in a collapsible section and lets the crew ask the server for a
 * new one. The card keeps the duty's id and a busy flag; build() reads the duty, its activity and
 * its weather from the store each time. refresh() sets the flag and starts a coroutine that sends
 * the request and then synchronises. The answer is not put on screen directly: it arrives as a
 * changed record, which makes the RepoBuilder build again.
 */
#include "ui/today/meteo_card.h"

#include "model/activity.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/forms_api.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/field_column.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

#include <exception>

namespace {

const QString meteoCardOffline = QStringLiteral("The weather can only be fetched with a connection to the server.");

// Asked by make() before a card exists and again by build(), since the duty or its activity can
// change or vanish later. A missing duty or activity counts as no weather form.
bool meteoCardShown(const RecordLookup& lookup, const std::optional<Duty>& duty)
{
    if (!duty) return false;
    const std::optional<Activity> activity = Lookups::activity(lookup, duty->activityId());
    return activity && activity->requiresForm(QStringLiteral("meteo"));
}

// A station's report is its raw text, or a map holding it under "raw" or "rawOb".
QString meteoCardMetar(const JsonObject& metars, const QString& station)
{
    // A value that is neither text nor a map with one of the two keys ends as an empty string,
    // which metarLines() turns into ": no METAR".
    const Json& report = JsonMembers::member(metars, station.toStdString());
    if (const auto* text = report.if_string()) return toQString(*text);
    if (const auto* map = report.if_object())
        for (const char* key : {"raw", "rawOb"})
            if (std::optional<QString> text = JsonMembers::string(*map, key)) return *text;
    return {};
}

QCoro::Task<> meteoCardRefresh(QPointer<MeteoCard> card, QPointer<QWidget> window, std::shared_ptr<ApiClient> client,
                               QPointer<AppServices> app, QString dutyId, std::function<void()> done)
{
    // Capturing by reference is sound only because this coroutine awaits the call: its frame,
    // which holds the arguments, stays alive until the steps have ended.
    const auto steps = [&]() -> QCoro::Task<> {
        // If this throws, the synchronisation below is skipped, as there is no new record to
        // bring.
        co_await FormsApi::refreshMeteo(client, dutyId);
        // The server wrote the weather record; synchronisation brings it.
        if (app) co_await app->sync().syncNow();
    };
    const CallResult<void> refreshed = co_await tryCall(steps);
    // The tab may have rebuilt the card meanwhile; the message still belongs to its window.
    QWidget* page = card ? static_cast<QWidget*>(card.data()) : window.data();
    if (!refreshed && page) showMessage(page, refreshed.refusalOr(meteoCardOffline), {.error = true});
    // Called after failure as well as success, else the card would stay busy. The callback uses
    // the card unchecked, so it must not run once the card is gone.
    if (card) done();
}

} // namespace

namespace MeteoCardText {

// With two stations, two NOTAMs and one error the line reads like "Fetched 06:40 · LIRF, LIRN · 2
// NOTAM · 1 warning(s)". A fetch time that cannot be parsed shows as "(time unknown)" and the rest
// stays.
QString summary(const std::optional<Meteo>& meteo)
{
    if (!meteo) return QStringLiteral("Not fetched yet - it is fetched automatically when the duty starts (needs connection).");
    const std::optional<QDateTime> at = tryParseLocalTime(meteo->fetchedAt());
    QString text = QStringLiteral("Fetched ") + (at ? hhmm(*at) : QStringLiteral("(time unknown)")) + QStringLiteral(" · ") +
                   meteo->stations().join(QStringLiteral(", ")) + QStringLiteral(" · ") +
                   QString::number(meteo->notams().size()) + QStringLiteral(" NOTAM");
    if (const QStringList errors = meteo->errors(); !errors.isEmpty())
        text += QStringLiteral(" · ") + QString::number(errors.size()) + QStringLiteral(" warning(s)");
    return text;
}

QString warning(const std::optional<Meteo>& meteo)
{
    if (!meteo) return QStringLiteral("Not fetched yet");
    if (const QStringList errors = meteo->errors(); !errors.isEmpty())
        return QString::number(errors.size()) + QStringLiteral(" warning(s) while fetching");
    return {};
}

QStringList metarLines(const Meteo& meteo)
{
    QStringList lines;
    // mid() stops at the end of a shorter list. With five stations three lines are made, while
    // summary() still names all five.
    for (const QString& station : meteo.stations().mid(0, MeteoCard::shownStations)) {
        const QString metar = meteoCardMetar(meteo.metars(), station);
        lines << (metar.isEmpty() ? station + QStringLiteral(": no METAR") : metar);
    }
    return lines;
}

} // namespace MeteoCardText

// The result can be null, so callers must test it before adding it to a layout.
MeteoCard* MeteoCard::make(Repo& repo, const Duty& duty, QWidget* parent)
{
    if (!meteoCardShown(repo, duty)) return nullptr;
    return new MeteoCard(repo, duty.id(), parent);
}

MeteoCard::MeteoCard(Repo& repo, QString dutyId, QWidget* parent) : QWidget(parent), repo_(repo), dutyId_(std::move(dutyId))
{
    setObjectName(QStringLiteral("meteo-card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo_, [this] { return build(); }, this);
    // These are the three record types build() reads. Leaving one out would keep the card on old
    // data after that type changed; the busy flag is no record, so refresh() schedules its own
    // rebuilds.
    builder_->setWatchedTypes({Duty::recordType, Meteo::recordType, Activity::recordType});
    layout->addWidget(builder_);
}

QWidget* MeteoCard::build()
{
    const std::optional<Duty> duty = Lookups::duty(repo_, dutyId_);
    // An empty widget takes the section's place when the duty has gone or no longer needs weather.
    // Past this line the duty is known to exist, so it can be dereferenced.
    if (!meteoCardShown(repo_, duty)) return new QWidget;
    const std::optional<Meteo> meteo = Lookups::meteo(repo_, duty->meteoId());

    QWidget* trailing = nullptr;
    // The progress bar replaces the button while a request runs; a range of 0 to 0 makes Qt show
    // it as busy without a percentage.
    if (busy_) {
        auto* circle = new QProgressBar;
        circle->setObjectName(QStringLiteral("meteo-busy"));
        circle->setRange(0, 0);
        circle->setTextVisible(false);
        circle->setFixedSize(20, 20);
        trailing = circle;
    } else {
        auto* fetch = iconButton(QStringLiteral("meteo-refresh"), QStringLiteral("refresh"), QStringLiteral("Fetch new weather and NOTAM"),
                                 nullptr, {.autoRaise = true});
        connect(fetch, &QToolButton::clicked, this, [this] { refresh(); });
        trailing = fetch;
    }
    auto* section = new CollapsibleSection(QStringLiteral("mission.meteo"), QStringLiteral("Meteo e AIS"),
                                           {.icon = QStringLiteral("cloud"),
                                            .summary = MeteoCardText::summary(meteo),
                                            .trailing = trailing,
                                            .warning = MeteoCardText::warning(meteo),
                                            .initiallyOpen = false,
                                            .fixedClosed = !meteo});
    // Without a record the section is fixed closed and has no lines to hold; its summary and
    // warning say why.
    if (!meteo) return section;
    for (const QString& line : MeteoCardText::metarLines(*meteo)) {
        auto* label = new QLabel(line);
        label->setObjectName(QStringLiteral("meteo-metar"));
        label->setFont(monospaceFont(label->font()));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        section->addWidget(label);
    }
    return section;
}

void MeteoCard::refresh()
{
    // The button stays on screen until the scheduled rebuild runs, so a quick second press can
    // still get here.
    if (busy_) return;
    AppServices* app = AppScope::of(this);
    std::shared_ptr<ApiClient> client = app ? app->session().client() : nullptr;
    // Without a server there is nobody to fetch the weather.
    if (!client) return;
    // Set before the coroutine starts, because a QCoro task runs at once up to its first
    // suspension. Set afterwards, it could overwrite the callback's false and leave the card busy.
    busy_ = true;
    // Later: the button that was pressed goes with the rebuild.
    builder_->scheduleRebuild();
    QPointer<MeteoCard> self(this);
    // The window is looked up now, while the card is still in it, so that a failure can be
    // reported there even if the card is replaced during the request.
    meteoCardRefresh(self, QPointer<QWidget>(window()), std::move(client), QPointer<AppServices>(app), dutyId_, [self] {
        self->busy_ = false;
        self->builder_->scheduleRebuild();
    });
}
