#pragma once

// The server's weather brief of a route: how it is asked for, and the verdict badge for list
// rows that opens its report.

#include "model/geo_point.h"
#include "model/wx_brief.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QFrame>

#include <functional>
#include <optional>

class QLabel;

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

namespace WxBriefParts {
// The verdict's mark in its colour, size × size.
QLabel* verdictIcon(WxVerdict verdict, int size);
} // namespace WxBriefParts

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
