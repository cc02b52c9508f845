/*
 * Builds the gear section's list screen and answers two questions about gear: who may edit it, and
 * how many items need attention. The page builder reads types, flagged items and edit rights from
 * the store, then lays out the flagged rows, the type rows and, for editors, a button that creates
 * a type. Tapping a row pushes the item's or type's page onto the page stack, handing on just the
 * id.
 */
#include "ui/gear/gear_screen.h"

#include "gear/gear_lists.h"
#include "model/ids.h"
#include "services/repo.h"
#include "ui/gear/gear_icons.h"
#include "ui/gear/gear_item_page.h"
#include "ui/gear/gear_type_editor.h"
#include "ui/gear/gear_type_page.h"
#include "ui/gear/gear_colours.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/theme/display_theme.h"

#include <QPushButton>
#include <QVBoxLayout>

// With nobody signed in the person is empty and the answer is no, so canEdit only ever sees a real
// person.
bool gearMayEdit(const Repo& repo)
{
    const auto me = repo.signedInPerson();
    return me && GearRules::canEdit(*me);
}

// Counts the same list that the screen shows under its attention heading, through a cached count
// under the key "gear".
int GearScreen::attention(const Repo& repo)
{
    return MxRepo::cachedCount(repo, QStringLiteral("gear"),
                               [&repo] { return int(GearLookups::gearAttention(repo, MxRepo::today(repo)).size()); });
}

GearScreen::GearScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gear-screen"));
    page_ = new BuiltPage(repo, QStringLiteral("Gear"), [&repo](BuiltPage* self) -> QWidget* {
        const QList<GearType> types = GearLookups::gearTypes(repo);
        const QString today = MxRepo::today(repo);
        const bool mayEdit = gearMayEdit(repo);
        // Only viewers stop here; an editor goes on even with no types, because the button for
        // adding the first one is further down.
        if (types.isEmpty() && !mayEdit) return new EmptyHint(QStringLiteral("inventory_2"), QStringLiteral("No gear yet"));
        auto* body = new PageBody(760);
        const QList<GearLookups::GearAttention> attention = GearLookups::gearAttention(repo, today);
        if (!attention.isEmpty()) {
            body->addWidget(new GearHeading(QStringLiteral("Needs attention"), int(attention.size()), displayThemeOf(nullptr).look.warn));
            for (const auto& entry : attention) {
                // Copied out because the tap handler runs long after this loop and its entry
                // reference are gone.
                const QString itemId = entry.item.id();
                // The dot takes its tone from the first flag, so each entry must carry at least
                // one.
                auto* row = new GearRow(entry.type.name() + u' ' + entry.item.label(entry.type),
                                        {.subtitle = GearLists::attentionSubtitle(repo, entry),
                                         .dot = GearColours::of(GearLists::toneOf(entry.flags.first().severity)),
                                         .onTap = [self, &repo, itemId] { pushPage(self, new GearItemPage(repo, itemId)); }});
                row->setObjectName(QStringLiteral("gear-flag-") + itemId);
                body->addWidget(row);
            }
        }
        body->addWidget(new GearHeading(QStringLiteral("Types"), int(types.size()), displayThemeOf(nullptr).scheme.onSurfaceVariant));
        for (const GearType& type : types) {
            const QString typeId = type.id();
            auto* row = new GearRow(type.name(), {.subtitle = GearLists::typeLine(repo, type, today),
                                                  .leading = new GearTypeIcon(type.name()),
                                                  .onTap = [self, &repo, typeId] { pushPage(self, new GearTypePage(repo, typeId)); }});
            row->setObjectName(QStringLiteral("gear-type-") + typeId);
            body->addWidget(row);
        }
        if (types.isEmpty()) body->addWidget(new GearRow(QStringLiteral("No gear types yet"), {.subtitle = QStringLiteral("Add the first type below.")}));
        if (mayEdit) {
            auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("New gear type"));
            add->setObjectName(QStringLiteral("gear-new-type"));
            add->setFlat(true);
            // The count of existing types becomes the new type's order: with 4 types present it is
            // 4.
            const int order = int(types.size());
            QObject::connect(add, &QPushButton::clicked, self, [self, &repo, order] {
                // Rights are asked again at the click, since they may have changed after the
                // button was built.
                if (!gearMayEdit(repo)) return;
                const QString id = QStringLiteral("gearType:") + newId();
                // The record is written before the editor opens, as the editor looks the type up
                // by id and shows a not found hint without it.
                repo.patch(GearType::recordType, id, GearLists::newTypeFields(order));
                pushPage(self, new GearTypeEditor(repo, id));
            });
            auto* line = new QHBoxLayout;
            line->addWidget(add);
            line->addStretch();
            auto* holder = new QWidget;
            holder->setLayout(line);
            body->addWidget(holder);
        }
        body->columnLayout()->addStretch();
        return body;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}
