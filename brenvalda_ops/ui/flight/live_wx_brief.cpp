/*
 * Keeps one weather badge in step with a route that is still being edited. The constructor and
 * setInputs store the inputs and restart a single-shot timer, so a burst of edits ends in one load
 * instead of one for each change. load works out the time window, awaits the fetch and keeps the
 * answer only if no later load has begun. showState then rebuilds the panel from the brief and the
 * loading flag, and it runs after each change to either.
 */
#include "ui/flight/live_wx_brief.h"

#include "ui/flight/wx_brief_view.h"
#include "util/dates.h"

#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

QString wxViewShortest(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

} // namespace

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

// Two input sets with the same key count as unchanged. The planned time is written in UTC, so one
// instant given in two zones yields one key. A single point at 41.5, 12.25 with no planned time
// and anyTime off gives "41.5,12.25|null|false".
QString LiveWxBrief::keyOf(const QList<GeoPoint>& points, const std::optional<QDateTime>& planned, bool anyTime)
{
    QStringList parts;
    for (const GeoPoint& p : points) parts << wxViewShortest(p.lat) + u',' + wxViewShortest(p.lon);
    return parts.join(u';') + u'|' + (planned ? planned->toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("null")) + u'|' +
           (anyTime ? QStringLiteral("true") : QStringLiteral("false"));
}

// With anyTime, a flight planned for 14:00 local and asked about at 15:00 gives 15:00 until the
// midnight that ends the planned day. The midnight is built in local time and then turned into
// UTC, because a UTC midnight would cut the day at the wrong hour.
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
    // The widget can be destroyed while the fetch is awaited, so the guard is tested before any
    // member is touched again. The request number drops an answer that a later load has overtaken.
    QPointer<LiveWxBrief> self(this);
    const int mine = ++request_;
    loading_ = true;
    showState();
    const auto [start, end] = windowOf(planned_, anyTime_, now_());
    // A local copy keeps the callable alive through the await even if the widget and its fetch_
    // are gone.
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
    // A failed fetch leaves the earlier brief on show, whereas a successful answer without a brief
    // clears it.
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
    // The brief comes before the loading flag, so a reload keeps the old badge up and the spinner
    // appears only when there is nothing to show yet.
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
