/*
 * Ties the window, the tray icon and the desktop's notifications to one question, whether an alarm
 * service is being watched. watch() sets the service, and update() then runs on its changes to add
 * or remove the tray icon and announce alarms not seen before. What arrives goes through notify(),
 * which hands it to the caller's own function, the D-Bus service or the tray balloon. With D-Bus,
 * the id in the service's answer links a later click or closing to the notice. Close events pass
 * through eventFilter(), which holds them back while alarms are watched until closing_ is set.
 */
#include "ui/shell/desktop_presence.h"

#include "services/alarm_service.h"
#include "services/app_services.h"
#include "services/notice_watch.h"
#include "services/repo.h"
#include "ui/comms/comms_services.h"
#include "ui/comms/comms_screen.h"
#include "ui/shell/root_app.h"
#include "ui/widgets/dialogs.h"

#include "comms/comms.h"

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
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

// This string is both the bus name and the interface name in the calls below.
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
// The desktop entry and the icon the program is installed under.
const QString kDesktopEntry = QStringLiteral("it.brenvalda.ops");

// Clicking the notification runs its action "default"; the label is read out where shown.
const QString kDefaultAction = QStringLiteral("default");
const QString kOpenLabel = QStringLiteral("Open");

#ifdef BRENVALDA_HAVE_DBUS
QDBusConnection notificationBus(const QString& busAddress)
{
    // The address is part of the connection's name, so different buses stay apart and a later call
    // with the same address gets the same connection back. listenToDesktop() relies on this to
    // hear the bus that the notices are sent on.
    return busAddress.isEmpty() ? QDBusConnection::sessionBus()
                                : QDBusConnection::connectToBus(busAddress, QStringLiteral("brenvalda-notifications ") + busAddress);
}
#endif

// The service may read the body as markup: what others wrote is shown as the text it is.
QString plainBody(const QString& text) { return text.toHtmlEscaped(); }

// Raised where the window manager lets it, marked urgent on the desktop until the person
// comes to it (the urgency hint, a flashing task bar entry).
void askForAttention(QWidget* window)
{
    if (!window) return;
    if (!window->isVisible()) window->show();
    // Clears the minimised flag alone, so a maximised window comes back maximised.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
    QApplication::alert(window);
}

} // namespace

DesktopPresence::DesktopPresence(QWidget* window, DesktopPresenceOptions options)
    : QObject(window), window_(window), options_(std::move(options))
{
    // The functions filled in here can be called without a test. notify, openChat and openSection
    // stay empty when not given and are tested where they are used.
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
    if (!options_.attention) options_.attention = [this] { askForAttention(window_); };
    // The filter sees the window's close event before the window does, which is what lets
    // eventFilter() refuse it.
    window->installEventFilter(this);
}

// The icon is created without a parent, so nothing else deletes it.
DesktopPresence::~DesktopPresence() { delete tray_; }

void DesktopPresence::watch(AlarmService* service)
{
    if (service_) disconnect(service_, nullptr, this, nullptr);
    service_ = service;
    // Alarm ids are remembered per watch; a new service starts with an empty set.
    notified_.clear();
    if (service) {
        connect(service, &AlarmService::changed, this, &DesktopPresence::update);
        // Queued, so that update() runs from the event loop once the service is fully gone.
        // service_ is null by then, so the icon is removed and a window hidden in the tray comes
        // back.
        connect(service, &QObject::destroyed, this, &DesktopPresence::update, Qt::QueuedConnection);
        // Alarms that ring already when the watch starts are on the screen.
        for (const CrewAlarm& alarm : service->ringing()) notified_.insert(alarm.id);
    }
    // Must come after the loop above, or update() would announce the alarms that were already
    // ringing.
    update();
}

bool DesktopPresence::watching() const { return service_ && service_->isStarted(); }

bool DesktopPresence::windowInFront() const
{
    return window_ && window_->isVisible() && !window_->isMinimized() && window_->isActiveWindow();
}

// Can be run at any time and as often as wanted: it compares the present state with the wanted
// one. If the desktop has no tray yet, the next call while watching tries again.
void DesktopPresence::update()
{
    const bool watched = watching();
    if (watched && !tray_ && options_.trayAvailable()) {
        tray_ = new QSystemTrayIcon(QApplication::windowIcon());
        tray_->setObjectName(QStringLiteral("desktop-tray"));
        tray_->setToolTip(DesktopTexts::trayTip);
        // setContextMenu() does not take ownership of the menu, hence the connection below that
        // deletes it.
        auto* menu = new QMenu;
        menu->setObjectName(QStringLiteral("desktop-tray-menu"));
        QAction* open = menu->addAction(DesktopTexts::open);
        open->setObjectName(QStringLiteral("desktop-tray-open"));
        connect(open, &QAction::triggered, this, &DesktopPresence::bringBack);
        QAction* quit = menu->addAction(DesktopTexts::quit);
        quit->setObjectName(QStringLiteral("desktop-tray-quit"));
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle.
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
        // Recorded before the test for the window in front. An alarm that starts ringing while the
        // window is in front is thus counted as seen, and is not announced when the window is
        // minimised and the service reports its next change.
        notified_.insert(alarm.id);
        if (windowInFront()) continue;
        // The alarm screen lies over every page: the window in front is all it needs.
        notify({.key = QStringLiteral("alarm:") + alarm.id,
                .title = alarm.byName.isEmpty() ? DesktopTexts::alarm : DesktopTexts::alarm + QStringLiteral(" from ") + alarm.byName,
                .text = alarm.text,
                .urgency = DesktopNotice::Urgency::critical,
                .category = {},
                .open = {}});
    }
}

void DesktopPresence::startShellServices(AppServices& services, QWidget* shell)
{
    Repo* repo = &services.repo();
    // The services belong to the shell and may outlive this object, so their callbacks go through
    // a guarded pointer and do nothing once it is null.
    QPointer<DesktopPresence> self(this);
    startCommsServices(services, shell,
                       {.message = [self](const QString& chatId, const QString& from, const QString& text) {
                            if (self) self->messageArrived(chatId, from, text);
                        },
                        .mission = [self, repo](const ChatMessage& mission) {
                            if (self) self->missionArrived(mission.id(), mission.chatId(), mission.preview(*repo));
                        }});
    new NoticeWatch(services.repo(), [self](const QString& id, const QString& title, const QString& text) {
        if (self) self->noticeArrived(id, title, text);
    }, shell);
}

void DesktopPresence::messageArrived(const QString& chatId, const QString& from, const QString& text)
{
    if (windowInFront()) return;
    // The prefix keeps the kinds of notice apart, so a chat and a mission with equal ids do not
    // replace each other.
    notify({.key = QStringLiteral("chat:") + chatId,
            .title = from,
            .text = text.isEmpty() ? DesktopTexts::newMessage : text,
            .urgency = DesktopNotice::Urgency::normal,
            .category = QStringLiteral("im.received"),
            .open = [this, chatId] { openChat(chatId); }});
}

void DesktopPresence::missionArrived(const QString& messageId, const QString& chatId, const QString& text)
{
    // Whatever is in front: the person may be looking at another screen.
    const bool inFront = windowInFront();
    // Comes after windowInFront() was read, because the default attention() activates the window.
    // Asked afterwards, the test could find the window in front and the notification would be left
    // out.
    options_.attention();
    if (inFront) return;
    // The mission's alert lies over the pages until it is read; its chat is below it.
    notify({.key = QStringLiteral("mission:") + messageId,
            .title = DesktopTexts::mission,
            .text = text,
            .urgency = DesktopNotice::Urgency::critical,
            .category = {},
            .open = [this, chatId] { openChat(chatId); }});
}

void DesktopPresence::noticeArrived(const QString& noticeId, const QString& title, const QString& text)
{
    if (windowInFront()) return;
    notify({.key = QStringLiteral("notice:") + noticeId,
            .title = DesktopTexts::notice,
            .text = text.isEmpty() ? title : title + QLatin1Char('\n') + text,
            .urgency = DesktopNotice::Urgency::normal,
            .category = {},
            .open = [this] { openSection(QStringLiteral("ntc")); }});
}

void DesktopPresence::notify(DesktopNotice notice)
{
    if (options_.notify) {
        options_.notify(notice);
        return;
    }
#ifdef BRENVALDA_HAVE_DBUS
    notifyThroughDesktop(std::move(notice));
#else
    // Without a tray icon there is nothing to show a balloon from, and the notice is dropped.
    if (!tray_) return;
    tray_->showMessage(notice.title, notice.text, QApplication::windowIcon());
    // The balloon's click opens what the newest one names.
    disconnect(tray_, &QSystemTrayIcon::messageClicked, this, nullptr);
    connect(tray_, &QSystemTrayIcon::messageClicked, this, [this, open = std::move(notice.open)] {
        bringBack();
        if (open) open();
    });
#endif
}

// The desktop's notification service: sent without waiting, and to the service's name even
// while nobody holds it (the bus starts a notification service that waits to be asked). Its
// answer is the notification's id, by which a later one of the same key replaces it and a
// click on it is known.
void DesktopPresence::notifyThroughDesktop(DesktopNotice notice)
{
#ifdef BRENVALDA_HAVE_DBUS
    QDBusConnection bus = notificationBus(options_.notificationBus);
    if (!bus.isConnected()) return;
    // Subscribed before the notice is sent, so that a quick click on it is not missed.
    listenToDesktop();
    // The notification standard wants the urgency as a byte; a plain int would go out as a
    // different D-Bus type.
    QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(uchar(notice.urgency))},
                      {QStringLiteral("desktop-entry"), kDesktopEntry}};
    if (!notice.category.isEmpty()) hints.insert(QStringLiteral("category"), notice.category);
    QDBusMessage call = QDBusMessage::createMethodCall(kNotifications, kNotificationsPath, kNotifications, QStringLiteral("Notify"));
    // The argument types must match Notify's signature exactly, hence 0u and int(-1). An id of 0
    // asks for a new notification, another id replaces that one, and -1 leaves the display time to
    // the service. The actions are a flat list of pairs, key then label.
    call << QApplication::applicationDisplayName() << shownByKey_.value(notice.key, 0u) << kDesktopEntry << notice.title
         << plainBody(notice.text) << QStringList{kDefaultAction, kOpenLabel} << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, key = notice.key, open = std::move(notice.open)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<uint> reply = *done;
                // After a failed call nothing is recorded, so the next notice of this key does not
                // refer to an id that was never given.
                if (reply.isError()) return;
                const uint id = reply.value();
                // If a chat shows as 7, its next message is sent with 7, and normally 7 comes back
                // and its entry is overwritten. If the service answers 9 instead, the entry for 7
                // is dropped, as the key now belongs to 9.
                if (const auto before = shownByKey_.constFind(key); before != shownByKey_.cend() && *before != id)
                    opens_.remove(*before);
                shownByKey_.insert(key, id);
                // Stored even when open is empty, as for alarms: the entry is also what marks the
                // id as one of this program's.
                opens_.insert(id, open);
            });
#else
    Q_UNUSED(notice);
#endif
}

void DesktopPresence::listenToDesktop()
{
#ifdef BRENVALDA_HAVE_DBUS
    // A second subscription would deliver each click twice. The flag holds the result of the
    // connection, so a failed one is tried again with the next notice.
    if (listening_) return;
    QDBusConnection bus = notificationBus(options_.notificationBus);
    // The slots are matched by text at run time, so renaming them or changing their arguments
    // compiles but breaks the connection.
    listening_ = bus.connect(kNotifications, kNotificationsPath, kNotifications, QStringLiteral("ActionInvoked"), this,
                             SLOT(actionInvoked(uint, QString)));
    bus.connect(kNotifications, kNotificationsPath, kNotifications, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
#endif
}

void DesktopPresence::actionInvoked(uint id, const QString& action)
{
    // Every program's notifications are announced to all: only this program's are ours.
    const auto open = opens_.constFind(id);
    if (open == opens_.cend() || action != kDefaultAction) return;
    // Copied out of the hash, because the entry may be replaced or removed while the window comes
    // forward or the function runs.
    const std::function<void()> run = *open;
    bringBack();
    if (run) run();
}

void DesktopPresence::notificationClosed(uint id, uint)
{
    // An id not in opens_ belongs to another program or was already replaced.
    if (!opens_.remove(id)) return;
    for (auto it = shownByKey_.begin(); it != shownByKey_.end(); ++it)
        if (*it == id) {
            // With the key forgotten, its next notice is sent with id 0 and appears as a new one.
            shownByKey_.erase(it);
            break;
        }
}

void DesktopPresence::openChat(const QString& chatId)
{
    if (options_.openChat) options_.openChat(chatId);
    else if (auto* root = window_ ? window_->findChild<RootApp*>() : nullptr; root && root->shell()) {
        // The section is selected first, so that the chat opens on the page in view. Without a
        // shell in the window nothing happens.
        root->shell()->select(QStringLiteral("comms"));
        if (auto* comms = root->shell()->findChild<CommsScreen*>()) comms->openChat(chatId);
    }
}

void DesktopPresence::openSection(const QString& sectionId)
{
    if (options_.openSection) options_.openSection(sectionId);
    else if (auto* root = window_ ? window_->findChild<RootApp*>() : nullptr; root && root->shell())
        root->shell()->select(sectionId);
}

void DesktopPresence::bringBack()
{
    if (!window_) return;
    // Back as it was before it was minimised (maximised, say).
    if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool DesktopPresence::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Close && !closing_ && watching()) {
        // Needed besides returning true: QWidget::close() looks at whether the event was accepted,
        // and would hide the window if it was.
        event->ignore();
        if (tray_) {
            // The watch goes on in the tray; said once, where the window went.
            window_->hide();
            if (!toldInTray_) {
                toldInTray_ = true;
                notify({.key = QStringLiteral("tray"), .title = QApplication::applicationDisplayName(), .text = DesktopTexts::inTray,
                        .urgency = DesktopNotice::Urgency::low, .category = {}, .open = {}});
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
    // Further clicks on the close button while the question is open do not open a second one.
    if (asking_) co_return;
    QPointer<DesktopPresence> self(this);
    asking_ = true;
    const bool stop = co_await options_.askStop(window_);
    // This object may be destroyed while the question is open, so no member may be touched before
    // this test.
    if (!self) co_return;
    asking_ = false;
    if (!stop || !window_) co_return;
    // Set before close(), whose event would otherwise be caught by eventFilter() and lead to the
    // question again.
    closing_ = true;
    window_->close();
}

QCoro::Task<> DesktopPresence::requestQuit()
{
    // When no alarms are watched there is nothing to ask, and quitting goes straight ahead.
    if (watching()) {
        if (asking_) co_return;
        QPointer<DesktopPresence> self(this);
        asking_ = true;
        // The question is shown inside the window, so a window hidden in the tray has to come back
        // first.
        if (window_ && !window_->isVisible()) bringBack();
        const bool stop = co_await options_.askStop(window_);
        if (!self) co_return;
        asking_ = false;
        if (!stop) co_return;
    }
    // Besides letting the close event through, this keeps update() from bringing the window back
    // when the watch ends during the shutdown.
    closing_ = true;
    if (window_) window_->close();
    options_.quit();
}
