#pragma once

// The addresses of every known server of the installation, without repeats, in pool order,
// and the one in use. Requests that may be repeated move on through it when a server fails;
// after every request it records whether any server answered (the reconnect banners read it).

#include <QObject>
#include <QStringList>

#include <optional>

class ServerPool : public QObject {
    Q_OBJECT

public:
    // Addresses are normalised; empty ones and repeats are dropped.
    explicit ServerPool(const QStringList& urls = {}, QObject* parent = nullptr);

    // Replaces the addresses; the one in use stays when it is still among them.
    void setUrls(const QStringList& urls);
    const QStringList& urls() const { return urls_; }
    int size() const { return static_cast<int>(urls_.size()); }
    // Empty when the pool holds no address.
    QString current() const;
    int currentIndex() const { return current_; }
    // Every address once, the one in use first, then the others in pool order.
    QStringList attemptOrder() const;

    // A server answered: it becomes the one in use.
    void answeredBy(const QString& url);
    // Every known server failed one request.
    void allFailed();
    // Null until the first request decided.
    std::optional<bool> serverReachable() const { return reachable_; }

Q_SIGNALS:
    void currentChanged(const QString& url);
    void reachableChanged();

private:
    void setReachable(bool reachable);

    QStringList urls_;
    int current_ = 0;
    std::optional<bool> reachable_;
};
