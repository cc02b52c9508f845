#pragma once

// Names of the line passengers of a duty's flights: the booking server's manifest of each line
// flight, fetched for those who may see it and paired by position with the flight's load, kept
// until the flight's bookings, check-in or load change.

#include "line/booking.h"
#include "services/life_guard.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class RecordLookup;
struct BoardPax;

namespace PaxNames {

// Changes when the bookings change on the server, when check-in starts and when the checked-in
// load changes.
QString stamp(const LineFlight& flight);
// The load passenger ids of the flight paired with the manifest's passengers: the i-th kept
// passenger goes with the i-th load passenger when that one is "p<i + 1>" of the same category.
// Checked-in flights drop the no-shows, others the walk-ins.
QHash<QString, ManifestPax> pair(const QList<ManifestPax>& manifest, const LineFlight& flight);

class Cache : public QObject
{
    Q_OBJECT
public:
    // The client of the server signed in to, or none.
    using ClientSource = std::function<std::shared_ptr<ApiClient>()>;
    explicit Cache(ClientSource client, QObject* parent = nullptr);
    ~Cache() override;

    // Asks for the flight's manifest unless the person signed in may not see it, there is no
    // server, the cached one is current or a request is out.
    void fetch(const RecordLookup& lookup, const std::optional<QString>& userId, const LineFlight& flight);
    // The booked passenger paired with a line passenger.
    std::optional<ManifestPax> manifest(const BoardPax& pax) const;
    bool running(const QString& flightId) const { return running_.contains(flightId); }

Q_SIGNALS:
    // A manifest arrived.
    void updated();

private:
    struct Names {
        QString stamp;
        QHash<QString, ManifestPax> byPax;
    };
    ClientSource client_;
    QHash<QString, Names> names_;
    QSet<QString> running_;
    LifeGuard life_;
};

} // namespace PaxNames
