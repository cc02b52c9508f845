/*
 * Fetches the weather brief of a route from the server and shows its verdict as a small clickable
 * badge. fetchWxBrief posts the body built by wxBriefRequest and parses the answer; WxVerdictBadge
 * keeps a copy of a brief and passes it to showWxReport on a click. Colours and icons come from
 * WxVerdictStyle::of, which the report uses too.
 */
#include "ui/flight/wx_brief_view.h"

#include "flight/flight_log.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/session.h"
#include "ui/flight/wx_report.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

} // namespace

QLabel* WxBriefParts::verdictIcon(WxVerdict verdict, int size)
{
    const WxVerdictStyle style = WxVerdictStyle::of(verdict);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(style.icon, size, style.colour));
    icon->setFixedSize(size, size);
    return icon;
}

WxVerdictStyle WxVerdictStyle::of(WxVerdict verdict)
{
    switch (verdict) {
    case WxVerdict::go: return {ScreenColours::now().green, QStringLiteral("check_circle_outline")};
    case WxVerdict::marginal: return {ScreenColours::now().amber, QStringLiteral("warning")};
    case WxVerdict::noGo: return {ScreenColours::now().noGo, QStringLiteral("block")};
    // Unknown leaves the switch for the shared return below, which also covers a value outside the
    // enum.
    case WxVerdict::unknown: break;
    }
    return {ScreenColours::now().hint, QStringLiteral("help_outline")};
}

// Times go out in UTC, so 14:00 at UTC+2 is sent as 12:00. Without an end the "until" key is
// absent, not null.
JsonObject wxBriefRequest(const QList<GeoPoint>& points, const QDateTime& start, const std::optional<QDateTime>& end)
{
    JsonArray list;
    for (const GeoPoint& p : points) list.push_back(JsonObject{{"lat", p.lat}, {"lon", p.lon}});
    JsonObject body{{"points", std::move(list)}, {"at", FlightTime::isoUtcJson(start.toUTC())}};
    if (end) body["until"] = FlightTime::isoUtcJson(end->toUTC());
    return body;
}

// The route and times are taken by value because the coroutine outlives the calling expression;
// references could dangle once it suspends. The context widget is not used after the co_await.
QCoro::Task<std::optional<WxBrief>> fetchWxBrief(const QWidget* context, QList<GeoPoint> points, QDateTime start,
                                                 std::optional<QDateTime> end)
{
    AppServices* services = AppScope::of(context);
    // Holding the shared pointer keeps the client alive while the request is pending.
    const std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
    if (!client || points.isEmpty()) co_return std::nullopt;
    const JsonObject answer = co_await client->postJson(QStringLiteral("/api/wx/brief"), wxBriefRequest(points, start, end));
    const Json* brief = answer.if_contains("brief");
    // An answer without a brief and one that fails to parse both end as none, just like having no
    // client or no points.
    if (!brief) co_return std::nullopt;
    try {
        co_return WxBrief::fromJson(*brief);
    } catch (const WxFormatError&) {
        co_return std::nullopt;
    }
}

WxVerdictBadge::WxVerdictBadge(const WxBrief& brief, const QString& title, std::function<void()> deny, QWidget* parent)
    : QFrame(parent), brief_(brief), title_(title), deny_(std::move(deny))
{
    setObjectName(QStringLiteral("wx-badge"));
    const WxVerdictStyle style = WxVerdictStyle::of(brief.verdict);
    // The id selector keeps the background and border off the labels inside the badge.
    setStyleSheet(QStringLiteral("#wx-badge { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(cssColour(style.colour, 0.14), cssColour(style.colour, 0.7)));
    setCursor(Qt::PointingHandCursor);
    setToolTip(tipOf(brief));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 8, 2);
    row->setSpacing(4);
    row->addWidget(WxBriefParts::verdictIcon(brief.verdict, 14));
    auto* text = new QLabel(QStringLiteral("WX ") + label(brief.verdict));
    text->setObjectName(QStringLiteral("wx-badge-text"));
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt; font-weight: bold;").arg(style.colour.name()));
    row->addWidget(text);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The first reason wins, then the first note; the plain verdict word is used only when the brief
// has neither.
QString WxVerdictBadge::tipOf(const WxBrief& brief)
{
    if (const QStringList lines = brief.reasonLines(); !lines.isEmpty()) return lines.first();
    if (!brief.notes.isEmpty()) return brief.notes.first();
    return QStringLiteral("Weather ") + label(brief.verdict);
}

void WxVerdictBadge::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must land inside the badge, so dragging off it before letting go cancels the
    // click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return QFrame::mouseReleaseEvent(event);
    event->accept();
    // The task is not awaited. It takes the brief, callback and title by value, so the open report
    // does not depend on the badge's members.
    showWxReport(this, brief_, deny_, title_);
}
