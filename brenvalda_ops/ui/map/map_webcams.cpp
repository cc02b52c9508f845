/*
 * Runs the webcam panel's on/off state and the requests that fill it. Switching on requests at
 * once, while camera moves restart a single-shot timer whose end calls refresh(). The result is
 * stored in the fields that buildPanel() reads, and changed() is emitted whenever the panel should
 * be built again.
 */
#include "ui/map/map_webcams.h"

#include "ui/map/webcams.h"

#include <QRect>
#include <QTimer>

#include <algorithm>

MapWebcams::MapWebcams(Inputs inputs, QObject* parent) : QObject(parent), inputs_(std::move(inputs)), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setInterval(restMillis);
    connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
}

QList<std::pair<QString, QString>> MapWebcams::query(const GeoPoint& centre, const GeoPoint& northEast)
{
    // Three decimals round the centre to about a hundred metres of latitude: 59.91273 is sent as
    // "59.913".
    return {{QStringLiteral("lat"), QString::number(centre.lat, 'f', 3)},
            {QStringLiteral("lon"), QString::number(centre.lon, 'f', 3)},
            {QStringLiteral("km"), QString::number(webcamRadiusKm(centre, northEast))}};
}

QWidget* MapWebcams::buildPanel(bool wide, QWidget* parent)
{
    panel_ = nullptr;
    if (!on_) return nullptr;
    panel_ = new WebcamPanel(webcams_, needsKey(), error_, loading_, !wide, {}, parent);
    return panel_;
}

void MapWebcams::placePanel(const QRect& area, bool wide, int top)
{
    if (!panel_) return;
    const int W = area.width(), H = area.height();
    if (wide) {
        // Below top the column keeps 34 pixels free at the foot and is at most 520 high: with H
        // 400 and top 100 it gets 266, with H 800 it gets 520.
        panel_->setGeometry(W - 12 - 240, top, 240, std::max(0, std::min(H - 34 - top, 520)));
    } else {
        const int height = panel_->sizeHint().height();
        panel_->setGeometry(70, H - 84 - height, std::max(0, W - 70 - 12), height);
    }
}

void MapWebcams::toggle()
{
    on_ = !on_;
    if (!on_) timer_->stop();
    Q_EMIT changed();
    if (on_) refresh();
}

void MapWebcams::cameraMoved()
{
    // Starting a running QTimer restarts it, so a long pan leads to one request after its last
    // move.
    if (on_) timer_->start();
}

QCoro::Task<> MapWebcams::refresh()
{
    // shown and feed may be left unset, but view must be set, since calling an empty std::function
    // throws.
    if (!on_ || (inputs_.shown && !inputs_.shown())) co_return;
    const Feed feed = inputs_.feed ? inputs_.feed() : Feed();
    if (!feed) co_return;
    const auto [centre, corner] = inputs_.view();
    QPointer<MapWebcams> self(this);
    loading_ = true;
    Q_EMIT changed();
    try {
        const JsonObject reply = co_await feed(query(centre, corner));
        // The object may be destroyed during this wait, so self is tested before any member is
        // touched, here and in the handler.
        if (!self) co_return;
        if (on_) {
            webcams_ = Webcam::listOf(reply);
            const Json* setup = reply.if_contains("setup");
            setup_ = setup && setup->is_bool() && setup->as_bool();
            answered_ = true;
            const Json* error = reply.if_contains("error");
            error_ = error ? jsonText(*error) : std::nullopt;
        }
    } catch (const std::exception& e) {
        if (!self) co_return;
        // Only the error is replaced; the list from the last good answer stays.
        if (on_) error_ = webcamsErrorText(QString::fromUtf8(e.what()));
    }
    loading_ = false;
    Q_EMIT changed();
}

