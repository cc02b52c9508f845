#pragma once

// The program on the desktop beyond its window: while the signed-in person's alarms are watched
// a tray icon stays (where the desktop has a tray), alarms and chat messages that arrive while
// the window is not in front become desktop notifications, and closing the window does not end
// the watch unnoticed: with a tray the window goes to the tray and the watch goes on; without
// one the person is asked first. Quitting asks too while alarms are watched.

#include "comms/alarm.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class AlarmService;
class QSystemTrayIcon;
class QWidget;

struct DesktopPresenceOptions {
    // Whether the desktop shows tray icons; the toolkit's answer when empty.
    std::function<bool()> trayAvailable{};
    // Shows one notification; the tray's, else the desktop's notification service, when empty.
    std::function<void(const QString& title, const QString& text)> notify{};
    // The D-Bus bus of the desktop's notification service; the session bus when empty.
    QString notificationBus{};
    // Asks whether the watch may end; a confirmation dialog when empty.
    std::function<QCoro::Task<bool>(QWidget* window)> askStop{};
    // Ends the program; the application's quit when empty.
    std::function<void()> quit{};
};

namespace DesktopTexts {
inline const QString stopTitle = QStringLiteral("Stop watching for alarms?");
inline const QString stopText =
    QStringLiteral("While the program is closed, this computer does not ring for alarms.");
inline const QString stopButton = QStringLiteral("Quit");
inline const QString inTray = QStringLiteral("Brenvalda Ops keeps watching for alarms. Quit it from here.");
inline const QString trayTip = QStringLiteral("Brenvalda Ops: watching for alarms");
inline const QString open = QStringLiteral("Open Brenvalda Ops");
inline const QString quit = QStringLiteral("Quit");
inline const QString alarm = QStringLiteral("Alarm");
inline const QString newMessage = QStringLiteral("New message");
} // namespace DesktopTexts

class DesktopPresence : public QObject {
    Q_OBJECT
public:
    DesktopPresence(QWidget* window, DesktopPresenceOptions options = {});
    ~DesktopPresence() override;

    // The alarm service of the person signed in now (it may go at any time).
    void watch(AlarmService* service);
    bool watching() const;
    // Null while no tray icon shows.
    QSystemTrayIcon* tray() const { return tray_; }

    // The window's Quit: asks first while alarms are watched.
    QCoro::Task<> requestQuit();
    // A chat message for the person: a notification unless the window is in front.
    void messageArrived(const QString& from, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void notify(const QString& title, const QString& text);
    bool windowInFront() const;
    void bringBack();
    QCoro::Task<> askThenClose();

    QPointer<QWidget> window_;
    DesktopPresenceOptions options_;
    QPointer<AlarmService> service_;
    QSystemTrayIcon* tray_ = nullptr;
    QSet<QString> notified_;
    bool closing_ = false;
    bool asking_ = false;
    bool toldInTray_ = false;
};
