#include "ui/shell/desktop_presence.h"

#include "services/alarm_service.h"
#include "ui/widgets/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#ifdef BRENVALDA_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace {

// The desktop's notification service, for desktops without a tray. Sent without waiting for
// an answer, and to the service's name even while nobody holds it: the bus starts a
// notification service that waits to be asked.
void notifyThroughDesktop(const QString& busAddress, const QString& title, const QString& text)
{
#ifdef BRENVALDA_HAVE_DBUS
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = busAddress.isEmpty()
                              ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(busAddress, QStringLiteral("brenvalda-notifications ") + busAddress);
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"), service,
                                                      QStringLiteral("Notify"));
    call << QApplication::applicationDisplayName() << uint(0) << QStringLiteral("it.brenvalda.ops") << title << text
         << QStringList() << QVariantMap() << int(-1);
    bus.send(call);
#else
    Q_UNUSED(busAddress);
    Q_UNUSED(title);
    Q_UNUSED(text);
#endif
}

} // namespace

DesktopPresence::DesktopPresence(QWidget* window, DesktopPresenceOptions options)
    : QObject(window), window_(window), options_(std::move(options))
{
    if (!options_.trayAvailable) options_.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!options_.quit) options_.quit = [] { QCoreApplication::quit(); };
    if (!options_.askStop)
        options_.askStop = [](QWidget* w) -> QCoro::Task<bool> {
            // Asked inside the window's content, where the program's dialogs live.
            QWidget* context = w;
            if (auto* main = qobject_cast<QMainWindow*>(w); main && main->centralWidget()) context = main->centralWidget();
            const bool yes = co_await confirm(context, DesktopTexts::stopTitle, DesktopTexts::stopText, DesktopTexts::stopButton);
            co_return yes;
        };
    window->installEventFilter(this);
}

DesktopPresence::~DesktopPresence() { delete tray_; }

void DesktopPresence::watch(AlarmService* service)
{
    if (service_) disconnect(service_, nullptr, this, nullptr);
    service_ = service;
    notified_.clear();
    if (service) {
        connect(service, &AlarmService::changed, this, &DesktopPresence::update);
        connect(service, &QObject::destroyed, this, &DesktopPresence::update, Qt::QueuedConnection);
        // Alarms that ring already when the watch starts are on the screen.
        for (const CrewAlarm& alarm : service->ringing()) notified_.insert(alarm.id);
    }
    update();
}

bool DesktopPresence::watching() const { return service_ && service_->isStarted(); }

bool DesktopPresence::windowInFront() const
{
    return window_ && window_->isVisible() && !window_->isMinimized() && window_->isActiveWindow();
}

void DesktopPresence::update()
{
    const bool watched = watching();
    if (watched && !tray_ && options_.trayAvailable()) {
        tray_ = new QSystemTrayIcon(QApplication::windowIcon());
        tray_->setObjectName(QStringLiteral("desktop-tray"));
        tray_->setToolTip(DesktopTexts::trayTip);
        auto* menu = new QMenu;
        menu->setObjectName(QStringLiteral("desktop-tray-menu"));
        QAction* open = menu->addAction(DesktopTexts::open);
        open->setObjectName(QStringLiteral("desktop-tray-open"));
        connect(open, &QAction::triggered, this, &DesktopPresence::bringBack);
        QAction* quit = menu->addAction(DesktopTexts::quit);
        quit->setObjectName(QStringLiteral("desktop-tray-quit"));
        connect(quit, &QAction::triggered, this, [this] { requestQuit(); });
        // The menu goes with the icon.
        connect(tray_, &QObject::destroyed, menu, &QObject::deleteLater);
        tray_->setContextMenu(menu);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) bringBack();
        });
        tray_->show();
    } else if (!watched && tray_) {
        delete tray_;
        tray_ = nullptr;
        // Nothing keeps the program without its window any more.
        if (window_ && !window_->isVisible() && !closing_) bringBack();
    }
    if (!watched) return;
    for (const CrewAlarm& alarm : service_->ringing()) {
        if (notified_.contains(alarm.id)) continue;
        notified_.insert(alarm.id);
        if (windowInFront()) continue;
        notify(alarm.byName.isEmpty() ? DesktopTexts::alarm : DesktopTexts::alarm + QStringLiteral(" from ") + alarm.byName,
               alarm.text);
    }
}

void DesktopPresence::messageArrived(const QString& from, const QString& text)
{
    if (windowInFront()) return;
    notify(from, text.isEmpty() ? DesktopTexts::newMessage : text);
}

void DesktopPresence::notify(const QString& title, const QString& text)
{
    if (options_.notify) options_.notify(title, text);
    else if (tray_) tray_->showMessage(title, text, QApplication::windowIcon());
    else notifyThroughDesktop(options_.notificationBus, title, text);
}

void DesktopPresence::bringBack()
{
    if (!window_) return;
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool DesktopPresence::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Close && !closing_ && watching()) {
        event->ignore();
        if (tray_) {
            // The watch goes on in the tray; said once, where the window went.
            window_->hide();
            if (!toldInTray_) {
                toldInTray_ = true;
                notify(QApplication::applicationDisplayName(), DesktopTexts::inTray);
            }
        } else {
            askThenClose();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> DesktopPresence::askThenClose()
{
    if (asking_) co_return;
    QPointer<DesktopPresence> self(this);
    asking_ = true;
    const bool stop = co_await options_.askStop(window_);
    if (!self) co_return;
    asking_ = false;
    if (!stop || !window_) co_return;
    closing_ = true;
    window_->close();
}

QCoro::Task<> DesktopPresence::requestQuit()
{
    if (watching()) {
        if (asking_) co_return;
        QPointer<DesktopPresence> self(this);
        asking_ = true;
        if (window_ && !window_->isVisible()) bringBack();
        const bool stop = co_await options_.askStop(window_);
        if (!self) co_return;
        asking_ = false;
        if (!stop) co_return;
    }
    closing_ = true;
    if (window_) window_->close();
    options_.quit();
}
