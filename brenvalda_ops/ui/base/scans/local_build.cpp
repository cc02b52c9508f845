/*
 * Builds a scan's model in a temporary folder on this computer: photos come down from the server,
 * the worker container or a local COLMAP works on them, and the result files go back up.
 * LocalBuild::run lists the scan in state kept with the store, through which isRunning and cancel
 * reach a build that another screen started. A stop has two halves: cancel leaves a mark and ends
 * the process, and the build finds the mark when it resumes and throws. Progress passes through
 * localBuildSay to the screen and to the server, whose 409 answer cancels the build. Docker is
 * preferred, and COLMAP is looked for only when Docker cannot be used.
 */
#include "ui/base/scans/local_build.h"

#include "services/api_exception.h"
#include "services/repo.h"
#include "services/scan_api.h"
#include "services/store_state.h"
#include "ui/base/scans/scan_detail_screen.h"
#include "ui/widgets/server_call.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <exception>

namespace {

// Both the check and the run use this name, so a passed check speaks for the very image that is
// run.
const QString kLocalBuildImage = QStringLiteral("brenvalda-scan-worker:latest");
// What both ways of building throw when they find their scan cancelled.
const QString kLocalBuildStopped = QStringLiteral("Stopped");

// The builds under way on this computer, by scan id.
struct LocalBuilds {
    // An id stays here from the start of run to its cleanup; a second build of the same scan is
    // refused because of it.
    QSet<QString> running;
    // Marks are set only for running builds and cleared when the build ends, so the next build of
    // the scan does not start out cancelled.
    QSet<QString> cancelled;
    // The reconstruction of each scan building here, so a stop reaches that scan's process only.
    QHash<QString, NativeColmap*> colmaps;
};

LocalBuilds& localBuilds(const Repo& store) { return StoreState::of<LocalBuilds>(store); }

// What one run reports, shared with its timers.
struct LocalBuildState {
    std::shared_ptr<ScanApi> api;
    QString id;
    LocalBuild::StatusHandler onStatus;
    // The last stage and fraction said, kept so that the heartbeat of a native build can repeat
    // them.
    QString stage = QStringLiteral("Building on this computer");
    double fraction = 0.04;
    // The worker's last step as read, so that a poll that finds the same text reports nothing.
    QString lastWorkerText;
};

// localBuildSay starts this without waiting for it, so the arguments are taken by value: they must
// outlive the caller. tryCall turns a failure into a result, so a lost report does not end the
// build.
QCoro::Task<> localBuildReport(std::shared_ptr<ScanApi> api, QString id, QString stage, double fraction)
{
    const CallResult<void> reported = co_await tryCall(api->localProgress(id, stage, fraction));
    // The server no longer expects this build.
    if (reported.status() == 409) co_await LocalBuild::cancel(api->store(), id);
}

// Tells the screen at once and lets the report to the server run beside the build, which is not
// held up by a slow connection.
void localBuildSay(const std::shared_ptr<LocalBuildState>& state, const QString& text, double fraction)
{
    state->stage = text;
    state->fraction = fraction;
    if (state->onStatus) state->onStatus(text);
    localBuildReport(state->api, state->id, text, fraction);
}

void localBuildReadWorker(const std::shared_ptr<LocalBuildState>& state, const QString& path)
{
    QFile file(path);
    // The file comes and goes with the worker's job; a poll that finds none just waits for the
    // next one.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    if (text == state->lastWorkerText) return;
    state->lastWorkerText = text;
    const QStringList pieces = text.split(u'|');
    // The worker writes a text and, after a bar, a fraction: "Matching|0.42" is reported as
    // "Matching" at 0.42. Without a second piece, or with one that is no number, the fraction is
    // 0.
    double fraction = 0;
    if (pieces.size() >= 2) {
        bool ok = false;
        const double read = pieces[1].trimmed().toDouble(&ok);
        if (ok) fraction = read;
    }
    localBuildSay(state, pieces[0], fraction);
}

// True only when every byte was accepted, so a short write counts as a failure.
bool localBuildWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Lists a scan's COLMAP for as long as this object lives, so that the entry goes away on an
// exception too.
struct LocalBuildColmapEntry {
    LocalBuilds& builds;
    QString id;
    LocalBuildColmapEntry(LocalBuilds& into, QString scanId, NativeColmap* colmap) : builds(into), id(std::move(scanId))
    {
        builds.colmaps.insert(id, colmap);
    }
    ~LocalBuildColmapEntry() { builds.colmaps.remove(id); }
};

// Downloads the scan's photos into the folder, numbered as on the server.
QCoro::Task<> localBuildPhotos(std::shared_ptr<LocalBuildState> state, QString photos)
{
    const QString id = state->id;
    const std::shared_ptr<ScanApi> api = state->api;
    const QList<int> numbers = co_await api->photoIndices(id);
    const auto n = numbers.size();
    // Too few photos are refused before the first one is fetched.
    if (n < 30) throw LocalBuildException(QStringLiteral("Only ") + QString::number(n) + QStringLiteral(" photos on the server"));
    for (qsizetype i = 0; i < n; ++i) {
        // Every fifth photo is reported, to spare the server a message for each. With 40 photos
        // the last report is at i = 35: "36 of 40" at 0.01 + 35 * 0.03 / 40 = 0.03625, just under
        // the 0.04 at which the build itself begins.
        if (i % 5 == 0)
            localBuildSay(state,
                          QStringLiteral("Downloading photos (") + QString::number(i + 1) + QStringLiteral(" of ") + QString::number(n) + u')',
                          0.01 + static_cast<double>(i) * 0.03 / static_cast<double>(n));
        const QByteArray jpeg = co_await api->photo(id, numbers[i]);
        // Named by the photo's number and not by the loop's count, so gaps in the numbers stay:
        // photo 7 becomes 0007.jpg. The padding keeps the order of the names the same as that of
        // the numbers up to 9999.
        const QString file = QDir(photos).filePath(QStringLiteral("%1.jpg").arg(numbers[i], 4, 10, QLatin1Char('0')));
        if (!localBuildWrite(file, jpeg)) throw LocalBuildException(QStringLiteral("Could not write ") + file);
    }
}

// The worker image builds the job it finds in the scan's folder; its steps are read while it runs.
QCoro::Task<> localBuildInDocker(std::shared_ptr<LocalBuildState> state, QString root, QString scanPath, QString work)
{
    const QString id = state->id;
    const QDir scanDir(scanPath);
    // The job file has to be in place before the container starts.
    if (!localBuildWrite(scanDir.filePath(QStringLiteral("job.queued")), "local"))
        throw LocalBuildException(QStringLiteral("Could not write the job file"));
    QTimer poll;
    const QString running = scanDir.filePath(QStringLiteral("job.running"));
    QObject::connect(&poll, &QTimer::timeout, [state, running] { localBuildReadWorker(state, running); });
    // The step file is looked at every three seconds while the container runs.
    poll.start(3000);
    localBuildSay(state, QStringLiteral("Building on this computer"), 0.04);
    // The whole temporary root is mounted as /data, so the scan's folder appears there as
    // /data/scans/ and the id. The fixed container name is what lets cancel stop it, and --rm
    // frees that name again afterwards.
    const QStringList arguments{QStringLiteral("run"), QStringLiteral("--rm"), QStringLiteral("--name"), LocalBuild::containerName(id),
                                QStringLiteral("-e"), QStringLiteral("ONCE=1"), QStringLiteral("-v"),
                                QDir(root).absolutePath() + QStringLiteral(":/data"), kLocalBuildImage};
    const NativeColmap::LineHandler ignore = [](const QString&) {};
    const int code = co_await LocalBuild::docker(arguments, ignore);
    poll.stop();
    // Asked first, because a stopped container can also end with an error code, which would then
    // be told as a failed build.
    if (localBuilds(state->api->store()).cancelled.contains(id)) throw LocalBuildException(kLocalBuildStopped);
    // The worker's own reason says more than an exit code, so it is used before the general
    // message below.
    QFile failed(scanDir.filePath(QStringLiteral("job.failed")));
    if (failed.exists()) {
        QString text;
        if (failed.open(QIODevice::ReadOnly)) text = QString::fromUtf8(failed.readAll()).trimmed();
        throw LocalBuildException(text);
    }
    // An exit code of 0 is not enough: the job must be marked done and the points must be there.
    if (code != 0 || !QFileInfo::exists(scanDir.filePath(QStringLiteral("job.done"))) ||
        !QFileInfo::exists(QDir(work).filePath(QStringLiteral("dense.ply"))))
        throw LocalBuildException(QStringLiteral("The build on this computer did not finish (docker exit code ") + QString::number(code) +
                                  u')');
}

// COLMAP installed here builds; a heartbeat repeats the step while one runs long.
QCoro::Task<> localBuildNative(std::shared_ptr<LocalBuildState> state, QString exe, QString photos, QString work)
{
    const QString id = state->id;
    // The caller made only the photos folder.
    if (!QDir().mkpath(work)) throw LocalBuildException(QStringLiteral("Could not make the folder ") + work);
    localBuildSay(state, QStringLiteral("Building on this computer"), 0.04);
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [state] { localBuildSay(state, state->stage, state->fraction); });
    // Once a minute the last step is sent again, since COLMAP can work for long without a line
    // that moves the progress.
    heartbeat.start(60'000);
    LocalBuilds& builds = localBuilds(state->api->store());
    // Asked by the reconstruction between its commands; killing the process that is running is
    // left to cancel.
    NativeColmap colmap([&builds, id] { return builds.cancelled.contains(id); });
    // Declared after colmap and so destroyed before it: cancel cannot find a pointer to a
    // reconstruction that is already gone.
    const LocalBuildColmapEntry entry(builds, id, &colmap);
    const NativeColmap::Progress progress = [state](const QString& text, double fraction) { localBuildSay(state, text, fraction); };
    co_await colmap.reconstruct(exe, progress, photos, work);
    heartbeat.stop();
    // Catches a stop that came after the reconstruction's last own check, before anything is sent
    // to the server.
    if (builds.cancelled.contains(id)) throw LocalBuildException(kLocalBuildStopped);
}

// The means of building are settled before the download, so a computer with none fails without
// fetching a photo. exe stays empty when Docker builds.
QCoro::Task<> localBuildSteps(std::shared_ptr<LocalBuildState> state, QString root)
{
    const QString id = state->id;
    const std::shared_ptr<ScanApi> api = state->api;
    const bool withDocker = co_await LocalBuild::check();
    QString exe;
    if (!withDocker) {
        const std::optional<QString> found = co_await NativeColmap::find(NativeColmap::home(api->store()));
        if (!found)
            throw LocalBuildException(QStringLiteral("Nothing to build with on this computer: install COLMAP from the scan page, or "
                                                     "Docker with the worker image (docker build -t brenvalda-scan-worker "
                                                     "deploy/scan-worker)"));
        exe = *found;
    }
    // The id becomes part of a path here; run has checked its form before.
    const QDir scanDir(QDir(root).filePath(QStringLiteral("scans/") + id));
    const QString photos = scanDir.filePath(QStringLiteral("photos"));
    const QString work = scanDir.filePath(QStringLiteral("work"));
    if (!QDir().mkpath(photos)) throw LocalBuildException(QStringLiteral("Could not make the folder ") + photos);
    co_await localBuildPhotos(state, photos);
    if (withDocker) co_await localBuildInDocker(state, root, scanDir.path(), work);
    else co_await localBuildNative(state, exe, photos, work);

    const QStringList results{QStringLiteral("images.txt"), QStringLiteral("mesh.ply"), QStringLiteral("dense.ply")};
    // A result that was not made is skipped: the native way, for one, writes no mesh.ply.
    // dense.ply is there in both ways, as each fails without it.
    for (const QString& name : results) {
        QFile file(QDir(work).filePath(name));
        if (!file.exists()) continue;
        localBuildSay(state, QStringLiteral("Sending ") + name + QStringLiteral(" to the server"), 0.88);
        if (!file.open(QIODevice::ReadOnly)) throw LocalBuildException(QStringLiteral("Could not read ") + file.fileName());
        co_await api->putWork(id, name, &file, file.size());
    }
    // Said only after all files have been sent, as a failed upload throws before this point.
    co_await api->localDone(id);
    if (state->onStatus) state->onStatus(QStringLiteral("Done: the server is finding the rooms"));
}

} // namespace

QString localEngineKindText(LocalEngineKind kind)
{
    switch (kind) {
    case LocalEngineKind::docker: return QStringLiteral("LocalEngineKind.docker");
    case LocalEngineKind::native: return QStringLiteral("LocalEngineKind.native");
    case LocalEngineKind::none: break;
    }
    return QStringLiteral("LocalEngineKind.none");
}

bool LocalBuild::plainScanId(const QString& scanId)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(scanId).hasMatch();
}

// Shared by the start of the container and by cancel, which has to name the same one.
QString LocalBuild::containerName(const QString& scanId)
{
    return QStringLiteral("brenvalda-scan-") + scanId;
}

bool LocalBuild::isRunning(const Repo& store, const QString& scanId)
{
    return localBuilds(store).running.contains(scanId);
}

QCoro::Task<int> LocalBuild::docker(QStringList arguments, NativeColmap::LineHandler onLine)
{
    // A docker that starts and then fails is told by its exit code; only one that cannot be
    // started becomes an exception.
    int code = -1;
    bool missing = false;
    try {
        code = co_await NativeColmap::run(QStringLiteral("docker"), arguments, onLine);
    } catch (const ProgramNotStarted&) {
        missing = true;
    }
    if (missing)
        throw LocalBuildException(
            QStringLiteral("Docker is not installed on this computer (or not running). Install Docker Desktop, or build on the server."));
    co_return code;
}

QCoro::Task<bool> LocalBuild::check(Docker docker)
{
    // The callable can be replaced by the caller; by default the real docker is run.
    if (!docker) docker = [](QStringList arguments, NativeColmap::LineHandler onLine) { return LocalBuild::docker(std::move(arguments), std::move(onLine)); };
    const NativeColmap::LineHandler ignore = [](const QString&) {};
    try {
        // Asking for the server's version needs the service itself to answer, not just the command
        // to be installed. The second command then fails when the image is not on this computer.
        const QStringList version{QStringLiteral("version"), QStringLiteral("--format"), QStringLiteral("{{.Server.Version}}")};
        if (co_await docker(version, ignore) != 0) co_return false;
        const QStringList inspect{QStringLiteral("image"), QStringLiteral("inspect"), kLocalBuildImage};
        const int code = co_await docker(inspect, ignore);
        // Every failure on the way, exceptions included, means that Docker cannot be used, so the
        // caller can go on to COLMAP.
        co_return code == 0;
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<LocalEngine> LocalBuild::detect(const Repo& store)
{
    // The same order as in localBuildSteps, so that the engine shown is the one a build would
    // take.
    if (co_await check()) co_return LocalEngine{LocalEngineKind::docker, {}, false};
    const std::optional<QString> found = co_await NativeColmap::find(NativeColmap::home(store));
    if (found) co_return LocalEngine{LocalEngineKind::native, {}, false};
    QString reason = QStringLiteral("COLMAP is not installed on this computer");
#ifdef Q_OS_LINUX
    // The system's package is the way to get it here.
    reason += QStringLiteral("; install the colmap package (sudo apt install colmap) and try again");
#endif
    // Only here, with nothing to build with, are a reason and the offer to install filled in.
    co_return LocalEngine{LocalEngineKind::none, reason, NativeColmap::canInstall(store)};
}

QCoro::Task<QString> LocalBuild::install(const Repo& store, NativeRelease release, QNetworkAccessManager* http,
                                         NativeColmap::InstallProgress onProgress)
{
    // Goes into the folder that detect and a build search first, so the program is found there
    // afterwards.
    return NativeColmap::install(std::move(release), http, std::move(onProgress), NativeColmap::home(store));
}

QCoro::Task<> LocalBuild::cancel(const Repo& store, QString scanId, Docker docker)
{
    LocalBuilds& builds = localBuilds(store);
    // Without a running build no mark is left behind that could stop a later one.
    if (!builds.running.contains(scanId)) co_return;
    // Marked before anything is ended, so that the build already sees a stop, and not a failure,
    // when its process returns.
    builds.cancelled.insert(scanId);
    // Null for a container build, and for a native one that is still downloading its photos.
    if (NativeColmap* colmap = builds.colmaps.value(scanId)) colmap->killCurrent();
    if (!docker) docker = [](QStringList arguments, NativeColmap::LineHandler onLine) { return LocalBuild::docker(std::move(arguments), std::move(onLine)); };
    try {
        // Also sent when COLMAP is building; there is then no such container, and the outcome is
        // ignored. The container gets five seconds to end by itself before Docker kills it.
        const QStringList stop{QStringLiteral("stop"), QStringLiteral("-t"), QStringLiteral("5"), containerName(scanId)};
        const NativeColmap::LineHandler ignore = [](const QString&) {};
        co_await docker(stop, ignore);
    } catch (...) {
    }
}

QCoro::Task<> LocalBuild::run(std::shared_ptr<ScanApi> api, BuildingScan scan, StatusHandler onStatus)
{
    const QString id = scan.id;
    // Checked before the id reaches a folder or container name.
    if (!plainScanId(id)) throw LocalBuildException(QStringLiteral("This scan's id cannot be built on this computer"));
    LocalBuilds& builds = localBuilds(api->store());
    // Nothing is awaited between this check and the insert, so two calls on the same thread cannot
    // both get past it.
    if (builds.running.contains(id)) throw LocalBuildException(QStringLiteral("Already building this scan on this computer"));
    builds.running.insert(id);
    auto state = std::make_shared<LocalBuildState>();
    state->api = api;
    state->id = id;
    state->onStatus = std::move(onStatus);
    // Kept and thrown again at the end, because a catch block cannot co_await and the report and
    // the cleanup come first.
    std::exception_ptr failure;
    {
        QTemporaryDir temp(QDir(QDir::tempPath()).filePath(QStringLiteral("brenvalda_scan_XXXXXX")));
        try {
            if (!temp.isValid()) throw LocalBuildException(QStringLiteral("No temporary folder could be made: ") + temp.errorString());
            co_await localBuildSteps(state, temp.path());
        } catch (...) {
            failure = std::current_exception();
        }
        // The build has ended either way: the server not hearing of its failure changes nothing here.
        if (failure && !builds.cancelled.contains(id)) co_await tryCall(api->localFailed(id, ApiException::textOf(failure)));
        builds.running.remove(id);
        builds.cancelled.remove(id);
        temp.remove();
    }
    // Reached after the cleanup, for a stop as well, which the caller gets as an exception with
    // the text "Stopped".
    if (failure) std::rethrow_exception(failure);
}
