#pragma once

// The program on the desktop beyond its window: while the signed-in person's alarms are watched
// a tray icon stays (where the desktop has a tray), alarms, missions, chat messages and crew
// notices that arrive while the window is not in front become desktop notifications (clicking
// one brings the window forward on what it names), a mission asks the window manager for the
// person's attention, and closing the window does not end the watch unnoticed: with a tray the
// window goes to the tray and the watch goes on; without one the person is asked first.
// Quitting asks too while alarms are watched.

#include "comms/alarm.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

class AlarmService;
class AppServices;
class QSystemTrayIcon;
class QWidget;

// One desktop notification.
struct DesktopNotice {
    enum class Urgency : uchar { low = 0, normal = 1, critical = 2 };
    // A later notice of the same key takes this one's place instead of stacking (a chat's id).
    QString key;
    QString title;
    QString text;
    Urgency urgency = Urgency::normal;
    // The desktop's kind of notice ("im.received"); none when empty.
    QString category;
    // Clicking it: the window comes forward, then this shows what it names.
    std::function<void()> open;
};

struct DesktopPresenceOptions {
    // Whether the desktop shows tray icons; the toolkit's answer when empty.
    std::function<bool()> trayAvailable{};
    // Shows one notification; the desktop's notification service (the tray's balloon where
    // there is none), when empty.
    std::function<void(const DesktopNotice& notice)> notify{};
    // The D-Bus bus of the desktop's notification service; the session bus when empty.
    QString notificationBus{};
    // Asks the window manager for the person's attention: the urgency hint, and the window
    // raised where the window manager allows it. The toolkit's alert and raise when empty.
    std::function<void()> attention{};
    // Shows a chat, or a section of the shell, in the window; the window's shell when empty.
    std::function<void(const QString& chatId)> openChat{};
    std::function<void(const QString& sectionId)> openSection{};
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
inline const QString mission = QStringLiteral("MISSION FROM THE OPERATIONS CENTRE");
inline const QString notice = QStringLiteral("Notice to crew");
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

    // The shell's services, gone with it: the chats, the missions and the crew notices, which
    // tell this presence what arrives.
    void startShellServices(AppServices& services, QWidget* shell);

    // The window's Quit: asks first while alarms are watched.
    QCoro::Task<> requestQuit();
    // A chat message for the person: a notification unless the window is in front; a later one
    // of the same chat takes its place.
    void messageArrived(const QString& chatId, const QString& from, const QString& text);
    // A new mission of the operation centre: the window asks for attention whatever is in
    // front, and a critical notification names it unless the window is in front.
    void missionArrived(const QString& messageId, const QString& chatId, const QString& text);
    // A crew notice new to the person: a notification unless the window is in front.
    void noticeArrived(const QString& noticeId, const QString& title, const QString& text);
    // The desktop's notifications of this program that are still on the desktop, by key.
    QStringList shownKeys() const { return shownByKey_.keys(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void notify(DesktopNotice notice);
    void notifyThroughDesktop(DesktopNotice notice);
    void openChat(const QString& chatId);
    void openSection(const QString& sectionId);
    bool windowInFront() const;
    void bringBack();
    QCoro::Task<> askThenClose();
    void listenToDesktop();

private Q_SLOTS:
    // The desktop's notification service: a notification clicked, or gone.
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    QPointer<QWidget> window_;
    DesktopPresenceOptions options_;
    QPointer<AlarmService> service_;
    QSystemTrayIcon* tray_ = nullptr;
    QSet<QString> notified_;
    // The desktop's ids of the notifications still shown, by key, and what clicking one opens.
    QHash<QString, uint> shownByKey_;
    QHash<uint, std::function<void()>> opens_;
    bool listening_ = false;
    bool closing_ = false;
    bool asking_ = false;
    bool toldInTray_ = false;
};
