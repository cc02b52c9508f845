/*
 * Shows what CAMO requires of one helicopter at a time: its maintenance work and its parts, each
 * in a collapsible section. The only state kept is the picked helicopter; a click on a chip stores
 * it and rebuilds the page, which reads the lists from the repo again. Both lists are narrowed to
 * entries whose source is camo, and the dialogs opened here are given that same source. Buttons
 * and tappable rows exist only where mxCanEdit allows editing.
 */
#include "ui/maintenance/mx_camo_screen.h"

#include "ui/maintenance/mx_screens.h"
#include "maintenance/mx_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/heli_chips.h"
#include "ui/maintenance/mx_screen.h"
#include "ui/maintenance/mx_expiries.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton* mxScreensTextButton(const QString& icon, const QString& text, const QString& key)
{
    auto* b = new QPushButton(materialIcon(icon), text);
    b->setObjectName(key);
    return b;
}

// Sets the status without looking at the present one, so it is up to the callers to offer it just
// for parts that are still needed.
void mxScreensRequest(Repo& repo, const QString& partId)
{
    repo.patch(MxPart::recordType, partId, FieldChanges().set(QStringLiteral("status"), key(MxPartStatus::toOrder)));
}

// The repairs and maintenance CAMO requires; they show in Expiries.
QWidget* mxCamoItemsSection(Repo& repo, const QString& heliId, bool editor)
{
    // Items with another source are dropped before anything is shown, so the number in the
    // section's summary counts CAMO items alone.
    QList<MxItem> items;
    for (const MxItem& i : MaintenancePlanLookups::mxItems(repo, false, {.helicopterId = heliId}))
        if (i.source() == MxSource::camo) items.append(i);
    auto* itemsSection = new CollapsibleSection(QStringLiteral("mx.camo.items.") + heliId, QStringLiteral("Required repairs and maintenance"),
                                                {.icon = QStringLiteral("assignment"),
                                                 .summary = items.isEmpty() ? QStringLiteral("None defined") : QString::number(items.size()),
                                                 .initiallyOpen = true});
    for (const MxItem& item : items) {
        // An item may have a due date, due hours, both or neither. The parts present are joined
        // with dots, and the closing words stand alone when there is no limit at all.
        QStringList sub;
        if (const auto due = item.dueDate()) sub << formDate(*due);
        if (const auto h = item.dueHours()) sub << mxHours(*h) + QStringLiteral(" h");
        sub << QStringLiteral("in Expiries");
        auto* row = new ListEntry(item.label(), {.subtitle = sub.join(QStringLiteral(" · ")), .dense = true, .tappable = editor});
        row->setObjectName(QStringLiteral("mx-camo-item-") + item.id());
        mxScreensLead(row, new IconLabel(QStringLiteral("assignment"), 18, MxColours::soon()));
        const QString id = item.id();
        // Without editing rights the row is neither tappable nor connected. The record is fetched
        // again at the tap, so the dialog starts from the item's present state and not from the
        // one listed; if the record is gone, nothing opens.
        if (editor)
            QObject::connect(row, &ListEntry::tapped, row, [row, &repo, id, heliId] {
                if (const SyncRecord* r = repo.get(id))
                    showMxItemDialog(row, repo, heliId, {.item = MxItem(*r), .source = MxSource::camo});
            });
        itemsSection->addWidget(row);
    }
    if (editor) {
        auto* add = mxScreensTextButton(QStringLiteral("add"), QStringLiteral("Add required work"), QStringLiteral("mx-camo-add-item"));
        // No item is passed here, unlike in the row's handler, which hands over the existing one.
        QObject::connect(add, &QPushButton::clicked, add, [add, &repo, heliId] { showMxItemDialog(add, repo, heliId, {.source = MxSource::camo}); });
        itemsSection->addWidget(add);
    }
    return itemsSection;
}

// The parts CAMO asks for, each to request while still needed, and the buttons under them.
QWidget* mxCamoPartsSection(Repo& repo, const QString& heliId, bool editor)
{
    // Narrowed to CAMO parts in the same way as the items above, so summary, rows and requests all
    // cover the same set.
    QList<MxPart> parts;
    for (const MxPart& p : MaintenancePlanLookups::mxParts(repo, heliId))
        if (p.source() == MxSource::camo) parts.append(p);
    auto* partsSection = new CollapsibleSection(QStringLiteral("mx.camo.parts.") + heliId, QStringLiteral("Parts needed"),
                                                {.icon = QStringLiteral("inventory_2"),
                                                 .summary = parts.isEmpty() ? QStringLiteral("None defined") : QString::number(parts.size()),
                                                 .initiallyOpen = true});
    // Gathers the ids of the rows that get a Request button, so that "Request all" acts on exactly
    // those parts. For a reader without editing rights it stays empty.
    QStringList needed;
    for (const MxPart& part : parts) {
        const QString id = part.id();
        QWidget* trailing = nullptr;
        if (editor && part.status() == MxPartStatus::needed) {
            needed << id;
            auto* request = new QPushButton(QStringLiteral("Request"));
            request->setObjectName(QStringLiteral("mx-camo-request-") + id);
            QObject::connect(request, &QPushButton::clicked, request, [&repo, id] { mxScreensRequest(repo, id); });
            trailing = request;
        }
        auto* row = new ListEntry(QString::number(part.quantity()) + QStringLiteral(" × ") + part.label(),
                                  {.subtitle = label(part.status()), .trailing = trailing, .dense = true, .tappable = editor});
        row->setObjectName(QStringLiteral("mx-camo-part-") + id);
        mxScreensLead(row, new MxDot(mxPartColour(part.status())));
        // As with the items, the part is read again at the tap, because its status may have moved
        // on since the row was built.
        if (editor)
            QObject::connect(row, &ListEntry::tapped, row, [row, &repo, id, heliId] {
                if (const SyncRecord* r = repo.get(id)) showMxPartDialog(row, repo, heliId, {.part = MxPart(*r), .source = MxSource::camo});
            });
        partsSection->addWidget(row);
    }
    if (editor) {
        auto* buttons = new QWidget;
        auto* b = new QHBoxLayout(buttons);
        b->setContentsMargins(0, 0, 0, 0);
        auto* add = mxScreensTextButton(QStringLiteral("add"), QStringLiteral("Add part"), QStringLiteral("mx-camo-add-part"));
        QObject::connect(add, &QPushButton::clicked, add, [add, &repo, heliId] { showMxPartDialog(add, repo, heliId, {.source = MxSource::camo}); });
        b->addWidget(add);
        // The button appears only if at least one part can be requested.
        if (!needed.isEmpty()) {
            auto* all = mxScreensTextButton(QStringLiteral("shopping_cart"), QStringLiteral("Request all"), QStringLiteral("mx-camo-request-all"));
            // The ids are copied when the page is built, so a part added later is covered only
            // after the next rebuild. Each part gets its own patch: three needed parts make three
            // patches.
            QObject::connect(all, &QPushButton::clicked, all, [&repo, needed] {
                for (const QString& id : needed) mxScreensRequest(repo, id);
            });
            b->addWidget(all);
        }
        b->addStretch();
        partsSection->addWidget(buttons);
    }
    return partsSection;
}

} // namespace

MxCamoScreen::MxCamoScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-camo-screen"));
    screen_ = new MxScreen(repo, QStringLiteral("CAMO"), [this, &repo](MxScreen*, QVBoxLayout* page) {
        const bool editor = MxRepo::mxCanEdit(repo);
        const QList<Helicopter> helicopters = Lookups::helicopters(repo);
        // The pick counts only while its helicopter is in the list; otherwise the first one is
        // shown. picked_ itself is left alone, so a helicopter that comes back into the list is
        // shown again.
        std::optional<QString> shown;
        for (const Helicopter& h : helicopters)
            if (picked_ && h.id() == *picked_) shown = h.id();
        if (!shown && !helicopters.isEmpty()) shown = helicopters.front().id();
        page->addWidget(mxBanner(repo, QStringLiteral("CAMO defines what a helicopter needs; it appears in Expiries and Parts order")));
        // The chips get the helicopter actually shown, not picked_, so the first one is marked
        // even before anyone has picked. The callback must store the id before the rebuild, as the
        // page function reads it.
        page->addWidget(new HeliChips(repo, shown, [this](const QString& id) {
            picked_ = id;
            screen_->rebuild();
        }));
        // Reached with no helicopters: HeliChips has already put its notice on the page, and the
        // sections below need an id.
        if (!shown) return;
        const QString heliId = *shown;
        page->addWidget(mxCamoItemsSection(repo, heliId, editor));
        page->addWidget(mxCamoPartsSection(repo, heliId, editor));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}
