/*
 * Builds one row per entry index it is given, in that order, and reports a choice through the
 * bottom sheet around it. A tap closes that sheet with the section's index; a long press goes
 * through mark(), which hands the preference to the callback and moves the AUTO mark. The two
 * share marks_: the constructor fills it with each row's mark, and mark() shows or hides them
 * later.
 */
#include "ui/shell/map_sheet.h"

#include "ui/shell/auto_mark.h"
#include "ui/shell/nav_marks.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Shell {

MapSheet::MapSheet(const QList<Section>& sections, QList<int> entries, int current, int marked,
                   std::function<void(Group, int)> setPreferred, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), marked_(marked), setPreferred_(std::move(setPreferred))
{
    setObjectName(QStringLiteral("map-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(0);
    for (int index : entries_) {
        const Section& s = sections[index];
        auto* entry = new TapArea(this);
        entry->setObjectName(QStringLiteral("map-sub-") + s.id);
        // The current page and the preferred one are independent: this colours the row, while
        // marked_ places the AUTO mark, possibly on another row.
        const bool selected = index == current;
        entry->setProperty("selected", selected);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(16);
        const ColorScheme& scheme = displayThemeOf(parent).scheme;
        auto* icon = tabIcon(s.icon, 0, false, false, 24, entry);
        icon->setColour(selected ? scheme.primary : scheme.onSurfaceVariant);
        row->addWidget(icon);
        auto* name = new QLabel(s.label, entry);
        name->setObjectName(QStringLiteral("map-sub-label"));
        if (selected) name->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.primary.name()));
        row->addWidget(name, 1);
        auto* autoMark = new AutoMark(false, entry);
        autoMark->setVisible(index == marked_);
        row->addWidget(autoMark);
        marks_.insert(index, autoMark);
        // The handlers keep the index, not s, which refers into the caller's list and may be gone
        // when the row is tapped.
        connect(entry, &TapArea::tapped, this, [this, index] {
            if (BottomSheet* sheet = BottomSheet::of(this)) sheet->close(index);
        });
        connect(entry, &TapArea::longPressed, this, [this, index] { mark(index); });
        column->addWidget(entry);
    }
}

void MapSheet::mark(int index)
{
    // Without a callback the mark still moves, but nobody is told of the choice.
    if (setPreferred_) setPreferred_(Group::map, index);
    marked_ = index;
    for (auto it = marks_.begin(); it != marks_.end(); ++it) it.value()->setVisible(it.key() == index);
}

} // namespace Shell
