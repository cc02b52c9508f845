#pragma once

// The server's weather brief of a route in two sizes: a verdict badge for list rows and the
// report dialog it opens; and the live panel that asks for the brief of a route being planned.

#include "model/geo_point.h"
#include "model/wx_brief.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QVBoxLayout;

// The colour and icon of a verdict, the same in every look.
struct WxVerdictStyle {
    QColor colour;
    QString icon; // a Material icon name

    static WxVerdictStyle of(WxVerdict verdict);
};

// The server's brief of the route from start (until end when given); none without a server
// or without points. Request errors reach the caller.
QCoro::Task<std::optional<WxBrief>> fetchWxBrief(const QWidget* context, QList<GeoPoint> points, QDateTime start,
                                                 std::optional<QDateTime> end = std::nullopt);

// The body of JSON fetchWxBrief posts.
JsonObject wxBriefRequest(const QList<GeoPoint>& points, const QDateTime& start, const std::optional<QDateTime>& end);

class WxReport : public QWidget {
    Q_OBJECT
public:
    WxReport(const WxBrief& brief, const QString& title, QWidget* parent = nullptr);
};

class WxReportDialog;

// Opens the report dialog; completes when it closes. deny runs after the dialog closed when
// the crew pressed "Deny for weather".
QCoro::Task<> showWxReport(QWidget* context, WxBrief brief, std::function<void()> deny, QString title);

class WxVerdictBadge : public QFrame {
    Q_OBJECT
public:
    WxVerdictBadge(const WxBrief& brief, const QString& title, std::function<void()> deny = {}, QWidget* parent = nullptr);

    // The text of the badge's tooltip.
    static QString tipOf(const WxBrief& brief);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WxBrief brief_;
    QString title_;
    std::function<void()> deny_;
};

// Asks for the brief of a route 700 ms after its inputs last changed; shows the badge.
class LiveWxBrief : public QWidget {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<std::optional<WxBrief>>(QList<GeoPoint>, QDateTime, std::optional<QDateTime>)>;
    static constexpr int waitMillis = 700;

    // fetch: how the brief is asked for; by default the server of the window's session.
    LiveWxBrief(QList<GeoPoint> points, std::optional<QDateTime> planned, bool anyTime, QWidget* parent = nullptr,
                Fetch fetch = {}, std::function<QDateTime()> now = {});

    // New inputs; the same inputs as before change nothing.
    void setInputs(QList<GeoPoint> points, std::optional<QDateTime> planned, bool anyTime);

    static QString keyOf(const QList<GeoPoint>& points, const std::optional<QDateTime>& planned, bool anyTime);
    // The start and end asked for: the planned time (now without one); with anyTime and a
    // planned time, until the next local midnight and never starting in the past.
    static std::pair<QDateTime, std::optional<QDateTime>> windowOf(const std::optional<QDateTime>& planned, bool anyTime,
                                                                  const QDateTime& now);

    const std::optional<WxBrief>& brief() const { return brief_; }
    bool loading() const { return loading_; }

private:
    void schedule();
    QCoro::Task<> load();
    void showState();

    QList<GeoPoint> points_;
    std::optional<QDateTime> planned_;
    bool anyTime_ = false;
    QString key_;
    Fetch fetch_;
    std::function<QDateTime()> now_;
    std::optional<WxBrief> brief_;
    bool loading_ = false;
    int request_ = 0;
    QTimer wait_;
    QVBoxLayout* column_;
};
