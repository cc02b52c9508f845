/*
 * An info item with a trigger still counts as a line to tick.
 */
#include "ui/checklists/checklist_section_parts.h"

#include "model/checklists.h"

#include <QColor>

namespace ChecklistSectionParts {

bool isInstruction(const ChecklistItem& item) { return item.has(ChecklistItem::flagInfo) && !item.trigger; }

} // namespace ChecklistSectionParts
