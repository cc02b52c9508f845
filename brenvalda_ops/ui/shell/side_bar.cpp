/*
 * Builds a narrow vertical bar with a button for each primary section and one for each group that
 * has further sections, and opens a panel beside it listing a group's sections. Hovering, tapping
 * or the right arrow on a group button leads to openFlyOut; choosing an entry closes the panel and
 * passes the section's index to the select callback. Entering and leaving the buttons and the
 * panel arrive in eventFilter, which stops or starts one shared timer that closes the panel.
 * flyOut_ and openGroup_ are set and cleared together, so at most one panel is current. Marks are
 * refreshed in place through the object names given at build time.
 */
#include "ui/shell/side_bar.h"

#include "ui/shell/auto_mark.h"
#include "ui/shell/nav_marks.h"
#include "ui/shell/triple_tap_logo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/motto.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/tap_area.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace Shell {

// hideAfter is the grace period between the pointer leaving a group button or its panel and the
// panel closing. It has to be long enough to cross the gap between the two.
SideBar::SideBar(NavInputs inputs, QWidget* parent, std::chrono::milliseconds hideAfter)
    : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("side-bar"));
    fillSurface(this);
    setFixedWidth(88);
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(hideAfter);
    connect(&hideTimer_, &QTimer::timeout, this, &SideBar::closeFlyOut);

    // The column scrolls when the window is too short for every entry, with its scroll bar in
    // sight: the groups at its foot are there to be reached.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = makeScrollArea(this);
    scroll->setObjectName(QStringLiteral("side-bar-scroll"));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from entry to entry
    auto* rail = new QWidget;
    setScrollContent(scroll, rail);
    outer->addWidget(scroll);
    auto* column = new QVBoxLayout(rail);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(2);
    const auto home = in_.home;
    column->addWidget(new TripleTapLogo([home] { if (home) home(); }, [rail] { Motto::open(rail); }, rail, {}, in_.logoTaps),
                      0, Qt::AlignHCenter);
    column->addSpacing(6);
    addPrimaryEntries(rail, column);
    addGroupButtons(rail, column);
    column->addStretch(1);
    // The synchronisation state stays in sight at the foot of the bar, below the scrolling part.
    if (in_.syncBadge)
        if (QWidget* badge = in_.syncBadge()) {
            // The badge goes into the outer layout rather than the rail, so it does not scroll
            // away. As a child of the bar it is deleted with it.
            badge->setParent(this);
            outer->addWidget(badge, 0, Qt::AlignHCenter);
            outer->addSpacing(8);
        }
}

// Relies on the primary sections standing first in the list: the loop index is both the position
// in the bar and the index handed to select.
void SideBar::addPrimaryEntries(QWidget* rail, QVBoxLayout* column)
{
    const QList<Section>& sections = in_.sections;
    const int barCount = primaryCount(sections);
    for (int i = 0; i < barCount; ++i) {
        const Section& s = sections[i];
        auto* item = new NavButton(i == in_.current ? s.selectedIcon : s.icon, s.label, i == in_.current, marksOf(s),
                                   s.warn, rail);
        // showMarks finds the button again by this name, so the prefix and the id must stay the
        // same in both places.
        item->setObjectName(QStringLiteral("rail-") + s.id);
        const auto select = in_.select;
        connect(item, &TapArea::tapped, this, [select, i] { if (select) select(i); });
        column->addWidget(item);
    }
}

void SideBar::addGroupButtons(QWidget* rail, QVBoxLayout* column)
{
    const QList<Section>& sections = in_.sections;
    // On the home page the current index is -1, which would be out of range below; no group is
    // then shown as selected.
    const bool currentValid = in_.current >= 0 && in_.current < sections.size();
    bool separated = false;
    for (Group group : kGroups) {
        const QList<int> members = membersOf(group);
        if (members.isEmpty()) continue;
        // The divider is added just before the first group that has members, so a bar with primary
        // sections alone gets no line.
        if (!separated) {
            auto* line = new QFrame(rail);
            line->setFrameShape(QFrame::HLine);
            line->setObjectName(QStringLiteral("side-bar-divider"));
            column->addSpacing(4);
            column->addWidget(line);
            column->addSpacing(4);
            separated = true;
        }
        // A primary section may carry a group too; it lights its own button and not the group's.
        const bool selected = currentValid && !sections[in_.current].primary && sections[in_.current].group == group;
        column->addWidget(groupButton(group, members, selected, rail));
    }
}

QWidget* SideBar::groupButton(Group group, const QList<int>& members, bool selected, QWidget* rail)
{
    auto* button = new NavButton(iconName(group), caption(group), selected, marksOf(in_.sections, members), false, rail);
    button->setObjectName(QStringLiteral("group-") + key(group));
    button->setToolTip(label(group));
    // It opens the panel of the group's pages.
    setAccessibleRole(button, QAccessible::ButtonMenu);
    button->setAccessibleName(groupName(group, members));
    button->installEventFilter(this);
    // A tap on a group whose panel is already open leaves it open, because openFlyOut returns
    // early for the same group.
    connect(button, &TapArea::tapped, this, [this, group, button] {
        openFlyOut(group);
        // From the keyboard the panel's entries come next.
        if (button->hasFocus() && flyOut_)
            if (auto* first = flyOut_->findChild<TapArea*>()) first->setFocus(Qt::TabFocusReason);
    });
    groupButtons_.insert(group, button);
    return button;
}

QString SideBar::groupName(Group group, const QList<int>& members) const
{
    // A group named as a section of the bar ("Map") says what it opens, so that a screen reader
    // does not read out two entries of one name.
    const QString name = label(group);
    const QList<Section>& sections = in_.sections;
    const bool shared = std::any_of(sections.begin(), sections.begin() + primaryCount(sections),
                                    [&](const Section& s) { return s.label == name; });
    if (!shared) return name;
    // For a group "Map" with members "Areas" and "Routes", the spoken name becomes "Map · Areas ·
    // Routes".
    QStringList labels{name};
    for (int i : members) labels << sections[i].label;
    return labels.join(QStringLiteral(" · "));
}

SideBar::~SideBar()
{
    // The panel is filtered by this bar: unhooked first, so that the bar never looks at it
    // (through flyOut_) while it is half destroyed.
    if (QFrame* panel = flyOut_.data()) {
        flyOut_ = nullptr;
        panel->removeEventFilter(this);
        delete panel;
    }
}

// Returns indices into in_.sections, not positions within the group, so callers can pass them
// straight to select. Primary sections are left out, and labels that differ only in case keep
// their order from the list.
QList<int> SideBar::membersOf(Group group) const
{
    QList<int> out;
    for (int i = primaryCount(in_.sections); i < in_.sections.size(); ++i)
        if (in_.sections[i].group == group) out.append(i);
    std::stable_sort(out.begin(), out.end(), [this](int a, int b) {
        return in_.sections[a].label.compare(in_.sections[b].label, Qt::CaseInsensitive) < 0;
    });
    return out;
}

void SideBar::openFlyOut(Group group)
{
    // Stopped before the early return as well: a pointer that comes back from the panel to its own
    // button must cancel the pending close.
    hideTimer_.stop();
    if (openGroup_ == group && flyOut_) return;
    closeFlyOut();
    // Parented to the window because a child of the bar would be clipped to its 88 pixels.
    QWidget* host = window();
    auto* panel = new CardFrame(host);
    panel->setObjectName(QStringLiteral("flyout-") + key(group));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->installEventFilter(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(2);
    auto* title = new QLabel(label(group), panel);
    title->setProperty("textStyle", QStringLiteral("titleSmall"));
    column->addWidget(title);
    column->addSpacing(4);
    const QList<int> members = membersOf(group);
    const int preferred = in_.prefs.indexFor(group, in_.sections, members);
    for (int i : members) {
        const Section& s = in_.sections[i];
        auto* entry = new TapArea(panel);
        entry->setObjectName(QStringLiteral("fly-") + s.id);
        setAccessibleRole(entry, QAccessible::PageTab);
        setAccessibleSelected(entry, i == in_.current);
        entry->setAccessibleName(s.label);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(6, 2, 10, 2);
        row->setSpacing(8);
        auto* icon = tabIcon(s.icon, 0, false, false, 22, entry);
        markFlyOutEntry(icon, entry, s);
        row->addWidget(icon);
        row->addWidget(new QLabel(s.label, entry), 1);
        // A group with a single page gets no mark, as there is nothing to prefer it over.
        if (i == preferred && members.size() > 1) row->addWidget(new AutoMark(true, entry));
        const auto select = in_.select;
        // The panel closes first and nothing of the bar is used after select, which may lead to
        // the bar being replaced. For that reason select is captured as a copy.
        connect(entry, &TapArea::tapped, this, [this, select, i] {
            closeFlyOut();
            if (select) select(i);
        });
        column->addWidget(entry);
    }
    // The size must be settled here, since the clamp below needs the panel's final height.
    panel->adjustSize();
    const TapArea* button = groupButtons_.value(group);
    const int top = button ? button->mapTo(host, QPoint(0, 0)).y() : mapTo(host, QPoint(0, 0)).y();
    const QPoint at(mapTo(host, QPoint(width() + 4, 0)).x(), top);
    // The panel lines up with its button but is pushed up to stay inside the window: with a height
    // of 600, a panel of 300 and a button at 450, it lands at 300. A panel taller than the window
    // starts at 0 and runs over the bottom.
    panel->move(at.x(), qBound(0, at.y(), qMax(0, host->height() - panel->height())));
    panel->show();
    panel->raise();
    flyOut_ = panel;
    openGroup_ = group;
}

// Used both when the panel is built and by showMarks, so an open panel and a new one show the same
// state. Without a warning an invalid colour is passed, which replaces an earlier red.
void SideBar::markFlyOutEntry(DecoratedIcon* icon, TapArea* entry, const Section& s) const
{
    entry->setAccessibleDescription(marksDescription(s.badge, s.dot, s.flash));
    icon->setMarks(marksOf(s));
    icon->setColour(s.warn ? kAlertRed : QColor());
}

void SideBar::showMarks(const QList<Section>& sections)
{
    // Stored first, because membersOf reads in_.sections below and a panel opened later takes its
    // marks from there.
    in_.sections = sections;
    for (int i = 0; i < primaryCount(sections); ++i)
        if (auto* item = findChild<NavButton*>(QStringLiteral("rail-") + sections[i].id))
            item->setMarks(marksOf(sections[i]), sections[i].warn);
    for (auto it = groupButtons_.cbegin(); it != groupButtons_.cend(); ++it)
        it.value()->setMarks(marksOf(sections, membersOf(it.key())), false);
    if (!flyOut_) return;
    for (const Section& s : sections)
        if (auto* entry = flyOut_->findChild<TapArea*>(QStringLiteral("fly-") + s.id))
            if (auto* icon = entry->findChild<DecoratedIcon*>()) markFlyOutEntry(icon, entry, s);
}

// May run with no panel open. Deletion is deferred because the call can come from a tap on one of
// the panel's entries or from a key event the panel is still handling.
void SideBar::closeFlyOut()
{
    hideTimer_.stop();
    if (flyOut_) {
        flyOut_->removeEventFilter(this);
        flyOut_->deleteLater();
    }
    flyOut_ = nullptr;
    openGroup_.reset();
}

// Expects an open panel; eventFilter checks that before calling. Keys get here after the focused
// entry has left them unaccepted and Qt has passed them up to the panel.
bool SideBar::moveInFlyOut(int key)
{
    const QList<TapArea*> entries = flyOut_->findChildren<TapArea*>(QString(), Qt::FindDirectChildrenOnly);
    if (key == Qt::Key_Escape || key == Qt::Key_Left) {
        // Back to the group's button, where the panel came from.
        const std::optional<Group> group = openGroup_;
        closeFlyOut();
        if (group && groupButtons_.value(*group)) groupButtons_.value(*group)->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Without entries, last would be -1 and the index below out of range.
    if (entries.isEmpty()) return false;
    const QWidget* focus = QApplication::focusWidget();
    const auto at = std::find_if(entries.begin(), entries.end(), [focus](const TapArea* e) {
        return focus && (e == focus || e->isAncestorOf(focus));
    });
    // -1 means that no entry has the focus. With three entries, Down then goes to 0 and Up to 2;
    // Down from 2 wraps to 0 and Up from 0 wraps to 2.
    const qsizetype current = at == entries.end() ? -1 : at - entries.begin();
    const qsizetype last = entries.size() - 1;
    qsizetype next = current;
    switch (key) {
    case Qt::Key_Down: next = current < 0 || current == last ? 0 : current + 1; break;
    case Qt::Key_Up: next = current <= 0 ? last : current - 1; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = last; break;
    default: return false;
    }
    entries[next]->setFocus(Qt::TabFocusReason);
    return true;
}

bool SideBar::eventFilter(QObject* watched, QEvent* event)
{
    const bool isPanel = flyOut_ && watched == flyOut_.data();
    std::optional<Group> buttonGroup;
    for (auto it = groupButtons_.cbegin(); it != groupButtons_.cend(); ++it)
        if (it.value() == watched) buttonGroup = it.key();
    if (isPanel && event->type() == QEvent::KeyPress && moveInFlyOut(static_cast<QKeyEvent*>(event)->key())) return true;
    // From a group's button the arrow toward the panel opens it on its first entry.
    if (buttonGroup && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Right) {
        openFlyOut(*buttonGroup);
        if (flyOut_)
            if (auto* first = flyOut_->findChild<TapArea*>(QString(), Qt::FindDirectChildrenOnly)) first->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Moving from one group button to the next starts the timer on leaving, then openFlyOut stops
    // it and swaps the panels. Leaving a button whose panel is not the open one starts nothing.
    // These events still go on to the base class.
    if (event->type() == QEvent::Enter) {
        if (buttonGroup) openFlyOut(*buttonGroup);
        else if (isPanel) hideTimer_.stop();
    } else if (event->type() == QEvent::Leave && (isPanel || (buttonGroup && buttonGroup == openGroup_))) {
        // Leaving toward the panel (or back) cancels this in time.
        hideTimer_.start();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Shell
