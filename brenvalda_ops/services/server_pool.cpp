/*
 * Keeps an index into a list of normalised addresses and signals when the address behind it, or
 * the last known reachability, really changes.
 */
#include "services/server_pool.h"

#include "services/api_client.h"

ServerPool::ServerPool(const QStringList& urls, QObject* parent) : QObject(parent)
{
    setUrls(urls);
}

void ServerPool::setUrls(const QStringList& urls)
{
    const QString inUse = current();
    QStringList normalised;
    for (const QString& url : urls) {
        const QString normal = ApiClient::normalize(url);
        if (!normal.isEmpty() && !normalised.contains(normal)) normalised << normal;
    }
    urls_ = normalised;
    // The index is found again by address because positions shift: with B in use, going from A, B
    // to B, C moves it from 1 to 0 and emits nothing.
    const auto index = static_cast<int>(urls_.indexOf(inUse));
    current_ = index >= 0 ? index : 0;
    if (current() != inUse) Q_EMIT currentChanged(current());
}

QString ServerPool::current() const
{
    return urls_.isEmpty() ? QString() : urls_.at(current_);
}

QStringList ServerPool::attemptOrder() const
{
    QStringList order;
    // With three addresses and index 2 the order is 2, 0, 1; an empty pool never enters the loop,
    // so nothing is divided by zero.
    for (int i = 0; i < size(); ++i) order << urls_.at((current_ + i) % size());
    return order;
}

void ServerPool::answeredBy(const QString& url)
{
    const auto index = static_cast<int>(urls_.indexOf(url));
    if (index >= 0 && index != current_) {
        current_ = index;
        Q_EMIT currentChanged(url);
    }
    setReachable(true);
}

void ServerPool::allFailed()
{
    setReachable(false);
}

void ServerPool::setReachable(bool reachable)
{
    if (reachable_ == reachable) return;
    reachable_ = reachable;
    Q_EMIT reachableChanged();
}
