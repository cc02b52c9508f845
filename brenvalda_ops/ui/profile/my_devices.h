#pragma once

// "My devices": the sessions the server keeps for the signed-in person, this device among
// them, with a sign-out per other device and one for all other devices. Nothing is kept here.

#include "util/json.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;
class Session;

// An ISO time as "just now", "<m> minutes ago", "<h> hours ago", "<d> days ago" or, from 14
// days on, its local date; "unknown" when unreadable.
QString sessionAgo(const QString& iso, const QDateTime& now);
// The message after signing out the other devices.
QString endedDevicesText(int ended);

class MyDevicesScreen : public QWidget {
    Q_OBJECT
public:
    explicit MyDevicesScreen(Session* session, std::function<QDateTime()> now = {}, QWidget* parent = nullptr);

    bool busy() const { return busy_; }

Q_SIGNALS:
    // After each fetch, successful or not.
    void loaded();

private:
    QCoro::Task<> load();
    QCoro::Task<> run(std::function<QCoro::Task<QString>()> action);
    QCoro::Task<> logoutOthers();
    void rebuild();

    Session* session_;
    std::function<QDateTime()> now_;
    std::optional<JsonArray> sessions_;
    std::optional<QString> error_;
    bool busy_ = false;
    QToolButton* refresh_;
    QVBoxLayout* content_;
};
