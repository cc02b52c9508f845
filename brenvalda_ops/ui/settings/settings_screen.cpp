/*
 * Builds the settings page: the display mode, the way to the privacy page and a section for those
 * who may change the creator keys. The page is built once, in the constructor when services are
 * handed in, otherwise on being shown, with the services found through AppScope. scaffold_ tells
 * the two cases apart, as it stays null until build() has run.
 */
#include "ui/settings/settings_screen.h"

#include "model/person.h"
#include "model/settings.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "ui/display_mode/display_mode_bar.h"
#include "ui/settings/global_settings_section.h"
#include "ui/settings/privacy_screen.h"
#include "ui/settings/settings_parts.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"

#include <QVBoxLayout>

SettingsScreen::SettingsScreen(AppServices* services, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settings-screen"));
    // The layout has to exist before build(), which adds the scaffold to it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (services) build(*services);
}

void SettingsScreen::showEvent(QShowEvent* event)
{
    // Later shows find scaffold_ set and build nothing more. When no services are found the page
    // stays empty and the next show tries again.
    if (!scaffold_)
        if (AppServices* services = AppScope::of(this)) build(*services);
    QWidget::showEvent(event);
}

void SettingsScreen::build(AppServices& services)
{
    Repo& repo = services.repo();
    PageBody* body = SettingsParts::listBody();

    bar_ = new DisplayModeBar(services.uiPrefs());
    auto* display = new ListEntry(QStringLiteral("Display"), {.icon = QStringLiteral("brightness_6"),
                                                               .subtitleView = bar_,
                                                               .subtitleGap = 6,
                                                               .sideInset = 0,
                                                               .tappable = false});
    display->setObjectName(QStringLiteral("settings-display"));
    body->addWidget(display);

    auto* privacy = new ListEntry(QStringLiteral("Privacy and legal"),
                                  {.icon = QStringLiteral("privacy_tip"),
                                   .subtitle = QStringLiteral("What the app keeps, other services it can contact, your rights"),
                                   .sideInset = 0});
    privacy->setObjectName(QStringLiteral("settings-privacy"));
    connect(privacy, &TapArea::tapped, this, [this] { pushPage(this, new PrivacyScreen); });
    body->addWidget(privacy);

    // The creator's section comes and goes with the signed-in person's roles.
    body->addWidget(new RepoBuilder(repo, [&repo]() -> QWidget* {
        const SyncRecord* me = repo.me();
        // Without a signed-in record there is no Person to make, so null is tested first. The
        // lambda holds the store by reference, so the store must outlive the builder.
        if (!me || !GlobalSettings::canChangeCreatorKeys(Person(*me))) return nullptr;
        return new GlobalSettingsSection(repo);
    }));

    scaffold_ = new PageScaffold(QStringLiteral("Settings"), body, this);
    layout()->addWidget(scaffold_);
}
