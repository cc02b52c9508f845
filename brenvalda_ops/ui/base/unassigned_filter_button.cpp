/*
 * Shows the state of a shared filter as icon, tooltip and badge, and edits it through a popup
 * menu. Menu actions change only the filter; its changed signal then runs refresh, so several
 * buttons on the same filter stay in step. The button holds a reference, so the filter must
 * outlive it.
 */
#include "ui/base/unassigned_filter_button.h"

#include "ui/base/unassigned_filter.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/menu_rows.h"
#include "ui/widgets/paint_kit.h"

#include <QMenu>
#include <QPainter>
#include <QStringList>

UnassignedFilterButton::UnassignedFilterButton(UnassignedFilter& filter, int iconSize, QWidget* parent)
    : QToolButton(parent), filter_(filter), iconSize_(iconSize)
{
    setObjectName(QStringLiteral("unassigned-filter"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setIconSize(QSize(iconSize, iconSize));
    // An icon size of 24 gives a button of 38 by 34, which leaves room for the badge at the
    // corner.
    setFixedSize(iconSize + 14, iconSize + 10);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("unassigned-filter-menu"));
    useTouchMenuRows(menu);
    setMenu(menu);
    // The rows are made anew at each opening, so the check marks are right even when the filter
    // was changed elsewhere. An empty filter checks the first row, and choosing a group there
    // unchecks it at the next opening.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const QList<PeopleGroup>& now = filter_.groups();
        QAction* all = menu->addAction(QStringLiteral("Show all"));
        all->setObjectName(QStringLiteral("unassigned-all"));
        all->setCheckable(true);
        all->setChecked(now.isEmpty());
        connect(all, &QAction::triggered, this, [this] { filter_.clear(); });
        menu->addSeparator();
        for (PeopleGroup g : menuGroups()) {
            QAction* a = menu->addAction(label(g));
            a->setObjectName(QStringLiteral("unassigned-") + key(g));
            a->setCheckable(true);
            a->setChecked(now.contains(g));
            connect(a, &QAction::triggered, this, [this, g] { filter_.toggle(g); });
        }
    });
    connect(&filter_, &UnassignedFilter::changed, this, &UnassignedFilterButton::refresh);
    refresh();
}

QList<PeopleGroup> UnassignedFilterButton::menuGroups()
{
    return {PeopleGroup::pilots, PeopleGroup::captain, PeopleGroup::copilot, PeopleGroup::technician,
            PeopleGroup::nurse,  PeopleGroup::medic,   PeopleGroup::alpineRescuer};
}

QString UnassignedFilterButton::badgeText() const
{
    const int n = static_cast<int>(filter_.groups().size());
    return n == 0 ? QString() : QString::number(n);
}

void UnassignedFilterButton::refresh()
{
    const QList<PeopleGroup>& groups = filter_.groups();
    setIcon(materialIcon(groups.isEmpty() ? QStringLiteral("filter_list") : QStringLiteral("filter_list_alt")));
    if (groups.isEmpty()) {
        setToolTip(QStringLiteral("Unassigned: show all"));
    } else {
        QStringList names;
        // Names follow the order in which the groups were added, not the order of the menu.
        for (PeopleGroup g : groups) names.append(label(g));
        setToolTip(QStringLiteral("Unassigned: ") + names.join(QStringLiteral(", ")));
    }
    update();
}

void UnassignedFilterButton::paintEvent(QPaintEvent* event)
{
    // The base class paints first so that the badge lies over the icon.
    QToolButton::paintEvent(event);
    const QString badge = badgeText();
    if (badge.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = displayThemeOf(this).scheme;
    // In a button 38 wide the dot runs from x = 23 to 37, one pixel short of the right edge.
    const QRectF dot(width() - 15, 1, 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(s.error);
    p.drawEllipse(dot);
    QFont f = font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(s.onError);
    paintLabel(p, dot, Qt::AlignCenter, badge);
}
