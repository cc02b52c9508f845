#pragma once

// The live panel that asks for the weather brief of a route being planned and shows its badge.

#include "model/geo_point.h"
#include "model/wx_brief.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QVBoxLayout;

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
