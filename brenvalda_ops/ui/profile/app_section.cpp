/*
 * Builds one settings card when constructed, with entries for sync, servers, appearance, password,
 * devices, sign-in code and version. The section keeps no state of its own: its slots hold a
 * reference to the application's services, which must outlive it, and read them when tapped. Only
 * the sync entry changes afterwards, following the sync service's signal. The sign-in code entry
 * is present only if somebody is signed in at construction.
 */
#include "ui/profile/app_section.h"

#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/display_mode/display_mode_bar.h"
#include "ui/profile/change_password.h"
#include "ui/profile/my_devices.h"
#include "ui/profile/servers_dialog.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/sign_in_qr.h"
#include "util/owned_coroutine.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCoro::Task<> appSectionManageServers(QWidget* context, Session& session)
{
    // exec() runs its own event loop until the dialog closes, so the local dialog lives long
    // enough and the task is already complete when the caller awaits it.
    ServersDialog dialog(session, context);
    dialog.exec();
    co_return;
}

} // namespace

AppSection::AppSection(AppServices& services, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("app-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new SectionCard(QStringLiteral("App settings"), {.icon = QStringLiteral("settings")});
    auto* syncNow = new QPushButton(QStringLiteral("Sync now"));
    syncNow->setObjectName(QStringLiteral("app-sync-now"));
    // A coroutine lambda keeps its captures in the closure and not in its frame, so the closure
    // has to outlive the whole run. That is why the coroutines here go through ownedSlot and are
    // not connected directly.
    connect(syncNow, &QPushButton::clicked, this, ownedSlot([&services]() -> QCoro::Task<> { co_await services.sync().syncNow(); }));
    auto* status = new ListEntry(services.sync().label(),
                                 {.icon = QStringLiteral("cloud"),
                                  .subtitle = QStringLiteral("Server: ") + services.session().serverAddress().value_or(QStringLiteral("-")),
                                  .trailing = syncNow, .tappable = false});
    status->setObjectName(QStringLiteral("app-sync"));
    // With status as the context the connection ends when the entry is deleted, so the captured
    // pointer is not used after that.
    connect(&services.sync(), &SyncService::changed, status, [status, &services] { status->titleLabel()->setText(services.sync().label()); });
    card->addWidget(status);
    auto* servers = new ListEntry(QStringLiteral("Servers"), {.icon = QStringLiteral("dns"),
                                                              .subtitle = QStringLiteral("Add a server address to use when the others do not answer")});
    servers->setObjectName(QStringLiteral("app-servers"));
    connect(servers, &TapArea::tapped, this, ownedSlot([this, &services]() -> QCoro::Task<> { co_await appSectionManageServers(this, services.session()); }));
    card->addWidget(servers);
    auto* look = new ListEntry(QStringLiteral("Appearance"), {.icon = QStringLiteral("brightness_6"),
                                                              .subtitleView = new DisplayModeBar(services.uiPrefs()),
                                                              .subtitleGap = 6, .tappable = false});
    card->addWidget(look);
    auto* password = new ListEntry(QStringLiteral("Change password"), {.icon = QStringLiteral("password")});
    password->setObjectName(QStringLiteral("app-password"));
    connect(password, &TapArea::tapped, this, ownedSlot([this, &services]() -> QCoro::Task<> { co_await changePassword(this, services.session()); }));
    card->addWidget(password);
    auto* devices = new ListEntry(QStringLiteral("My devices"), {.icon = QStringLiteral("devices"),
                                                                 .subtitle = QStringLiteral("Where you are signed in; log out the other devices")});
    devices->setObjectName(QStringLiteral("app-devices"));
    // Each tap makes a new screen for the page stack.
    connect(devices, &TapArea::tapped, this, [this, &services] { pushPage(this, new MyDevicesScreen(&services.session())); });
    card->addWidget(devices);
    // me decides only whether the entry exists; it is not kept for the tap.
    if (const std::optional<Person> me = services.repo().signedInPerson()) {
        auto* qr = new ListEntry(QStringLiteral("Sign-in QR code"), {.icon = QStringLiteral("qr_code"),
                                                                     .subtitle = QStringLiteral("Sign in another device of yours with one scan")});
        qr->setObjectName(QStringLiteral("app-sign-in-qr"));
        connect(qr, &TapArea::tapped, this, [this, &services] {
            // Asked again at the tap, since the person may have signed out or changed since the
            // card was built. With nobody signed in the tap does nothing.
            if (const std::optional<Person> person = services.repo().signedInPerson())
                showSignInQr(this, &services.session(), *person, true);
        });
        card->addWidget(qr);
    }
    card->addWidget(new ListEntry(QStringLiteral("Brenvalda Ops ") + services.version(),
                                  {.icon = QStringLiteral("info"),
                                   .subtitle = QStringLiteral("Data model 1 · ") + AppServices::platformKey(), .tappable = false}));
    // The card was made without a parent; adding it to the layout makes it a child of the section,
    // which then deletes it and its entries.
    layout->addWidget(card);
}
