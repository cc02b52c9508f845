#pragma once

// Building a scan's 3D model on this computer instead of the server: the photos are fetched,
// the model is built with the scan worker container or the photogrammetry program found here,
// progress goes to the server while it works, and the result files are handed over.

#include "scan/building_scan.h"
#include "ui/base/scans/native_colmap.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class Repo;
class ScanApi;

enum class LocalEngineKind { docker, native, none };
QString localEngineKindText(LocalEngineKind kind);

struct LocalEngine {
    LocalEngineKind kind = LocalEngineKind::none;
    QString reason;
    bool canInstall = false;
};

class LocalBuild {
public:
    using StatusHandler = std::function<void(const QString&)>;
    using Docker = std::function<QCoro::Task<int>(QStringList arguments, NativeColmap::LineHandler onLine)>;

    // Completes once the result is with the server; fails with what ended the build. The
    // builds under way are kept with the api's store, so that they outlive the screens.
    static QCoro::Task<> run(std::shared_ptr<ScanApi> api, BuildingScan scan, StatusHandler onStatus);
    // Asks a running build of the scan to stop; never fails.
    static QCoro::Task<> cancel(const Repo& store, QString scanId, Docker docker = {});
    static bool isRunning(const Repo& store, const QString& scanId);
    // Whether the container service answers and has the worker image.
    static QCoro::Task<bool> check(Docker docker = {});
    static QCoro::Task<LocalEngine> detect(const Repo& store);
    static QCoro::Task<QString> install(const Repo& store, NativeRelease release, QNetworkAccessManager* http,
                                        NativeColmap::InstallProgress onProgress);

    static QCoro::Task<int> docker(QStringList arguments, NativeColmap::LineHandler onLine);
    static QString containerName(const QString& scanId);
    // Scan ids end up in folder and container names: only plain ones are built.
    static bool plainScanId(const QString& scanId);
};
