#include "ui/shell/nav_bars.h"

#include "ui/shell/more_sheet.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/shell/nav_marks.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/motto.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/tap_area.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace Shell {

namespace {

// One navigation entry: an icon in a pill (filled while selected) above a label. Its colours
// come from the look in force whenever the look changes, not only when it is built.
class NavButton : public TapArea {
public:
    NavButton(const QString& icon, const QString& text, bool selected, DecoratedIcon::Marks marks, bool warn,
              QWidget* parent)
        : TapArea(parent), selected_(selected), warn_(warn)
    {
        setHighlight(false);
        // A tab of the page it opens, selected while that page shows; its marks are read out.
        setAccessibleRole(this, QAccessible::PageTab);
        setAccessibleSelected(this, selected);
        setAccessibleName(text);
        setAccessibleDescription(marksDescription(marks.badge, marks.dot, marks.flash));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(2, 8, 2, 8);
        column->setSpacing(0);
        icon_ = tabIcon(icon, marks.badge, marks.dot, marks.flash, 24, this);
        // The icon's own margin holds the marks; the pill sits behind its middle.
        const int margin = (icon_->sizeHint().height() - 30) / 2;
        column->addWidget(icon_, 0, Qt::AlignHCenter);
        column->addSpacing(4 - margin);
        label_ = new QLabel(text, this);
        label_->setObjectName(QStringLiteral("nav-label"));
        label_->setAlignment(Qt::AlignHCenter);
        QFont f = label_->font();
        f.setPixelSize(11);
        f.setWeight(selected ? QFont::Bold : QFont::Medium);
        label_->setFont(f);
        column->addWidget(label_);
        if (margin > 0) column->setContentsMargins(2, 8 - margin, 2, 8);
        applyColours();
    }

    bool isSelected() const { return selected_; }
    QString text() const { return label_->text(); }
    DecoratedIcon* icon() const { return icon_; }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) applyColours();
        TapArea::changeEvent(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        TapArea::paintEvent(event);
        if (!selected_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& s = displayThemeOf(this).scheme;
        const QPointF centre = QRectF(icon_->geometry()).center();
        p.setPen(Qt::NoPen);
        p.setBrush(s.secondaryContainer);
        p.drawRoundedRect(QRectF(centre.x() - 26, centre.y() - 15, 52, 30), 15, 15);
    }

private:
    void applyColours()
    {
        const ColorScheme& s = displayThemeOf(this).scheme;
        icon_->setColour(warn_ ? kAlertRed : selected_ ? s.onSecondaryContainer : s.onSurfaceVariant);
        // The label's colour comes from the look's style sheet (by the "selected" property).
        update();
    }

    bool selected_;
    bool warn_;
    DecoratedIcon* icon_;
    QLabel* label_;
};

} // namespace

QList<int> mapEntries(const QList<Section>& sections)
{
    QList<int> pages;
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].group == Group::map && sections[i].id != QLatin1String("map")) pages.append(i);
    std::stable_sort(pages.begin(), pages.end(), [&](int a, int b) {
        return sections[a].label.toLower() < sections[b].label.toLower();
    });
    const int map = indexOf(sections, QStringLiteral("map"));
    if (map >= 0) pages.prepend(map);
    return pages;
}

namespace {

// The bars stand on the scheme's surface-container colour (the style sheet's rule for them).
void fillSurface(QWidget* widget) { widget->setAttribute(Qt::WA_StyledBackground); }

} // namespace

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
        connect(entry, &TapArea::tapped, this, [this, index] {
            if (BottomSheet* sheet = BottomSheet::of(this)) sheet->close(index);
        });
        connect(entry, &TapArea::longPressed, this, [this, index] { mark(index); });
        column->addWidget(entry);
    }
}

void MapSheet::mark(int index)
{
    if (setPreferred_) setPreferred_(Group::map, index);
    marked_ = index;
    for (auto it = marks_.begin(); it != marks_.end(); ++it) it.value()->setVisible(it.key() == index);
}

BottomBar::BottomBar(NavInputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs)), row_(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("bottom-bar"));
    fillSurface(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    const QList<Section>& sections = in_.sections;
    const int barCount = primaryCount(sections);
    const bool hasMore = barCount < sections.size();
    const bool currentValid = in_.current >= 0 && in_.current < sections.size();
    const bool currentIsMapPage = currentValid && sections[in_.current].group == Group::map;
    const bool currentInMore = hasMore && in_.current >= barCount && !currentIsMapPage;
    const int mapTargets = static_cast<int>(mapEntries(sections).size());

    for (int i = 0; i < barCount; ++i) {
        const Section& s = sections[i];
        const bool isMap = s.id == QLatin1String("map");
        const bool sel = i == in_.current || (isMap && currentIsMapPage);
        TapArea* tab = addTab(QStringLiteral("tab-") + s.id, i == in_.current ? s.selectedIcon : s.icon, s.label, sel,
                              s.badge, s.dot, s.flash, s.warn);
        const auto select = in_.select;
        const int target = isMap && mapTargets >= 2 ? -1 : i;
        connect(tab, &TapArea::tapped, this, [this, select, target] {
            if (select) select(target >= 0 ? target : mapEntry());
        });
        if (isMap && mapTargets >= 2) connect(tab, &TapArea::longPressed, this, &BottomBar::mapSheet);
    }
    if (hasMore) {
        int badge = 0;
        bool dot = false, flash = false;
        for (int i = barCount; i < sections.size(); ++i) {
            badge += sections[i].badge;
            dot = dot || sections[i].dot;
            flash = flash || sections[i].flash;
        }
        TapArea* more = currentInMore
            ? addTab(QStringLiteral("tab-more"), sections[in_.current].selectedIcon, sections[in_.current].label, true, badge,
                     dot, flash, false)
            : addTab(QStringLiteral("tab-more"), QStringLiteral("apps"), QStringLiteral("More"), false, badge, dot, flash, false);
        connect(more, &TapArea::tapped, this, &BottomBar::openMore);
    }
}

TapArea* BottomBar::addTab(const QString& key, const QString& icon, const QString& label, bool selected, int badge,
                           bool dot, bool flash, bool warn)
{
    auto* tab = new NavButton(icon, label, selected, {.badge = badge, .dot = dot, .flash = flash}, warn, this);
    tab->setObjectName(key);
    row_->addWidget(tab, 1);
    return tab;
}

int BottomBar::mapEntry() const
{
    const QList<int> entries = mapEntries(in_.sections);
    return in_.prefs.indexFor(Group::map, in_.sections, entries);
}

void BottomBar::openMore()
{
    // The bar may be rebuilt while the sheet is open; the shell's callbacks outlive it.
    const auto select = in_.select;
    const auto home = in_.home;
    [](QWidget* anchor, NavInputs in, std::function<void(int)> select, std::function<void()> home) -> QCoro::Task<> {
        const std::optional<int> result =
            co_await showMoreSheet(anchor, in.sections, primaryCount(in.sections), in.current, in.prefs, in.setPreferred);
        if (!result) co_return;
        if (*result == -2) {
            if (home) home();
        } else if (select) {
            select(*result);
        }
    }(window(), in_, select, home);
}

void BottomBar::mapSheet()
{
    const QList<int> entries = mapEntries(in_.sections);
    if (entries.size() < 2) return;
    // The bar may be rebuilt while the sheet is open; the shell's callbacks outlive it.
    [](QWidget* anchor, NavInputs in, QList<int> entries, int marked) -> QCoro::Task<> {
        auto* content = new MapSheet(in.sections, entries, in.current, marked, in.setPreferred, anchor);
        auto* sheet = new BottomSheet(anchor, content, {});
        const std::optional<QVariant> result = co_await sheet->open();
        if (!result || !result->isValid()) co_return;
        if (in.select) in.select(result->toInt());
    }(window(), in_, entries, mapEntry());
}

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
            badge->setParent(this);
            outer->addWidget(badge, 0, Qt::AlignHCenter);
            outer->addSpacing(8);
        }
}

void SideBar::addPrimaryEntries(QWidget* rail, QVBoxLayout* column)
{
    const QList<Section>& sections = in_.sections;
    const int barCount = primaryCount(sections);
    for (int i = 0; i < barCount; ++i) {
        const Section& s = sections[i];
        auto* item = new NavButton(i == in_.current ? s.selectedIcon : s.icon, s.label, i == in_.current,
                                   {.badge = s.badge, .dot = s.dot, .flash = s.flash}, s.warn, rail);
        item->setObjectName(QStringLiteral("rail-") + s.id);
        const auto select = in_.select;
        connect(item, &TapArea::tapped, this, [select, i] { if (select) select(i); });
        column->addWidget(item);
    }
}

void SideBar::addGroupButtons(QWidget* rail, QVBoxLayout* column)
{
    const QList<Section>& sections = in_.sections;
    const bool currentValid = in_.current >= 0 && in_.current < sections.size();
    bool separated = false;
    for (Group group : kGroups) {
        const QList<int> members = membersOf(group);
        if (members.isEmpty()) continue;
        if (!separated) {
            auto* line = new QFrame(rail);
            line->setFrameShape(QFrame::HLine);
            line->setObjectName(QStringLiteral("side-bar-divider"));
            column->addSpacing(4);
            column->addWidget(line);
            column->addSpacing(4);
            separated = true;
        }
        const bool selected = currentValid && !sections[in_.current].primary && sections[in_.current].group == group;
        column->addWidget(groupButton(group, members, selected, rail));
    }
}

QWidget* SideBar::groupButton(Group group, const QList<int>& members, bool selected, QWidget* rail)
{
    const QList<Section>& sections = in_.sections;
    int badge = 0;
    bool dot = false, flash = false;
    for (int i : members) {
        badge += sections[i].badge;
        dot = dot || sections[i].dot;
        flash = flash || sections[i].flash;
    }
    auto* button = new NavButton(iconName(group), caption(group), selected, {.badge = badge, .dot = dot, .flash = flash},
                                 false, rail);
    button->setObjectName(QStringLiteral("group-") + key(group));
    button->setToolTip(label(group));
    // It opens the panel of the group's pages.
    setAccessibleRole(button, QAccessible::ButtonMenu);
    button->setAccessibleName(label(group));
    button->installEventFilter(this);
    connect(button, &TapArea::tapped, this, [this, group, button] {
        openFlyOut(group);
        // From the keyboard the panel's entries come next.
        if (button->hasFocus() && flyOut_)
            if (auto* first = flyOut_->findChild<TapArea*>()) first->setFocus(Qt::TabFocusReason);
    });
    groupButtons_.insert(group, button);
    return button;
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
    hideTimer_.stop();
    if (openGroup_ == group && flyOut_) return;
    closeFlyOut();
    QWidget* host = window();
    auto* panel = new QFrame(host);
    panel->setObjectName(QStringLiteral("flyout-") + key(group));
    panel->setProperty("card", true);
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
        entry->setAccessibleDescription(marksDescription(s.badge, s.dot, s.flash));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(6, 2, 10, 2);
        row->setSpacing(8);
        auto* icon = tabIcon(s.icon, s.badge, s.dot, s.flash, 22, entry);
        if (s.warn) icon->setColour(kAlertRed);
        row->addWidget(icon);
        row->addWidget(new QLabel(s.label, entry), 1);
        if (i == preferred && members.size() > 1) row->addWidget(new AutoMark(true, entry));
        const auto select = in_.select;
        connect(entry, &TapArea::tapped, this, [this, select, i] {
            closeFlyOut();
            if (select) select(i);
        });
        column->addWidget(entry);
    }
    panel->adjustSize();
    const TapArea* button = groupButtons_.value(group);
    const int top = button ? button->mapTo(host, QPoint(0, 0)).y() : mapTo(host, QPoint(0, 0)).y();
    const QPoint at(mapTo(host, QPoint(width() + 4, 0)).x(), top);
    panel->move(at.x(), qBound(0, at.y(), qMax(0, host->height() - panel->height())));
    panel->show();
    panel->raise();
    flyOut_ = panel;
    openGroup_ = group;
}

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

bool SideBar::eventFilter(QObject* watched, QEvent* event)
{
    const bool isPanel = flyOut_ && watched == flyOut_.data();
    std::optional<Group> buttonGroup;
    for (auto it = groupButtons_.cbegin(); it != groupButtons_.cend(); ++it)
        if (it.value() == watched) buttonGroup = it.key();
    if (isPanel && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        const std::optional<Group> group = openGroup_;
        closeFlyOut();
        if (group && groupButtons_.value(*group)) groupButtons_.value(*group)->setFocus(Qt::TabFocusReason);
        return true;
    }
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
