#pragma once

// The strip above the page while this device has not reached the server for over 7 days: an
// old copy of the data may be missing updates. "Reconnect" checks the server at once.

#include <QDateTime>
#include <QFrame>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class Repo;
class Session;
class SyncService;

namespace ReconnectTexts {
inline const QString notice = QStringLiteral(
    "This device has not reached the server for over 7 days. Please reconnect to check for updates.");
inline const QString button = QStringLiteral("Reconnect");
inline const QString busy = QStringLiteral("...");
inline const QString failed =
    QStringLiteral("The server could not be reached. Check the connection and try again.");
} // namespace ReconnectTexts

// When the server was last reached, kept in the store's device data so that it outlives a
// restart; the synchronisation's successful runs and sign-ins move it on.
namespace ServerContact {
inline constexpr qint64 kStaleMillis = 7LL * 24 * 60 * 60 * 1000;
std::optional<QDateTime> lastReached(const Repo& repo);
void noteReached(Repo& repo, const QDateTime& at);
// Over 7 days since the last contact; a device that never reached the server counts from
// the first time this is asked (it was signed in, so it reached it then).
bool isStale(Repo& repo, const QDateTime& now);
} // namespace ServerContact

class ReconnectBanner : public QFrame {
    Q_OBJECT
public:
    ReconnectBanner(Session& session, SyncService& sync, Repo& repo, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    bool lastAttemptFailed() const { return failed_; }
    QPushButton* button() const { return button_; }
    QLabel* failureLabel() const { return failure_; }

public Q_SLOTS:
    // Shows or hides the strip for the time now (the root application calls it every minute).
    void refresh();
    void reconnect();

private:
    QCoro::Task<> check();
    void syncChanged();

    Session& session_;
    SyncService& sync_;
    Repo& repo_;
    bool busy_ = false;
    bool failed_ = false;
    QLabel* notice_;
    QLabel* failure_;
    QPushButton* button_;
};
