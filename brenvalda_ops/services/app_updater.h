#pragma once

// Offers and installs new builds. check() reads the server's update descriptor
// ("/download/brenvalda-ops-<platform>.version.json") at most every 6 hours per server;
// install() downloads the package and hands it to the installer only when it came over https
// (or from a loopback address) and its size and SHA-256 match the descriptor. Anything else
// ends in the failed state with a text for the user, and nothing is run.

#include "services/life_guard.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class ServiceClock;

enum class UpdateState { none, available, needsPermission, downloading, failed };

QString key(UpdateState state);

// Runs a verified package. The Windows build starts the package's own installer; other
// platforms have none (their packages come from the system's package manager).
class UpdateInstaller {
public:
    virtual ~UpdateInstaller() = default;
    // Empty when the installer took over; otherwise the reason for the user.
    virtual QString install(const QString& verifiedPackage) = 0;

    // The installer of this platform.
    static std::unique_ptr<UpdateInstaller> forPlatform();
};

struct UpdateOffer {
    QString version;
    std::int64_t build = 0;
    QString minVersion;
    QString url;
    std::int64_t size = 0;
    QString sha256;
    QString notes;
    QString server; // the address the descriptor came from
};

struct AppUpdaterOptions {
    // The running version, "1.0.0+752".
    QString currentVersion{};
    // The key of the descriptor; AppServices::platformKey() when empty.
    QString platformKey{};
    std::shared_ptr<QNetworkAccessManager> network{};
    const ServiceClock* clock = nullptr;
    UpdateInstaller* installer = nullptr; // not owned; none: the platform's own
    // Where packages are downloaded; a temporary folder when empty.
    QString downloadDir{};
};

class AppUpdater : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t checkIntervalMillis = 6LL * 3600 * 1000;

    explicit AppUpdater(AppUpdaterOptions options, QObject* parent = nullptr);
    ~AppUpdater() override;

    UpdateState state() const { return state_; }
    // The version on offer, empty while none.
    QString offeredVersion() const { return offer_ ? offer_->version : QString(); }
    const std::optional<UpdateOffer>& offer() const { return offer_; }
    // 0 to 1 while downloading; none while the size is unknown.
    const std::optional<double>& progress() const { return progress_; }
    const QString& errorText() const { return errorText_; }
    QString descriptorPath() const;

    QCoro::Task<> check(QString serverAddress);
    QCoro::Task<> install();

Q_SIGNALS:
    void changed();

private:
    void set(UpdateState state, const QString& error = {});
    void fail(const QString& error) { set(UpdateState::failed, error); }

    AppUpdaterOptions options_;
    std::unique_ptr<UpdateInstaller> ownInstaller_;
    UpdateState state_ = UpdateState::none;
    std::optional<UpdateOffer> offer_;
    std::optional<double> progress_;
    QString errorText_;
    QHash<QString, std::int64_t> lastCheck_;
    LifeGuard guard_;
};

namespace UpdateTexts {
inline const QString insecure = QStringLiteral("The update can only be downloaded over a secure connection (https).");
inline const QString noChecksum = QStringLiteral("The update offer has no valid checksum, so it cannot be installed.");
inline const QString mismatch = QStringLiteral("The downloaded update does not match its published checksum and was not installed.");
inline const QString wrongSize = QStringLiteral("The downloaded update has not the published size and was not installed.");
inline const QString noFile = QStringLiteral("The update could not be saved on this device.");
inline const QString unsupported = QStringLiteral("Updates are installed by the Windows build only; install the new version with this system's package manager.");
} // namespace UpdateTexts
