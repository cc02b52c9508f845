/*
 * Looks up the update a server offers and, on request, downloads, checks and starts it. check()
 * turns the server's descriptor into offer_, and install() works from a copy of that offer. Both
 * are coroutines on the object's own thread, so after a wait each tests its life token before
 * using members. State changes go through set(), which also emits changed(). The downloading state
 * shuts out a second check or install while a package is on its way. The rest are helpers for
 * names, build numbers and digests, and the installer for each platform.
 */
#include "services/app_updater.h"

#include "services/api_client.h"
#include "services/app_services.h"
#include "services/service_clock.h"
#include "services/signal_await.h"
#include "model/json_members.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Milliseconds allowed for the descriptor request, so one minute.
constexpr std::int64_t kDescriptorWaitMillis = 60'000;

// The build number after "+", 0 without one.
std::int64_t buildOf(const QString& version)
{
    // "1.0.0+752-beta" gives 752: the text after "+" is cut at the first "-". Text that is not a
    // number gives 0, the same as no build at all.
    const qsizetype plus = version.indexOf(QLatin1Char('+'));
    return plus < 0 ? 0 : version.mid(plus + 1).section(QLatin1Char('-'), 0, 0).toLongLong();
}

// Accepts lowercase digits only, because install() compares the text exactly with the lowercase
// output of toHex(). A digest in capitals could never match.
bool isDigest(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

// A plain file name for the package, whatever the address holds.
QString packageName(const QUrl& url)
{
    // "/download/my app.exe" becomes "my_app.exe". An address ending in "/" has no file name, and
    // a name starting with "." would be hidden or mean a folder, so both get the fixed name.
    QString name = QFileInfo(url.path()).fileName();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._+-]")), QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name = QStringLiteral("brenvalda-ops-update");
    return name;
}

// Refuses with a text for the user, which install() of the updater shows as its failure.
class UnsupportedInstaller final : public UpdateInstaller {
public:
    QString install(const QString&) override { return UpdateTexts::unsupported; }
};

#ifdef Q_OS_WIN
// Starts the verified package's installer, which replaces the program after it has closed.
class WindowsInstaller final : public UpdateInstaller {
public:
    // Reports only whether the process could be launched. It runs detached, so it outlives this
    // program and its result is not seen here.
    QString install(const QString& verifiedPackage) override
    {
        if (!QProcess::startDetached(verifiedPackage, {})) return QStringLiteral("The installer could not be started.");
        return {};
    }
};
#endif

} // namespace

// The switch has no default, so a compiler can warn when a new state is left out. The empty text
// after it is reached only by a value outside the enumeration.
QString key(UpdateState state)
{
    switch (state) {
    case UpdateState::none: return QStringLiteral("none");
    case UpdateState::available: return QStringLiteral("available");
    case UpdateState::needsPermission: return QStringLiteral("needsPermission");
    case UpdateState::downloading: return QStringLiteral("downloading");
    case UpdateState::failed: return QStringLiteral("failed");
    }
    return {};
}

std::unique_ptr<UpdateInstaller> UpdateInstaller::forPlatform()
{
#ifdef Q_OS_WIN
    return std::make_unique<WindowsInstaller>();
#else
    return std::make_unique<UnsupportedInstaller>();
#endif
}

// Fills every option left empty, so the other methods use options_ without testing for null. The
// installer option is a plain pointer, so ownInstaller_ keeps the platform's default alive behind
// it.
AppUpdater::AppUpdater(AppUpdaterOptions options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    if (options_.platformKey.isEmpty()) options_.platformKey = AppServices::platformKey();
    if (!options_.network) options_.network = std::make_shared<QNetworkAccessManager>();
    if (!options_.clock) options_.clock = &ServiceClock::system();
    if (!options_.installer) {
        ownInstaller_ = UpdateInstaller::forPlatform();
        options_.installer = ownInstaller_.get();
    }
    if (options_.downloadDir.isEmpty())
        options_.downloadDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

AppUpdater::~AppUpdater()
{
    // Ends the tokens held by check() and install(), so one that resumes later returns before it
    // touches members that are gone.
    guard_.end();
}

QString AppUpdater::descriptorPath() const
{
    // For the key "windows" this gives "/download/brenvalda-ops-windows.version.json".
    return QStringLiteral("/download/brenvalda-ops-%1.version.json").arg(options_.platformKey);
}

// Replaces the error text each time, so moving to a state without an error clears the old one.
// changed() is emitted even when the state stays the same.
void AppUpdater::set(UpdateState state, const QString& error)
{
    state_ = state;
    errorText_ = error;
    Q_EMIT changed();
}

// Returns without a change when the address is empty, a download runs or this server was asked
// within the interval. The address is taken by value because the coroutine outlives the caller's
// argument.
QCoro::Task<> AppUpdater::check(QString serverAddress)
{
    const LifeGuard::Token alive = guard_.token();
    const QString server = ApiClient::normalize(serverAddress);
    if (server.isEmpty() || state_ == UpdateState::downloading) co_return;
    const std::int64_t now = options_.clock->nowMillis();
    if (const auto last = lastCheck_.constFind(server); last != lastCheck_.cend() && now - *last < checkIntervalMillis)
        co_return;
    // Noted before the request goes out, so a second call during the wait returns above and the
    // server is asked once.
    lastCheck_.insert(server, now);

    const std::shared_ptr<ApiClient> client =
        ApiClient::create({.baseUrl = server, .network = options_.network, .clock = options_.clock});
    std::optional<UpdateOffer> offered;
    try {
        RequestOptions request{.waitMillis = kDescriptorWaitMillis, .anonymous = true};
        const ApiResponse response =
            co_await client->getBytes(descriptorPath(), {}, std::move(request));
        if (!*alive) co_return;
        const JsonObject descriptor = ApiClient::decode(response);
        UpdateOffer offer{.version = JsonMembers::stringOr(descriptor, "version"),
                          .build = std::int64_t(JsonMembers::real(descriptor, "build").value_or(0)),
                          .minVersion = JsonMembers::stringOr(descriptor, "minVersion"),
                          .url = JsonMembers::stringOr(descriptor, "url"),
                          .size = std::int64_t(JsonMembers::real(descriptor, "size").value_or(0)),
                          .sha256 = JsonMembers::stringOr(descriptor, "sha256"),
                          .notes = JsonMembers::stringOr(descriptor, "notes"),
                          .server = server};
        // A descriptor may carry the build only inside its version text, as in "1.0.0+760".
        if (offer.build == 0) offer.build = buildOf(offer.version);
        const int order = AppServices::compareVersions(offer.version, options_.currentVersion);
        // With equal version numbers the build decides: "1.0.0+760" is newer than "1.0.0+752", and
        // the same build is not offered again.
        const bool newer = order > 0 || (order == 0 && offer.build > buildOf(options_.currentVersion));
        if (newer && !offer.version.isEmpty() && !offer.url.isEmpty()) offered = offer;
    } catch (const ApiException& e) {
        if (!*alive) co_return;
        // An exception with another status goes on with offered empty, which withdraws an earlier
        // offer.
        if (e.status() == 0) co_return; // the server could not be asked: keep what is known
    } catch (const NetworkError&) {
        co_return;
    }
    // An install may have begun during the wait. Its downloading state must not be overwritten by
    // a late answer.
    if (!*alive || state_ == UpdateState::downloading) co_return;
    offer_ = offered;
    set(offered ? UpdateState::available : UpdateState::none);
}

// Does nothing without an offer or while a download runs. A failure leaves offer_ in place, so the
// same offer can be tried again.
QCoro::Task<> AppUpdater::install()
{
    const LifeGuard::Token alive = guard_.token();
    if (!offer_ || state_ == UpdateState::downloading) co_return;
    const UpdateOffer offer = *offer_;
    const QUrl base(offer.server + QLatin1Char('/'));
    // The descriptor may name the package by a path or a full address; a path is resolved against
    // the server it came from.
    const QUrl url = base.resolved(QUrl(offer.url));
    if (!ApiClient::isSecureUrl(url)) {
        fail(UpdateTexts::insecure);
        co_return;
    }
    // Tested before anything is fetched, since without a digest the package could not be verified
    // afterwards.
    if (!isDigest(offer.sha256)) {
        fail(UpdateTexts::noChecksum);
        co_return;
    }

    QDir().mkpath(options_.downloadDir);
    const QString target = QDir(options_.downloadDir).filePath(packageName(url));
    // The bytes arrive under a ".part" name and get the final name only after the checks below.
    const QString partial = target + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(UpdateTexts::noFile);
        co_return;
    }
    progress_ = offer.size > 0 ? std::optional<double>(0.0) : std::nullopt;
    set(UpdateState::downloading);

    QNetworkRequest request(url);
    // Allows no redirect from https to http. One from http to http is still followed, so the final
    // address is tested again after the download.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(60'000);
    QNetworkReply* reply = options_.network->get(request);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::int64_t received = 0;
    bool writeFailed = false;
    // Writes and hashes the same chunk, so the digest covers what was received without holding the
    // package in memory. A short write is only noted here and reported once the reply has ended.
    const auto take = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        hash.addData(chunk);
        if (file.write(chunk) != chunk.size()) writeFailed = true;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::downloadProgress, this, [this, &offer](qint64 got, qint64 total) {
        // The total is -1 when the reply does not know its length, and the descriptor's size
        // stands in. 30 MB of 120 MB gives 0.25; the cap at 1.0 covers a descriptor size smaller
        // than the download.
        const qint64 whole = total > 0 ? total : offer.size;
        progress_ = whole > 0 ? std::optional<double>(std::min(1.0, double(got) / double(whole))) : std::nullopt;
        Q_EMIT changed();
    });
    // A reply that has already finished will not emit the signal again, so waiting for it would
    // never end.
    if (!reply->isFinished()) co_await nextSignal(reply, &QNetworkReply::finished);
    reply->deleteLater();
    if (!*alive) co_return;
    // Picks up bytes left since the last readyRead, before the size and digest are judged.
    take();
    file.close();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString problem;
    // The first failing test names the problem: transfer, final address, disk, size, digest. A
    // descriptor size of 0 means unknown and skips the size test, but the digest is compared in
    // every case that gets that far.
    if (reply->error() != QNetworkReply::NoError || status >= 400)
        problem = QStringLiteral("The update could not be downloaded: ") +
                  (status >= 400 ? ApiException::serverErrorText(status) : reply->errorString());
    else if (!ApiClient::isSecureUrl(reply->url())) problem = UpdateTexts::insecure;
    else if (writeFailed) problem = UpdateTexts::noFile;
    else if (offer.size > 0 && received != offer.size) problem = UpdateTexts::wrongSize;
    else if (QString::fromLatin1(hash.result().toHex()) != offer.sha256) problem = UpdateTexts::mismatch;
    if (!problem.isEmpty()) {
        QFile::remove(partial);
        progress_.reset();
        fail(problem);
        co_return;
    }
    // QFile::rename() does not overwrite, so a package left from an earlier download is removed
    // first.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        fail(UpdateTexts::noFile);
        co_return;
    }
    progress_ = 1.0;
    Q_EMIT changed();
    // An empty text means the installer took over. Otherwise it is the reason shown to the user,
    // and the offer stays.
    const QString refused = options_.installer->install(target);
    progress_.reset();
    if (!refused.isEmpty()) {
        fail(refused);
        co_return;
    }
    // The installer has taken over (it replaces the program once it has closed).
    offer_.reset();
    set(UpdateState::none);
}
