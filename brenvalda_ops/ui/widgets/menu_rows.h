#pragma once

// Menus whose entries are touch targets: every row 48 high, with room on the left for a check
// mark. A style sheet's row height holds only once the row's padding is set as well.

class QMenu;

void useTouchMenuRows(QMenu* menu);
