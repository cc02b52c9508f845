/*
 * Ties a section's open state to a memory shared by key. The constructor sets a starting state and
 * tries recall(); showEvent() tries again, because the memory may not be reachable until the
 * section is placed. Each toggle writes the new state back under the key.
 */
#include "ui/widgets/collapsible_section.h"

#include "services/section_memory.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"

CollapsibleSection::CollapsibleSection(const QString& key, const QString& title, CollapsibleSectionOptions options,
                                       QWidget* parent)
    : SectionCard(title, {.subtitle = options.summary, .icon = options.icon, .trailing = options.trailing, .collapsible = true},
                  parent),
      key_(key), fixedClosed_(options.fixedClosed)
{
    setObjectName(QStringLiteral("collapsible-") + key);
    if (!options.warning.isEmpty()) {
        auto* warning = new IconLabel(QStringLiteral("warning_amber"), 20, ScreenColours::now().orange);
        warning->setObjectName(QStringLiteral("section-warning"));
        warning->setToolTip(options.warning);
        insertHeaderWidget(-1, warning);
    }
    makeCollapsible(true);
    setOpen(!fixedClosed_ && options.initiallyOpen);
    // Connected after setOpen(), so the starting state is not stored as a choice.
    connect(this, &SectionCard::toggled, this, [this](bool isOpen) {
        // A choice made before the program's memory was reached is the section's own.
        recalled_ = true;
        if (SectionMemory* memory = SectionMemory::of(this)) memory->sections.insert(key_, isOpen);
    });
    recall();
}

void CollapsibleSection::recall()
{
    if (recalled_) return;
    // Most sections are made before they are placed; they find their program when first shown.
    const SectionMemory* memory = SectionMemory::of(this);
    if (!memory) return;
    // Set even when the key has no entry, so later showings leave the state alone.
    recalled_ = true;
    // A remembered state overrides initiallyOpen, but a fixed section stays closed whatever is
    // stored.
    if (const auto it = memory->sections.constFind(key_); it != memory->sections.constEnd()) setOpen(!fixedClosed_ && *it);
}

void CollapsibleSection::showEvent(QShowEvent* event)
{
    recall();
    SectionCard::showEvent(event);
}
