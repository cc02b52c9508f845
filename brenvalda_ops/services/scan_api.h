#pragma once

// The server's building-scan calls under "/api/scans". Requests go to the one server in use,
// with only the content type and the bearer token, each with its own time limit; answers
// are JSON objects or ApiException. The 3D models are kept with the program's store under their
// entity tag and served from there when the server has nothing newer or cannot be reached.

#include "scan/building_scan.h"
#include "scan/room_plan.h"
#include "scan/scan_model.h"
#include "util/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class ApiClient;
class QIODevice;
class QNetworkAccessManager;
class Repo;
class ServiceClock;

class ScanApi {
public:
    // The store keeps the models and what the scan screens keep of this computer beside them.
    ScanApi(const Repo& store, std::shared_ptr<ApiClient> client, std::shared_ptr<QNetworkAccessManager> http);

    QCoro::Task<QList<BuildingScan>> list(QString baseId);
    QCoro::Task<BuildingScan> get(QString id);
    // A new scan of a base's building (the base page starts them).
    QCoro::Task<BuildingScan> create(QString baseId, QString name);
    QCoro::Task<BuildingScan> rename(QString id, QString name);
    QCoro::Task<> remove(QString id);
    QCoro::Task<QList<int>> photoIndices(QString id);
    QCoro::Task<QByteArray> photo(QString id, int n);
    QCoro::Task<BuildingScan> putPhoto(QString id, int n, QByteArray jpeg);
    QUrl photosZipUri(const QString& id) const;
    QCoro::Task<ScanModel> model(QString id);
    QCoro::Task<RoomPlanPtr> rooms(QString id);
    QCoro::Task<> saveRooms(QString id, RoomPlanPtr plan);
    QCoro::Task<RoomPlanPtr> detectRooms(QString id, double doorWidth, double minRoomArea);
    QCoro::Task<BuildingScan> start(QString id, double ceilingHeight, bool flipUp, bool local);
    QCoro::Task<BuildingScan> cancel(QString id);
    QCoro::Task<BuildingScan> discardPhotos(QString id);
    QCoro::Task<BuildingScan> confirm(QString id);
    QCoro::Task<> localProgress(QString id, QString stage, double progress);
    QCoro::Task<BuildingScan> localDone(QString id);
    QCoro::Task<> localFailed(QString id, QString message);
    QCoro::Task<> putWork(QString id, QString file, QIODevice* stream, std::int64_t length);

    // The plain network access the scan screens share (downloads outside the company server).
    QNetworkAccessManager* http() const { return http_.get(); }
    // The clock of the sign-in's client: every scan screen's timers run on it.
    const ServiceClock& clock() const;

    const Repo& store() const { return *store_; }

    struct Answer {
        int status = 0;
        QByteArray body;
        QByteArray etag;
    };

    struct Request {
        QByteArray method;
        QString path;
        QByteArray body;
        QByteArray contentType;
        // Covers the request and the answer's head, or everything when whole.
        std::int64_t limitMillis = 30'000;
        bool whole = false;
        QList<std::pair<QByteArray, QByteArray>> extra;
        QIODevice* stream = nullptr;
    };
    // A request with a JSON body (none when empty).
    static Request jsonRequest(QByteArray method, QString path, std::optional<JsonObject> body,
                               std::int64_t limitMillis = 30'000);

private:
    // Requests are passed as named values: g++ 12 destroys some temporaries of a co_await
    // operand twice.
    QCoro::Task<Answer> send(Request request);
    QCoro::Task<JsonObject> call(Request request);
    QCoro::Task<BuildingScan> scanCall(Request request);

    const Repo* store_;
    std::shared_ptr<ApiClient> client_;
    std::shared_ptr<QNetworkAccessManager> http_;
};
