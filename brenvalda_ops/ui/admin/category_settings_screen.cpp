/*
 * Draws a card per activity category with a switch per setting, and writes a flipped switch to the
 * single company settings record. The content comes from build(), which the RepoBuilder calls; the
 * constructor asks for the first one. The switches hold no state of their own beyond what build()
 * reads from the repo.
 */
#include "ui/admin/category_settings_screen.h"

#include "duty/activity_category.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

CategorySettingsScreen::CategorySettingsScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("category-settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo, [this] { return build(); }, this);
    layout->addWidget(builder_);
    builder_->rebuild();
}

QWidget* CategorySettingsScreen::build()
{
    // Worked out once per build, so a change of the signed-in person shows in the switches only
    // after the next one.
    const bool mayEdit = canEditCategorySettings(repo_.signedInPerson());
    auto* body = new PageBody(760);
    auto* note = new QLabel(QStringLiteral("Every activity picks a category; these settings apply to all activities of it."));
    note->setWordWrap(true);
    body->addWidget(note);
    QPointer<Repo> store(&repo_);
    for (ActivityCategory category : allActivityCategories) {
        auto* card = new SectionCard(label(category));
        card->setObjectName(QStringLiteral("category-") + key(category));
        for (const CategorySetting& setting : CategorySettings::all()) {
            auto* row = new QWidget(card);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            auto* texts = new QVBoxLayout;
            texts->addWidget(new QLabel(setting.title, row));
            auto* help = new QLabel(setting.description, row);
            help->setProperty("muted", true);
            help->setWordWrap(true);
            texts->addWidget(help);
            h->addLayout(texts, 1);
            auto* toggle = new ToggleSwitch(row);
            toggle->setObjectName(QStringLiteral("category-") + key(category) + u'-' + setting.key);
            // Set before the signal is connected, so that showing the stored value cannot trigger
            // a write.
            toggle->setChecked(CategorySettings::valueOf(repo_, category, setting));
            toggle->setEnabled(mayEdit);
            // Only the key is captured and the setting is looked up again on a flip, so the
            // handler does not depend on how long the loop's reference stays valid.
            const QString settingKey = setting.key;
            connect(toggle, &ToggleSwitch::toggled, toggle, [store, category, settingKey](bool on) {
                if (!store) return;
                for (const CategorySetting& s : CategorySettings::all())
                    if (s.key == settingKey)
                        store->patch(QStringLiteral("settings"), QStringLiteral("settings"),
                                     {{QStringLiteral("categorySettings"), Json(CategorySettings::withValue(*store, category, s, on))}});
            });
            h->addWidget(toggle);
            card->addWidget(row);
        }
        body->addWidget(card);
    }
    body->columnLayout()->addStretch();
    return new PageScaffold(QStringLiteral("Activity category settings"), body);
}
