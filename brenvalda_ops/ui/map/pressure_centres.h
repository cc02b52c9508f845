#pragma once

// Highs and lows of sea-level pressure between 28° and 70° north and 30° west and 48° east,
// found in the program from one request of a 405-node grid to the public forecast service,
// kept while the store lives and loaded again at most every 30 minutes.

#include "model/geo_point.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <optional>

class Repo;

struct PressureCentre {
    bool high = false;
    GeoPoint point;
    double pressure = 0;

    bool operator==(const PressureCentre&) const = default;
};

class PressureCentres : public QObject {
    Q_OBJECT

public:
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    // Sends one GET with the given time-out; throws on network failures and time-outs.
    using Client = std::function<QCoro::Task<Reply>(QUrl url, int timeoutMillis)>;

    static constexpr int rows = 15;
    static constexpr int columns = 27;
    static constexpr double threshold = 1016;
    static constexpr std::int64_t reuseMillis = 30LL * 60 * 1000;

    // The centres every map of the store shows.
    static PressureCentres& of(const Repo& store);

    const QList<PressureCentre>& centres() const { return centres_; }
    const std::optional<QDateTime>& loadedAt() const { return loadedAt_; }
    int loads() const { return loads_; }

    // Loads unless a load succeeded less than 30 minutes ago; joins a load in progress.
    QCoro::Task<> refresh(QDateTime now);

    // The forecast service's address (a setting) and how the request is sent.
    void setService(QUrl base) { base_ = std::move(base); }
    void setClient(Client client) { client_ = std::move(client); }
    // Forgets the centres and the last load (tests).
    void reset();

    QUrl request() const;
    static QList<double> gridLatitudes();
    static QList<double> gridLongitudes();
    static QList<std::optional<double>> parse(const QByteArray& body);
    static QList<PressureCentre> find(const QList<std::optional<double>>& values);
    static QString ago(const QDateTime& time, const QDateTime& now);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load(QDateTime now);

    QList<PressureCentre> centres_;
    std::optional<QDateTime> loadedAt_;
    bool loading_ = false;
    int loads_ = 0;
    QUrl base_{QStringLiteral("https://api.open-meteo.com")};
    Client client_;
};
