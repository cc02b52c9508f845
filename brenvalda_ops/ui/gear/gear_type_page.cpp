/*
 * Builds the page of one gear type through a callback given to BuiltPage, which looks up the type
 * and its items afresh and returns the whole content. A missing type or an empty item list ends
 * the callback early with a hint; otherwise the expiry card comes first when there is one, then a
 * heading and one row per item. The handlers hold the Repo by reference and ids by value, so the
 * Repo must outlive the page, while a tap works from an id instead of a stored item.
 */
#include "ui/gear/gear_type_page.h"

#include "gear/gear_lists.h"
#include "model/ids.h"
#include "services/repo.h"
#include "ui/for_you/expiry_timeline.h"
#include "ui/gear/gear_colours.h"
#include "ui/gear/gear_item_page.h"
#include "ui/gear/gear_screen.h"
#include "ui/gear/gear_type_editor.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/gear_tag.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/scope_chip.h"
#include "util/dates.h"
#include "ui/theme/display_theme.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns nullptr when the type has no expiry field or when no item holds a date that parses, and
// the caller then adds no card. Otherwise the dated items become ForYouItem entries, with the item
// id kept in tab, and are drawn as one card.
QWidget* gearScreenTimeline(BuiltPage* self, Repo& repo, const GearType& type, const QList<GearItem>& items, const QString& today)
{
    const auto expiry = type.field(GearFieldKind::expiry);
    if (!expiry) return nullptr;
    QList<ForYouItem> dated;
    for (const GearItem& item : items) {
        const QString value = item.text(expiry->id);
        // Leaves out items whose date is missing or unreadable, so the text comparison below works
        // on values that parsed.
        if (!tryParseIsoDate(value)) continue;
        ForYouItem f;
        f.section = QStringLiteral("Gear");
        f.icon = GearLists::gearTypeIcon(type.name());
        f.title = type.name() + u' ' + item.label(type);
        f.tab = item.id();
        // Year-first ISO dates sort as text in date order, so no conversion is needed. An item
        // dated today still counts as valid; one dated yesterday is expired and urgent.
        const bool expired = value < today;
        f.subtitle = (expired ? QStringLiteral("Expired ") : QStringLiteral("Valid until ")) + formDate(value);
        f.urgent = expired;
        f.due = value;
        dated << f;
    }
    if (dated.isEmpty()) return nullptr;
    QWidget* card = expiryTimelineCard(
        ExpiryTimeline::of(dated, MxRepo::now(repo)),
        {.onOpen = [self, &repo](const QString& itemId) { pushPage(self, new GearItemPage(repo, itemId)); },
         .title = type.name() + QStringLiteral(" expiring"),
         .scope = DataScope::mine});
    card->setObjectName(QStringLiteral("gear-timeline-") + type.id());
    return card;
}

} // namespace

GearTypePage::GearTypePage(Repo& repo, const QString& typeId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gear-type-page"));
    page_ = new BuiltPage(repo, QString(), [&repo, typeId](BuiltPage* self) -> QWidget* {
        const auto type = GearLookups::gearType(repo, typeId);
        // Button and actions are cleared before the early return, so a type that has gone, or a
        // user without edit rights, keeps none from an earlier build.
        self->setFab(QString(), QString(), QString(), {});
        self->setActions({});
        if (!type) {
            self->scaffold()->setTitle(QString());
            return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Gear type not found"));
        }
        self->scaffold()->setTitle(type->name());
        const bool mayEdit = gearMayEdit(repo);
        if (mayEdit) {
            auto* tune = new QToolButton;
            tune->setObjectName(QStringLiteral("gear-edit-type"));
            tune->setIcon(materialIcon(QStringLiteral("tune")));
            tune->setToolTip(QStringLiteral("Fields of this type"));
            QObject::connect(tune, &QToolButton::clicked, self, [self, &repo, typeId] { pushPage(self, new GearTypeEditor(repo, typeId)); });
            self->setActions({tune});
            self->setFab(QStringLiteral("add"), QStringLiteral("Add item"), QStringLiteral("gear-add-item"), [self, &repo, typeId] {
                // Rights and type are checked again at the tap, because either can have changed
                // since the button was built.
                if (!gearMayEdit(repo) || !GearLookups::gearType(repo, typeId)) return;
                const QString id = QStringLiteral("gear:") + newId();
                // The record is written before its page is pushed, so the new page has an item to
                // look up by this id.
                repo.patch(GearItem::recordType, id, GearLists::newItemFields(repo, typeId));
                pushPage(self, new GearItemPage(repo, id));
            });
        }
        const QList<GearItem> items = GearLookups::gearItems(repo, typeId);
        if (items.isEmpty())
            return new EmptyHint(QStringLiteral("inventory_2"),
                                 mayEdit ? QStringLiteral("No items yet: add the first one.") : QStringLiteral("No items yet"));
        // Read once per build, so the timeline and the rows judge dates against the same day.
        const QString today = MxRepo::today(repo);
        auto* body = new PageBody(760);
        if (QWidget* timeline = gearScreenTimeline(self, repo, *type, items, today)) body->addWidget(timeline);
        body->addWidget(new GearHeading(QStringLiteral("Items"), int(items.size()), displayThemeOf(nullptr).scheme.onSurfaceVariant));
        for (const GearItem& item : items) {
            const GearLists::GearItemRow look = GearLists::itemRow(repo, *type, item, today);
            // Copied for the tap handler, which runs long after the loop variable is gone.
            const QString itemId = item.id();
            auto* row = new GearRow(look.title, {.subtitle = look.subtitle,
                                                 .dot = GearColours::of(look.dot),
                                                 .trailing = look.tag.isEmpty() ? nullptr : new GearTag(look.tag, GearColours::of(look.tagTone)),
                                                 .onTap = [self, &repo, itemId] { pushPage(self, new GearItemPage(repo, itemId)); }});
            row->setObjectName(QStringLiteral("gear-item-") + itemId);
            body->addWidget(row);
        }
        body->columnLayout()->addSpacing(72);
        body->columnLayout()->addStretch();
        return body;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}
