#pragma once

// Small looks the section view and its lines share.

#include <QString>

class QColor;
struct ChecklistItem;

namespace ChecklistSectionParts {

// A line that only informs: no number, no box, nothing to tick.
bool isInstruction(const ChecklistItem& item);

} // namespace ChecklistSectionParts
