#pragma once

// The NVIS colour filter: red, green and blue scaled by 0.55 over every window of the
// application (dialogs, sheets, menus and tooltips included), opacity kept.

class QWidget;

namespace NvisFilter {

void setActive(bool active);
bool isActive();

// The filter layer of a window, or nullptr when the window has none.
QWidget* layerOf(const QWidget* window);

} // namespace NvisFilter
