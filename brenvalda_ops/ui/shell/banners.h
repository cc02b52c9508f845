#pragma once

// The notices above every page of the shell, from the top: an update on offer or under way,
// the request to choose one's own password, the request to sign in again after the server
// refused the token, the notice that the sign-in is not kept past this run (no protected
// storage on this computer), the local database's rows set aside as unreadable, the local
// database found damaged, the local database refusing to save changes (a full disk), and the
// server's version requirements. Each is a full-width strip with an icon, a text and a button
// or two (the storage and set-aside notices have nothing to press).

#include "services/app_updater.h"
#include "util/json.h"

#include <QFrame>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;
class Repo;
class Session;
class SyncService;

namespace Shell {

enum class BannerKind { update, password, signIn, serverVersion, storage, keptRows, damaged, cannotSave };
enum class BannerAction { none, install, changePassword, signIn, openDownload, keepIntactRecords, sendNow };

// What the banners are worked out from.
struct BannerInputs {
    UpdateState update = UpdateState::none;
    QString offeredVersion;
    std::optional<double> progress;
    QString updateError;
    bool expired = false;
    bool mustChangePassword = false;
    QString storageNotice; // the session's, empty for none
    QString keptRowsNotice; // the store's unreadable rows set aside at opening, empty for none
    QString damageNotice; // the store's file found damaged, empty while it is not
    int pending = 0; // changes not sent yet
    QString writeProblem; // why the store cannot save changes now, empty while it can
    JsonObject app; // the server's "app" information
    QString runningVersion;
    QString platformKey;
    QString serverAddress;
};

struct BannerSpec {
    BannerKind kind = BannerKind::update;
    QString icon;         // empty: the progress ring
    std::optional<double> progress;
    QString text;
    QString button;
    bool enabled = true;
    BannerAction action = BannerAction::none;
    bool alarming = false; // on the error-container colour
    QUrl download;         // for openDownload
    // A second button after the first, for a notice with two ways out.
    QString secondButton = {};
    BannerAction secondAction = BannerAction::none;
};

std::vector<BannerSpec> bannerSpecs(const BannerInputs& in);

struct BannerServices {
    Session& session;
    SyncService& sync;
    Repo& repo;
    AppUpdater& updater;
    QString version;
    // The key of this platform's download; AppServices::platformKey() when empty.
    QString platformKey = {};
    // Opens a download in the system's browser; QDesktopServices when empty.
    std::function<void(const QUrl&)> openUrl = {};
};

// The strip of a kind is named "banner-" and this.
QString bannerName(BannerKind kind);

class Banners : public QFrame {
    Q_OBJECT
public:
    explicit Banners(BannerServices services, QWidget* parent = nullptr);

    const std::vector<BannerSpec>& shown() const { return specs_; }
    BannerInputs inputs() const;

public Q_SLOTS:
    void refresh();

private:
    void scheduleRefresh();
    void act(BannerAction action, const BannerSpec& spec);
    QCoro::Task<> keepIntactRecords();
    QWidget* strip(const BannerSpec& spec);

    BannerServices s_;
    std::vector<BannerSpec> specs_;
    QVBoxLayout* column_;
    bool pending_ = false;
};

} // namespace Shell
