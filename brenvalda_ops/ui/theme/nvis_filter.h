#pragma once

// The NVIS colour filter: red, green and blue scaled by 0.55 over every window of the
// application (dialogs, sheets, menus and tooltips included), opacity kept.

#include "services/display_mode.h"

class QWidget;

namespace NvisFilter {

void setActive(bool active);
bool isActive();

// The filter layer of a window, or nullptr when the window has none.
QWidget* layerOf(const QWidget* window);

} // namespace NvisFilter

// The content itself for day and night; for NVIS the content under the filter. The filter lies
// over the content's window and every other window of the application, as the dialogs, sheets
// and menus opened from the content belong to it.
QWidget* withNvisFilter(ResolvedDisplay resolved, QWidget* content);
