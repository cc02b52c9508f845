/*
 * Lays out one row of tabs from the NavInputs: each section below primaryCount() gets its own tab,
 * and a "More" tab stands for the rest when there are any. The row is built once, in the
 * constructor; showMarks() later changes the marks on the tabs that exist. A choice leaves through
 * the callbacks in in_, either straight from a tap or after a sheet has closed. The sheets run as
 * coroutines on copies of the inputs, so they do not depend on the bar while they wait.
 */
#include "ui/shell/bottom_bar.h"

#include "ui/shell/map_sheet.h"
#include "ui/shell/more_sheet.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/tap_area.h"

#include <QCoro/QCoroTask>

#include <QHBoxLayout>

namespace Shell {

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
    // With 4 tabs in the bar and section 5 open, "More" is shown selected with that section's icon
    // and label. If section 5 is a map page, "More" stays plain and the Map tab is the one marked.
    const bool currentInMore = hasMore && in_.current >= barCount && !currentIsMapPage;
    const int mapTargets = static_cast<int>(mapEntries(sections).size());

    for (int i = 0; i < barCount; ++i) {
        const Section& s = sections[i];
        const bool isMap = s.id == QLatin1String("map");
        const bool sel = i == in_.current || (isMap && currentIsMapPage);
        // On a map page other than the Map section itself the tab is selected but keeps its
        // ordinary icon, because the icon goes by i == current alone.
        TapArea* tab = addTab(QStringLiteral("tab-") + s.id, i == in_.current ? s.selectedIcon : s.icon, s.label, sel,
                              marksOf(s), s.warn);
        const auto select = in_.select;
        // With two or more map pages -1 defers the choice to the tap, when mapEntry() reads the
        // preference as it is then, not as it was when the bar was built.
        const int target = isMap && mapTargets >= 2 ? -1 : i;
        connect(tab, &TapArea::tapped, this, [this, select, target] {
            if (select) select(target >= 0 ? target : mapEntry());
        });
        if (isMap && mapTargets >= 2) connect(tab, &TapArea::longPressed, this, &BottomBar::mapSheet);
    }
    if (hasMore) {
        const DecoratedIcon::Marks marks = marksOf(sections, moreMembers());
        TapArea* more = currentInMore
            ? addTab(QStringLiteral("tab-more"), sections[in_.current].selectedIcon, sections[in_.current].label, true, marks,
                     false)
            : addTab(QStringLiteral("tab-more"), QStringLiteral("apps"), QStringLiteral("More"), false, marks, false);
        connect(more, &TapArea::tapped, this, &BottomBar::openMore);
    }
}

TapArea* BottomBar::addTab(const QString& key, const QString& icon, const QString& label, bool selected,
                           DecoratedIcon::Marks marks, bool warn)
{
    auto* tab = new NavButton(icon, label, selected, marks, warn, this);
    // The name is how showMarks() finds the tab again, so both must build it the same way.
    tab->setObjectName(key);
    row_->addWidget(tab, 1);
    return tab;
}

QList<int> BottomBar::moreMembers() const
{
    QList<int> out;
    for (int i = primaryCount(in_.sections); i < in_.sections.size(); ++i) out.append(i);
    return out;
}

void BottomBar::showMarks(const QList<Section>& sections)
{
    // Stored first, because moreMembers() below and a later mapEntry() read in_.sections.
    in_.sections = sections;
    for (int i = 0; i < primaryCount(sections); ++i)
        if (auto* tab = findChild<NavButton*>(QStringLiteral("tab-") + sections[i].id))
            tab->setMarks(marksOf(sections[i]), sections[i].warn);
    if (auto* more = findChild<NavButton*>(QStringLiteral("tab-more"))) more->setMarks(marksOf(sections, moreMembers()), false);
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
    // The lambda captures nothing: its closure is gone after this statement, while by-value
    // parameters live in the coroutine's frame until it ends.
    [](QWidget* anchor, NavInputs in, std::function<void(int)> select, std::function<void()> home) -> QCoro::Task<> {
        const std::optional<int> result =
            co_await showMoreSheet(anchor, in.sections, primaryCount(in.sections), in.current, in.prefs, in.setPreferred);
        // No value means that nothing was chosen; -2 stands for home, and other results go to
        // select as a section index.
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
    // With fewer than two map pages there is nothing to choose between.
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

} // namespace Shell
