/*
 * Asks a forecast service for sea-level pressure on a fixed grid and works out the highs and lows
 * from the answer. refresh() decides whether a load is due and lets callers share one that is
 * running; load() sends the request, then passes the body through parse() and find(). Grid order
 * ties the steps together: request() lists the nodes row by row from the south-west, and find()
 * reads the values back by position. The centres and their load time change together, and only
 * after an answer with status 200 that could be parsed.
 */
#include "ui/map/pressure_centres.h"

#include "services/repo.h"
#include "services/signal_await.h"
#include "services/store_state.h"
#include "ui/widgets/server_call.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {

QCoro::Task<PressureCentres::Reply> pressureDefaultGet(QUrl url, int timeoutMillis)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMillis);
    QNetworkReply* reply = network.get(request);
    // A reply that has already finished will not signal again, so waiting for it would never end.
    if (!reply->isFinished()) co_await nextSignal(reply, &QNetworkReply::finished);
    reply->deleteLater();
    // An answer such as 404 also sets an error, but it has a status and is returned as a Reply.
    // Only a failure without any HTTP status throws.
    if (reply->error() != QNetworkReply::NoError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0)
        throw std::runtime_error(reply->errorString().toStdString());
    PressureCentres::Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    co_return out;
}

} // namespace

PressureCentres& PressureCentres::of(const Repo& store) { return StoreState::of<PressureCentres>(store); }

void PressureCentres::reset()
{
    centres_.clear();
    loadedAt_.reset();
    loads_ = 0;
}

QList<double> PressureCentres::gridLatitudes()
{
    QList<double> out;
    for (int i = 0; i < rows; ++i) out.append(28 + 3 * i);
    return out;
}

QList<double> PressureCentres::gridLongitudes()
{
    QList<double> out;
    for (int j = 0; j < columns; ++j) out.append(-30 + 3 * j);
    return out;
}

QUrl PressureCentres::request() const
{
    QStringList lats, lons;
    // Latitude is the outer loop, so node (i, j) is entry 27 * i + j, the index find() uses. Both
    // lists need an entry for each node, 405 in all, because the service pairs them by position.
    for (double lat : gridLatitudes())
        for (double lon : gridLongitudes()) {
            lats << QString::number(lat, 'f', 1);
            lons << QString::number(lon, 'f', 1);
        }
    QUrl url = base_;
    url.setPath(QStringLiteral("/v1/forecast"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), lats.join(QLatin1Char(',')));
    query.addQueryItem(QStringLiteral("longitude"), lons.join(QLatin1Char(',')));
    query.addQueryItem(QStringLiteral("current"), QStringLiteral("pressure_msl"));
    url.setQuery(query);
    return url;
}

QList<std::optional<double>> PressureCentres::parse(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) throw std::runtime_error("Pressure: the reply is no JSON");
    QJsonArray list;
    if (doc.isArray()) list = doc.array();
    else list.append(doc.object());
    QList<std::optional<double>> out;
    for (const QJsonValue& v : list) {
        const QJsonValue p = v.toObject().value(QStringLiteral("current")).toObject().value(QStringLiteral("pressure_msl"));
        // A missing or null pressure still takes its place in the list; skipping it would shift
        // the later values to wrong nodes.
        out.append(p.isDouble() ? std::optional(p.toDouble()) : std::nullopt);
    }
    return out;
}

QList<PressureCentre> PressureCentres::find(const QList<std::optional<double>>& values)
{
    if (values.size() != rows * columns) return {};
    auto at = [&](int i, int j) { return values[27 * i + j]; };
    QList<PressureCentre> found;
    // Edge nodes are left out because they lack some of the eight neighbours, so centres lie
    // between 31 and 67 north.
    for (int i = 1; i < rows - 1; ++i)
        for (int j = 1; j < columns - 1; ++j) {
            const std::optional<double> v = at(i, j);
            if (!v) continue;
            bool high = true, low = true;
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    if (di == 0 && dj == 0) continue;
                    const std::optional<double> n = at(i + di, j + dj);
                    // One unknown neighbour rules the node out, since it might be the higher or
                    // lower one.
                    if (!n) high = low = false;
                    else {
                        // Strict comparison: two equal neighbouring peaks give no centre at either
                        // node.
                        high = high && *v > *n;
                        low = low && *v < *n;
                    }
                }
            const GeoPoint point{28.0 + 3 * i, -30.0 + 3 * j};
            // A peak must also be above 1016 and a trough below it; a peak of 1014 is dropped.
            if (high && *v > threshold) found.append({true, point, *v});
            else if (low && *v < threshold) found.append({false, point, *v});
        }
    // The most marked centres come first so that the thinning below keeps them: 1040 is 27 away
    // from 1013 and goes ahead of 990, which is 23 away. Ties stay in grid order.
    std::stable_sort(found.begin(), found.end(), [](const PressureCentre& a, const PressureCentre& b) {
        return std::abs(a.pressure - 1013) > std::abs(b.pressure - 1013);
    });
    QList<PressureCentre> kept;
    for (const PressureCentre& c : found) {
        const bool near = std::any_of(kept.begin(), kept.end(), [&](const PressureCentre& k) {
            if (k.high != c.high) return false;
            // Longitude is scaled to degrees of latitude, as meridians draw together northwards.
            // Two highs 15 degrees apart in longitude are about 7.3 apart at 61 north, so the
            // weaker goes, but about 12.9 apart at 31 north, so both stay. A high never displaces
            // a low.
            const double meanLat = (k.point.lat + c.point.lat) / 2 * M_PI / 180;
            const double dx = (k.point.lon - c.point.lon) * std::cos(meanLat);
            const double dy = k.point.lat - c.point.lat;
            return std::sqrt(dx * dx + dy * dy) < 9;
        });
        if (!near) kept.append(c);
    }
    return kept;
}

QString PressureCentres::ago(const QDateTime& time, const QDateTime& now)
{
    // Whole minutes, rounded down: 59 gives "59 min ago" and 119 gives "1 h ago". A time after now
    // counts as "just now".
    const qint64 minutes = time.msecsTo(now) / 60000;
    if (minutes < 1) return QStringLiteral("just now");
    if (minutes > 59) return QString::number(minutes / 60) + QStringLiteral(" h ago");
    return QString::number(minutes) + QStringLiteral(" min ago");
}

QCoro::Task<> PressureCentres::refresh(QDateTime now)
{
    if (loadedAt_ && loadedAt_->msecsTo(now) < reuseMillis) co_return;
    // A joined caller returns when that load ends, even if it failed, and does not start another.
    if (loading_) {
        while (loading_) co_await nextSignal(this, &PressureCentres::changed);
        co_return;
    }
    loading_ = true;
    // The centres go with their store, which may close while the request runs.
    QPointer<PressureCentres> self(this);
    co_await load(now);
    if (!self) co_return;
    // Cleared before the signal, because the waiting callers test it again when changed wakes
    // them.
    loading_ = false;
    Q_EMIT changed();
}

QCoro::Task<> PressureCentres::load(QDateTime now)
{
    // Counts attempts, so failed loads are included.
    ++loads_;
    // A copy, so that setClient() during the request does not replace the function in use.
    const Client client = client_ ? client_ : Client(pressureDefaultGet);
    QPointer<PressureCentres> self(this);
    // The centres; none for an answer other than 200.
    const auto steps = [&]() -> QCoro::Task<std::optional<QList<PressureCentre>>> {
        const Reply reply = co_await client(request(), 20'000);
        if (reply.status != 200) co_return std::nullopt;
        // Both functions are static, so nothing after the wait needs this object to be alive
        // still.
        co_return find(parse(reply.body));
    };
    const CallResult<std::optional<QList<PressureCentre>>> found = co_await tryCall(steps);
    // Any failure leaves the last centres and load time; the next layer tries again.
    if (!self || !found || !*found) co_return;
    centres_ = **found;
    // The time the caller passed in, not the moment the answer arrived; the 30 minutes run from
    // it.
    loadedAt_ = now;
}
