/*
 * Shows the LID presets kept on the settings record and writes an edited list back to it. The
 * builder is given build() to make the content, which reads the presets from the store on each
 * run, so no copy of them is kept in this widget.
 */
#include "ui/admin/global_lids_body.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/admin/lid_presets.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"

#include <QPointer>
#include <QVBoxLayout>

GlobalLidsBody::GlobalLidsBody(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("global-lids"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo, [this] { return build(); }, this);
    layout->addWidget(builder_);
    builder_->rebuild();
}

QWidget* GlobalLidsBody::build()
{
    // Without a settings record the card starts with an empty list.
    const SyncRecord* settings = Lookups::settingsRecord(repo_);
    const QList<LidPreset> presets = settings ? LidPreset::listOf(*settings) : QList<LidPreset>{};
    // The card's callback holds a guarded pointer, which turns null when the store is destroyed;
    // the reference would dangle.
    QPointer<Repo> store(&repo_);
    auto* body = new PageBody(760);
    body->addWidget(makeLidPresetsCard({
        .title = QStringLiteral("Global LIDs"),
        .subtitle = QStringLiteral("Visible in the flight log of every base, under \"Global lids\". Base-specific LIDs are set on each activity."),
        .presets = presets,
        .onChanged =
            [store](const QList<LidPreset>& next) {
                if (!store) return;
                JsonArray list;
                // The field's array is made from next alone, so next has to be the complete list,
                // not just the changed preset.
                for (const LidPreset& p : next) list.push_back(p.toJson());
                store->patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("lidPresets"), Json(std::move(list))}});
            },
    }));
    body->columnLayout()->addStretch();
    return body;
}

QWidget* makeGlobalLidsPage(Repo& repo)
{
    auto* page = new PageScaffold(QStringLiteral("Global LIDs"), new GlobalLidsBody(repo));
    page->setObjectName(QStringLiteral("global-lids-page"));
    return page;
}
