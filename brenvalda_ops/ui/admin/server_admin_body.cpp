/*
 * Shows the server page in two parts with different lifetimes. The upper part comes from build(),
 * which RepoBuilder calls again when a rebuild is due; the creator's cards sit below it in a
 * container of their own and are made once. The first show event sets up both parts and asks the
 * server for its versions, and the reply is kept in info_ for the next build. Each build also
 * queues placeCards(), so the cards follow the person signed in.
 */
#include "ui/admin/server_admin_body.h"

#include "ui/admin/server_group_card.h"
#include "ui/theme/display_theme.h"

#include "services/admin_api.h"
#include "ui/admin/admin_cards.h"

#include "ui/admin/server_settings_card.h"
#include "ui/admin/partners_card.h"

#include "model/admin_rules.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "services/flight_folder_links.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/ui_prefs.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/toggle_switch.h"
#include "util/dates.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

namespace {

// Parameters are taken by value because they must live in the coroutine's frame across the wait; a
// reference to something in the click handler could be gone by then. The button may be replaced
// meanwhile by a rebuild: the browser is still started, but a failure message is shown only while
// the button exists.
QCoro::Task<> serverPageOpenFolders(QPointer<QWidget> from, std::shared_ptr<ApiClient> client, std::function<bool(const QUrl&)> browser)
{
    const CallResult<QUrl> url = co_await tryCall(FlightFolderLinks::openDocuments(*client));
    QString failure;
    if (!url) failure = url.error();
    else if (!browser(*url)) failure = QStringLiteral("No browser could be started");
    if (from && !failure.isEmpty()) showMessage(from, QStringLiteral("Could not open the document folders: ") + failure, {.error = true});
}

} // namespace

// Only the empty layout is made here; the content waits for the first show.
ServerAdminBody::ServerAdminBody(PeopleServices services, UiPrefs* prefs, QWidget* parent)
    : QWidget(parent), services_(services), prefs_(prefs)
{
    setObjectName(QStringLiteral("server-admin-body"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ServerAdminBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the page becomes visible again, and a second run would add a
    // second set of widgets.
    if (started_) return;
    started_ = true;
    if (AppServices* app = AppScope::of(this)) {
        // What the constructor was given wins; the application only fills the gaps. The repo is
        // not filled in here, so the caller has to supply it.
        if (!services_.session) services_.session = &app->session();
        if (!prefs_) prefs_ = &app->uiPrefs();
    }
    // The creator's cards live outside the rebuilt part, so that a change in the store does not
    // drop settings being typed.
    auto* page = new PageBody(900);
    // From here on build() may be called, and cards_ is still null until the container is made
    // below.
    builder_ = new RepoBuilder(*services_.repo, [this] { return build(); });
    page->addWidget(builder_);
    cards_ = new QWidget;
    cards_->setObjectName(QStringLiteral("server-admin-cards"));
    auto* cardsLayout = new QVBoxLayout(cards_);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    page->addWidget(cards_);
    page->columnLayout()->addStretch();
    layout()->addWidget(page);
    placeCards();
    // Another place may change the switch's setting, so a change of the preferences rebuilds the
    // upper part too.
    if (prefs_) connect(prefs_, &UiPrefs::changed, builder_, &RepoBuilder::scheduleRebuild);
    if (services_.session && services_.session->client()) loadInfo();
}

QCoro::Task<> ServerAdminBody::loadInfo()
{
    QPointer<ServerAdminBody> self(this);
    // This copy keeps the client alive during the call, even if the page is destroyed while
    // waiting.
    std::shared_ptr<ApiClient> client = services_.session->client();
    const CallResult<JsonObject> reply = co_await tryCall(client->info());
    // The page can be closed before the reply arrives; no member may be touched after the wait
    // without this check.
    if (!self) co_return;
    // Set on failure as well, so that the next build replaces the progress bar with the message.
    infoDone_ = true;
    if (!reply) {
        info_ = QStringLiteral("Not reachable right now");
    } else {
        const JsonObject& info = *reply;
        const Json* appValue = info.if_contains("app");
        // A missing or malformed "app" becomes an empty object, so the text is still complete: a
        // reply with only serverVersion "2.1" reads "Server 2.1 · data model -" and "App: minimum
        // -, latest -".
        const JsonObject app = appValue && appValue->is_object() ? appValue->as_object() : JsonObject();
        info_ = QStringLiteral("Server ") + JsonMembers::str(info, "serverVersion").value_or(QStringLiteral("-")) +
                QStringLiteral(" · data model ") + JsonMembers::str(info, "dataModelVersion").value_or(QStringLiteral("-")) +
                QStringLiteral("\nApp: minimum ") + JsonMembers::str(app, "minVersion").value_or(QStringLiteral("-")) +
                QStringLiteral(", latest ") + JsonMembers::str(app, "latestVersion").value_or(QStringLiteral("-")) +
                QStringLiteral("\nCreators change app versions, download links, NOTAM keys and e-mail below.");
    }
    if (builder_) builder_->scheduleRebuild();
    Q_EMIT infoLoaded();
}

// Makes a fresh widget tree on each call and reads everything from the members and the repo.
// Anything that must survive a rebuild therefore belongs in a member or in the cards' container,
// not in these widgets.
QWidget* ServerAdminBody::build()
{
    const std::optional<Person> me = services_.repo->signedInPerson();
    const bool creator = AdminRules::canSeeServers(me);
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    if (creator) {
        auto* testing = new SectionCard(QStringLiteral("Testing"), {.icon = QStringLiteral("science")});
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(QStringLiteral("Act as all roles")));
        auto* sub = new QLabel(QStringLiteral("On: you act as Captain, Co-pilot, Technician, Medic, Nurse and Alpine rescuer at once, and the duty "
                                              "to-dos show every role. Off: only as your own roles. Full admin rights either way."));
        sub->setWordWrap(true);
        sub->setProperty("muted", true);
        texts->addWidget(sub);
        h->addLayout(texts, 1);
        auto* toggle = new ToggleSwitch;
        toggle->setObjectName(QStringLiteral("creator-all-roles"));
        toggle->setAccessibleName(QStringLiteral("Act as all roles"));
        // Without preferences the switch shows on but is disabled, since there is nowhere to store
        // a change.
        toggle->setChecked(prefs_ ? prefs_->creatorActsAsAllRoles() : true);
        toggle->setEnabled(prefs_ != nullptr);
        // The handler holds the preferences pointer itself and is tied to the switch, so it ends
        // with the switch at a rebuild.
        UiPrefs* prefs = prefs_;
        connect(toggle, &QAbstractButton::toggled, toggle, [prefs](bool on) {
            if (prefs) prefs->setCreatorActsAsAllRoles(on);
        });
        h->addWidget(toggle);
        testing->addWidget(row);
        bodyLayout->addWidget(testing);
    }
    auto* server = new SectionCard(QStringLiteral("Server"), {.icon = QStringLiteral("dns")});
    auto* address = new QLabel(client ? client->baseUrl() : QStringLiteral("-"));
    address->setObjectName(QStringLiteral("server-address"));
    server->addWidget(address);
    // Three states: no client gives just "-" as address, a client without a reply yet gives the
    // bar, and afterwards info_ is shown, whether versions or the failure text.
    if (client && !infoDone_) {
        auto* bar = new QProgressBar;
        // Equal minimum and maximum of 0 make Qt draw a busy indicator instead of a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        server->addWidget(bar);
    } else if (client) {
        auto* info = new QLabel(info_);
        info->setObjectName(QStringLiteral("server-info"));
        info->setWordWrap(true);
        server->addWidget(info);
    }
    if (client) {
        auto* folders = new QPushButton(materialIcon(QStringLiteral("open_in_browser")), QStringLiteral("Open the document folders in the browser"));
        folders->setObjectName(QStringLiteral("server-open-folders"));
        connect(folders, &QPushButton::clicked, folders, [this, folders, client] {
            // The repo pointer is copied into the inner function, so the pending call does not
            // reach back into this page.
            serverPageOpenFolders(folders, client, [repo = services_.repo](const QUrl& url) { return LinkOpener::open(*repo, url); });
        });
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(folders);
        rowLayout->addStretch();
        server->addWidget(row);
    }
    bodyLayout->addWidget(server);
    // Queued, so that the cards are changed only after this build has returned to the builder. A
    // change of the signed-in person's rights thereby shows or hides them without a direct call.
    if (cards_) QMetaObject::invokeMethod(this, &ServerAdminBody::placeCards, Qt::QueuedConnection);
    return body;
}

void ServerAdminBody::placeCards()
{
    if (!cards_) return;
    const std::optional<Person> me = services_.repo->signedInPerson();
    const bool creator = AdminRules::canSeeServers(me);
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (creator && client && !cardsMade_) {
        // Set once and never cleared here: later calls change only the visibility, and settings
        // being typed stay in the hidden cards.
        cardsMade_ = true;
        cards_->layout()->addWidget(new ServerSettingsCard(client));
        cards_->layout()->addWidget(new ServerGroupCard(client));
        cards_->layout()->addWidget(new PartnersCard(client));
    }
    // Needs both a creator and a client; losing either hides the container but does not destroy
    // the cards.
    cards_->setVisible(creator && client);
}
