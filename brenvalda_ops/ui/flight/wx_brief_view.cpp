#include "ui/flight/wx_brief_view.h"

#include "flight/flight_log.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/session.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "util/dates.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString wxViewRgba(const QColor& colour, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

QLabel* wxViewIcon(WxVerdict verdict, int size)
{
    const WxVerdictStyle style = WxVerdictStyle::of(verdict);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(style.icon, size, style.colour));
    icon->setFixedSize(size, size);
    return icon;
}

QLabel* wxViewCaption(const QString& text)
{
    auto* caption = new QLabel(text);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt; font-weight: bold; letter-spacing: 1px;").arg(ScreenColours::now().hint.name()));
    return caption;
}

QString wxViewShortest(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

} // namespace

WxVerdictStyle WxVerdictStyle::of(WxVerdict verdict)
{
    switch (verdict) {
    case WxVerdict::go: return {ScreenColours::now().green, QStringLiteral("check_circle_outline")};
    case WxVerdict::marginal: return {ScreenColours::now().amber, QStringLiteral("warning")};
    case WxVerdict::noGo: return {ScreenColours::now().rose, QStringLiteral("block")};
    case WxVerdict::unknown: break;
    }
    return {ScreenColours::now().hint, QStringLiteral("help_outline")};
}

JsonObject wxBriefRequest(const QList<GeoPoint>& points, const QDateTime& start, const std::optional<QDateTime>& end)
{
    JsonArray list;
    for (const GeoPoint& p : points) list.push_back(JsonObject{{"lat", p.lat}, {"lon", p.lon}});
    JsonObject body{{"points", std::move(list)}, {"at", FlightTime::isoUtcJson(start.toUTC())}};
    if (end) body["until"] = FlightTime::isoUtcJson(end->toUTC());
    return body;
}

QCoro::Task<std::optional<WxBrief>> fetchWxBrief(const QWidget* context, QList<GeoPoint> points, QDateTime start,
                                                 std::optional<QDateTime> end)
{
    AppServices* services = AppScope::of(context);
    const std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
    if (!client || points.isEmpty()) co_return std::nullopt;
    const JsonObject answer = co_await client->postJson(QStringLiteral("/api/wx/brief"), wxBriefRequest(points, start, end));
    const Json* brief = answer.if_contains("brief");
    if (!brief) co_return std::nullopt;
    try {
        co_return WxBrief::fromJson(*brief);
    } catch (const WxFormatError&) {
        co_return std::nullopt;
    }
}

// --- Report -----------------------------------------------------------------------------

namespace {

// The verdict's mark and word, and the window it covers.
QHBoxLayout* wxReportHead(const WxBrief& brief)
{
    const WxVerdictStyle style = WxVerdictStyle::of(brief.verdict);
    auto* head = new QHBoxLayout;
    head->addWidget(wxViewIcon(brief.verdict, 30), 0, Qt::AlignTop);
    auto* headTexts = new QVBoxLayout;
    auto* verdict = new QLabel(label(brief.verdict).toUpper());
    verdict->setObjectName(QStringLiteral("wx-verdict"));
    verdict->setStyleSheet(QStringLiteral("color: %1; font-size: 18pt; font-weight: 900;").arg(style.colour.name()));
    headTexts->addWidget(verdict);
    const QDateTime from = toLocal(brief.from);
    QString window = formDate(isoDate(from)) + u' ' + hhmm(from) + QStringLiteral("–") + hhmm(toLocal(brief.to));
    if (brief.night) window += QStringLiteral(" · night");
    if (brief.checkedAt.isValid()) window += QStringLiteral(" · checked ") + hhmm(toLocal(brief.checkedAt));
    auto* windowLabel = new QLabel(window);
    windowLabel->setObjectName(QStringLiteral("wx-window"));
    headTexts->addWidget(windowLabel);
    head->addLayout(headTexts, 1);
    return head;
}

// Why: each finding with its mark; and what was not checked.
void addWxReportFindings(QVBoxLayout* column, const WxBrief& brief)
{
    if (!brief.reasonLines().isEmpty()) {
        column->addWidget(wxViewCaption(QStringLiteral("WHY")));
        for (const WxFinding& finding : brief.findings) {
            auto* row = new QHBoxLayout;
            row->addWidget(wxViewIcon(finding.verdict, 16), 0, Qt::AlignTop);
            auto* text = new QLabel(finding.station + u' ' + finding.source + QStringLiteral(": ") + finding.text);
            text->setObjectName(QStringLiteral("wx-finding"));
            text->setWordWrap(true);
            row->addWidget(text, 1);
            column->addLayout(row);
        }
    }
    if (brief.notes.isEmpty()) return;
    column->addWidget(wxViewCaption(QStringLiteral("NOT CHECKED")));
    for (const QString& note : brief.notes) {
        auto* text = new QLabel(QStringLiteral("• ") + note);
        text->setObjectName(QStringLiteral("wx-note"));
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(ScreenColours::now().amber.name()));
        column->addWidget(text);
    }
}

// One station: its mark, name and distance from the route, and its METAR and TAF as sent.
QHBoxLayout* wxReportStation(const WxStationReport& station)
{
    auto* row = new QHBoxLayout;
    row->addWidget(wxViewIcon(station.verdict, 16), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    const QString name = station.name.isEmpty() ? station.icao : station.icao + u' ' + station.name;
    auto* head = new QLabel(QStringLiteral("<b>%1</b><span style=\"color:%2\">  %3 NM from the route</span>")
                                .arg(name.toHtmlEscaped(), ScreenColours::now().hint.name())
                                .arg(qRound64(station.nm)));
    head->setObjectName(QStringLiteral("wx-station"));
    texts->addWidget(head);
    for (const std::optional<QString>& report : {station.metar, station.taf}) {
        if (!report || report->isEmpty()) continue;
        auto* raw = new QLabel(*report);
        raw->setObjectName(QStringLiteral("wx-raw"));
        raw->setWordWrap(true);
        raw->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        raw->setStyleSheet(QStringLiteral("font-family: monospace;"));
        texts->addWidget(raw);
    }
    row->addLayout(texts, 1);
    return row;
}

} // namespace

WxReport::WxReport(const WxBrief& brief, const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wx-report"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addWidget(wxViewCaption(title.toUpper()));
    column->addLayout(wxReportHead(brief));
    addWxReportFindings(column, brief);
    if (!brief.stations.isEmpty()) {
        column->addWidget(wxViewCaption(QStringLiteral("STATIONS")));
        for (const WxStationReport& station : brief.stations) column->addLayout(wxReportStation(station));
    }
    const QString minima = brief.minimaSource.isEmpty() ? QStringLiteral("company settings") : brief.minimaSource;
    auto* footer = new QLabel(QStringLiteral("METAR/TAF: Aviation Weather Center (NOAA) · Minima: ") + minima +
                              QStringLiteral(" · The rain and wind map layers are not part of the check."));
    footer->setObjectName(QStringLiteral("wx-footer"));
    footer->setWordWrap(true);
    footer->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(ScreenColours::now().hint.name()));
    column->addWidget(footer);
    column->addStretch();
}

QCoro::Task<> showWxReport(QWidget* context, WxBrief brief, std::function<void()> deny, QString title)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("wx-report-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(title);
    dialog->setMaximumSize(620, 720);
    dialog->setStyleSheet(QStringLiteral("QDialog#wx-report-dialog { background: %1; } QDialog#wx-report-dialog QLabel { color: %2; }")
                              .arg(cssColour(ScreenColours::now().panel), cssColour(ScreenColours::now().onPanel)));
    auto* column = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new WxReport(brief, title));
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bool denied = false;
    if (deny && brief.verdict != WxVerdict::go) {
        auto* denyButton = new QPushButton(materialIcon(QStringLiteral("block"), ScreenColours::now().rose),
                                           QStringLiteral("Deny for weather"));
        denyButton->setObjectName(QStringLiteral("wx-deny"));
        denyButton->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().rose)));
        QObject::connect(denyButton, &QPushButton::clicked, dialog, [dialog, &denied] {
            denied = true;
            dialog->accept();
        });
        buttons->addWidget(denyButton);
    }
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("wx-close"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(close);
    column->addLayout(buttons);
    dialog->resize(620, 560);

    ModalResult<bool> closed;
    QObject::connect(dialog, &QDialog::finished, dialog, [closed](int) { closed.complete(true); });
    QObject::connect(dialog, &QObject::destroyed, [closed] { closed.complete(true); });
    dialog->open();
    co_await closed;
    if (denied && deny) deny();
}

// --- Badge ------------------------------------------------------------------------------

WxVerdictBadge::WxVerdictBadge(const WxBrief& brief, const QString& title, std::function<void()> deny, QWidget* parent)
    : QFrame(parent), brief_(brief), title_(title), deny_(std::move(deny))
{
    setObjectName(QStringLiteral("wx-badge"));
    const WxVerdictStyle style = WxVerdictStyle::of(brief.verdict);
    setStyleSheet(QStringLiteral("#wx-badge { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(wxViewRgba(style.colour, 0.14), wxViewRgba(style.colour, 0.7)));
    setCursor(Qt::PointingHandCursor);
    setToolTip(tipOf(brief));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 8, 2);
    row->setSpacing(4);
    row->addWidget(wxViewIcon(brief.verdict, 14));
    auto* text = new QLabel(QStringLiteral("WX ") + label(brief.verdict));
    text->setObjectName(QStringLiteral("wx-badge-text"));
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt; font-weight: bold;").arg(style.colour.name()));
    row->addWidget(text);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString WxVerdictBadge::tipOf(const WxBrief& brief)
{
    if (const QStringList lines = brief.reasonLines(); !lines.isEmpty()) return lines.first();
    if (!brief.notes.isEmpty()) return brief.notes.first();
    return QStringLiteral("Weather ") + label(brief.verdict);
}

void WxVerdictBadge::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return QFrame::mouseReleaseEvent(event);
    event->accept();
    showWxReport(this, brief_, deny_, title_);
}

// --- Live panel -------------------------------------------------------------------------

LiveWxBrief::LiveWxBrief(QList<GeoPoint> points, std::optional<QDateTime> planned, bool anyTime, QWidget* parent, Fetch fetch,
                         std::function<QDateTime()> now)
    : QWidget(parent), fetch_(std::move(fetch)), now_(std::move(now)), column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("live-wx"));
    column_->setContentsMargins(0, 0, 0, 0);
    if (!now_) now_ = [] { return QDateTime::currentDateTimeUtc(); };
    if (!fetch_)
        fetch_ = [this](QList<GeoPoint> p, QDateTime start, std::optional<QDateTime> end) {
            return fetchWxBrief(this, std::move(p), std::move(start), std::move(end));
        };
    wait_.setSingleShot(true);
    wait_.setInterval(waitMillis);
    connect(&wait_, &QTimer::timeout, this, [this] { load(); });
    points_ = std::move(points);
    planned_ = std::move(planned);
    anyTime_ = anyTime;
    key_ = keyOf(points_, planned_, anyTime_);
    schedule();
    showState();
}

void LiveWxBrief::setInputs(QList<GeoPoint> points, std::optional<QDateTime> planned, bool anyTime)
{
    const QString key = keyOf(points, planned, anyTime);
    if (key == key_) return;
    key_ = key;
    points_ = std::move(points);
    planned_ = std::move(planned);
    anyTime_ = anyTime;
    schedule();
    showState();
}

QString LiveWxBrief::keyOf(const QList<GeoPoint>& points, const std::optional<QDateTime>& planned, bool anyTime)
{
    QStringList parts;
    for (const GeoPoint& p : points) parts << wxViewShortest(p.lat) + u',' + wxViewShortest(p.lon);
    return parts.join(u';') + u'|' + (planned ? planned->toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("null")) + u'|' +
           (anyTime ? QStringLiteral("true") : QStringLiteral("false"));
}

std::pair<QDateTime, std::optional<QDateTime>> LiveWxBrief::windowOf(const std::optional<QDateTime>& planned, bool anyTime,
                                                                    const QDateTime& now)
{
    if (!planned) return {now, std::nullopt};
    if (!anyTime) return {*planned, std::nullopt};
    const QDateTime local = toLocal(*planned);
    const QDateTime midnight = QDateTime(local.date().addDays(1), QTime(0, 0), local.timeZone()).toUTC();
    return {*planned < now ? now : *planned, midnight};
}

void LiveWxBrief::schedule()
{
    wait_.stop();
    if (!points_.isEmpty()) {
        wait_.start();
        return;
    }
    brief_.reset();
}

QCoro::Task<> LiveWxBrief::load()
{
    QPointer<LiveWxBrief> self(this);
    const int mine = ++request_;
    loading_ = true;
    showState();
    const auto [start, end] = windowOf(planned_, anyTime_, now_());
    const Fetch fetch = fetch_;
    std::optional<WxBrief> answer;
    bool failed = false;
    try {
        answer = co_await fetch(points_, start, end);
    } catch (const std::exception& e) {
        failed = true;
        qDebug().noquote() << QStringLiteral("Weather brief: ") + QString::fromUtf8(e.what());
    }
    if (!self || mine != request_) co_return;
    if (!failed) brief_ = std::move(answer);
    loading_ = false;
    showState();
}

void LiveWxBrief::showState()
{
    while (QLayoutItem* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (brief_) {
        auto* badge = new WxVerdictBadge(*brief_, QStringLiteral("Weather of this route"));
        badge->setProperty("key", QStringLiteral("live-wx-brief"));
        column_->addWidget(badge);
    } else if (loading_) {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("live-wx-loading"));
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(14, 14);
        column_->addWidget(spinner);
    }
}
