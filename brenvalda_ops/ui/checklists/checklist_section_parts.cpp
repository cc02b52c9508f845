#include "ui/checklists/checklist_section_parts.h"

#include "model/checklists.h"

#include <QColor>

namespace ChecklistSectionParts {

QString rgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha, 0, 'f', 2);
}

bool isInstruction(const ChecklistItem& item) { return item.has(ChecklistItem::flagInfo) && !item.trigger; }

} // namespace ChecklistSectionParts
