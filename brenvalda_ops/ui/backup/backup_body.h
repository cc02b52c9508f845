#pragma once

// The full backups of the company server: make one, see those kept on the server, download
// one in the browser, confirm a copy on an external disk, and choose after how many days the
// creators are warned. The server does the work; its state arrives as "backup:status".

#include "ui/widgets/people_services.h"
#include "util/json.h"

#include <QCoroTask>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class BackupStatus;
class QLayout;
class Repo;
class RepoBuilder;

// Day "." month "." year, hours ":" minutes in local time.
QString backupTime(const QDateTime& time);
// 1.5 GB, 2 MB, 1000 KB: decimal units, rounded.
QString backupSize(qint64 bytes);

class BackupBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int pollMillis = 2000;

    explicit BackupBody(PeopleServices services, QWidget* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> make();
    // Asks the server to stop the backup being made.
    QCoro::Task<> cancel();
    QCoro::Task<> download(QString name);
    QCoro::Task<> markCopied(QString name);
    QCoro::Task<> setWarnDays(int days);

    // Opens a link in the system browser; tests record it instead.
    std::function<bool(const QUrl&)> openUrl;
    QTimer* pollTimer() { return &poll_; }
    const std::optional<JsonObject>& listing() const { return listing_; }
    bool requested() const { return requested_; }

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* build();
    QWidget* fullBackupCard(const std::optional<BackupStatus>& status, bool busy, bool hasClient);
    QLayout* fullBackupMakeRow(bool busy, bool hasClient);
    QWidget* serverBackupsCard(const std::optional<BackupStatus>& status);
    QWidget* serverBackupTile(const JsonObject& b, const std::optional<BackupStatus>& status);
    QWidget* copyFolderButton(const QString& path);
    QWidget* backupWarningCard(const std::optional<BackupStatus>& status);
    void say(const QString& text);

    PeopleServices services_;
    std::optional<JsonObject> listing_;
    std::optional<QString> error_;
    bool requested_ = false;
    bool cancelling_ = false;
    bool started_ = false;
    QTimer poll_;
    RepoBuilder* builder_;
};
