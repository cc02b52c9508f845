/*
 * Lays out a Home entry and one foldable block per section group, and closes the bottom sheet
 * around it with the number of what was chosen. The constructor sorts sections into groups, and
 * addGroup() builds each header and grid into a GroupView kept in views_. From then on
 * refreshGroup() derives what is visible from open_ and prefs_, so a handler changes that state
 * first and refreshes afterwards. showMoreSheet() wraps the whole in a coroutine that waits for
 * the sheet to close and turns its result into an optional number.
 */
#include "ui/shell/more_sheet.h"

#include "ui/shell/auto_mark.h"
#include "ui/shell/brand_mark.h"
#include "ui/shell/nav_marks.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/tap_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace Shell {

namespace {

constexpr int kTileWidth = 110;
constexpr int kTileGap = 8;

// A tile that pulses once when it becomes the group's preferred entry.
class MoreTile : public TapArea {
public:
    explicit MoreTile(QWidget* parent) : TapArea(parent), pulse_(new QVariantAnimation(this))
    {
        // The strength rises from 0 to 1 in the first 30 % of the 450 ms, about 135 ms, and falls
        // back to 0 in the rest. Each step asks for a repaint, the last one at 0, which clears the
        // tint.
        pulse_->setDuration(450);
        pulse_->setStartValue(0.0);
        pulse_->setKeyValueAt(0.3, 1.0);
        pulse_->setEndValue(0.0);
        connect(pulse_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    void pulse() { pulse_->start(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The tint goes over the tile's own painting but under its icon and labels, which are
        // child widgets and are painted later. It peaks at a quarter opacity, so t = 0.5 gives an
        // alpha of 0.125.
        TapArea::paintEvent(event);
        const double t = pulse_->state() == QAbstractAnimation::Running ? pulse_->currentValue().toDouble() : 0.0;
        if (t <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = displayThemeOf(this).scheme.primary;
        c.setAlphaF(static_cast<float>(0.25 * t));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    QVariantAnimation* pulse_;
};

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("muted", true);
    label->setProperty("textStyle", QStringLiteral("bodySmall"));
    return label;
}

} // namespace

MoreSheet::MoreSheet(QList<Section> sections, int firstIndex, int currentIndex, NavPrefs prefs,
                     SetPreferred setPreferred, int availableWidth, QWidget* parent)
    : QWidget(parent), sections_(std::move(sections)), prefs_(std::move(prefs)), setPreferred_(std::move(setPreferred))
{
    setObjectName(QStringLiteral("more-sheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 8);
    layout->setSpacing(4);
    layout->addWidget(buildHome());

    // Groups, in group order without map; their sections sorted by label.
    QHash<Group, QList<int>> members;
    // The indexes kept here point into the full sections_ list and are what the sheet closes with,
    // so they must not be renumbered per group.
    for (int i = qMax(0, firstIndex); i < sections_.size(); ++i)
        if (!sections_[i].primary && sections_[i].group != Group::map) members[sections_[i].group].append(i);
    // 32 is the sheet's left and right margin together. One gap is added because n tiles have n -
    // 1 gaps between them: a width of 640 gives 616 / 118 = 5 columns, 360 gives 336 / 118 = 2. At
    // least one column remains, since groupGrid() divides by this number.
    const int columns = qMax(1, (availableWidth - 32 + kTileGap) / (kTileWidth + kTileGap));
    for (Group group : kGroups)
        if (members.contains(group)) addGroup(layout, group, members.value(group), columns);

    // Open at first: the group of the current section when it is listed here.
    if (currentIndex >= firstIndex && currentIndex >= 0 && currentIndex < sections_.size())
        open_.insert(sections_[currentIndex].group);
    // addGroup() refreshed each group while open_ was still empty, so this second pass is what
    // unfolds the current section's group.
    for (Group group : groupOrder_) refreshGroup(group);
    layout->addStretch(1);
}

QWidget* MoreSheet::buildHome()
{
    auto* home = new TapArea(this);
    home->setObjectName(QStringLiteral("more-home"));
    auto* homeRow = new QHBoxLayout(home);
    homeRow->setContentsMargins(8, 8, 8, 8);
    homeRow->setSpacing(12);
    homeRow->addWidget(new BrandMark(32, home));
    auto* homeText = new QVBoxLayout;
    homeText->setSpacing(0);
    auto* homeTitle = new QLabel(QStringLiteral("Home"), home);
    homeTitle->setProperty("textStyle", QStringLiteral("titleMedium"));
    homeText->addWidget(homeTitle);
    homeText->addWidget(mutedLabel(QStringLiteral("all tabs at a glance"), home));
    homeRow->addLayout(homeText, 1);
    // -2 cannot be mistaken for a section index, nor for the -1 that preferredIndex() gives when
    // it finds none.
    connect(home, &TapArea::tapped, this, [this] { closeWith(-2); });
    return home;
}

void MoreSheet::addGroup(QVBoxLayout* layout, Group group, QList<int> list, int columns)
{
    groupOrder_.append(group);
    // Sections whose labels differ at most in case keep the order they have in sections_.
    std::stable_sort(list.begin(), list.end(), [this](int a, int b) {
        return sections_[a].label.compare(sections_[b].label, Qt::CaseInsensitive) < 0;
    });
    GroupView view;
    view.members = list;
    layout->addWidget(groupHeader(group, list, view));
    layout->addWidget(groupGrid(group, list, columns, view));
    // The view is stored as a copy, so this must follow groupHeader() and groupGrid(), which fill
    // it in, and come before refreshGroup(), which looks it up in views_.
    views_.insert(group, view);
    refreshGroup(group);
}

QWidget* MoreSheet::groupHeader(Group group, const QList<int>& list, GroupView& view)
{
    auto* header = new TapArea(this);
    header->setObjectName(QStringLiteral("more-group-") + key(group));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 6, 4, 6);
    headerRow->setSpacing(10);
    int badges = 0;
    // The header shows the sum of its sections' badges, so 2 and 3 waiting read as 5 even while
    // the group is folded. Dots and flashes are left to the tiles.
    for (int i : list) badges += sections_[i].badge;
    headerRow->addWidget(tabIcon(iconName(group), badges, false, false, 24, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(label(group), header);
    title->setProperty("textStyle", QStringLiteral("titleSmall"));
    titles->addWidget(title);
    QStringList labels;
    for (int i : list) labels << sections_[i].label;
    view.joined = mutedLabel(labels.join(QStringLiteral(" · ")), header);
    view.joined->setObjectName(QStringLiteral("more-joined-") + key(group));
    view.joined->setWordWrap(true);
    titles->addWidget(view.joined);
    headerRow->addLayout(titles, 1);
    view.openButton = new QPushButton(header);
    view.openButton->setObjectName(QStringLiteral("more-open-") + key(group));
    // The preferred section is looked up at the click, not now, so a long press made in the
    // meantime counts.
    connect(view.openButton, &QPushButton::clicked, this, [this, group] { closeWith(preferredIndex(group)); });
    headerRow->addWidget(view.openButton);
    view.arrow = new IconLabel(QStringLiteral("expand_more"), 24, {}, header);
    headerRow->addWidget(view.arrow);
    connect(header, &TapArea::tapped, this, [this, group] { setOpen(group, !isOpen(group)); });
    return header;
}

QWidget* MoreSheet::groupGrid(Group group, const QList<int>& list, int columns, GroupView& view)
{
    view.grid = new QWidget(this);
    view.grid->setObjectName(QStringLiteral("more-grid-") + key(group));
    auto* grid = new QGridLayout(view.grid);
    grid->setContentsMargins(8, 0, 8, 8);
    grid->setSpacing(kTileGap);
    int n = 0;
    for (int i : list) {
        // Fills row by row: with 3 columns the fifth tile, n = 4, lands in row 1, column 1.
        grid->addWidget(sectionTile(group, i, view), n / columns, n % columns);
        ++n;
    }
    // The empty column after the last one takes the spare width, which keeps the fixed-width tiles
    // together at the left.
    grid->setColumnStretch(columns, 1);
    return view.grid;
}

QWidget* MoreSheet::sectionTile(Group group, int i, GroupView& view)
{
    const Section& s = sections_[i];
    auto* tile = new MoreTile(view.grid);
    tile->setObjectName(QStringLiteral("more-") + s.id);
    tile->setFixedWidth(kTileWidth);
    tile->setMinimumHeight(76);
    auto* col = new QVBoxLayout(tile);
    col->setContentsMargins(4, 8, 4, 6);
    col->setSpacing(4);
    auto* icon = tabIcon(s.icon, s.badge, s.dot, s.flash, 24, tile);
    if (s.warn) icon->setColour(kAlertRed);
    col->addWidget(icon, 0, Qt::AlignHCenter);
    auto* name = new QLabel(s.label, tile);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    name->setProperty("textStyle", QStringLiteral("labelSmall"));
    col->addWidget(name);
    auto* mark = new AutoMark(true, tile);
    col->addWidget(mark, 0, Qt::AlignHCenter);
    // Which mark is visible is settled by refreshGroup(), once the view is in views_.
    view.marks.insert(i, mark);
    connect(tile, &TapArea::tapped, this, [this, i] { closeWith(i); });
    connect(tile, &TapArea::longPressed, this, [this, group, i, tile] {
        longPressed(group, i);
        tile->pulse();
    });
    return tile;
}

int MoreSheet::preferredIndex(Group group) const
{
    // A group without a view yields an empty member list and so -1.
    return prefs_.indexFor(group, sections_, views_.value(group).members);
}

void MoreSheet::setOpen(Group group, bool open)
{
    if (open) open_.insert(group);
    else open_.remove(group);
    // A group that is not listed is still remembered in open_, but has nothing to refresh.
    refreshGroup(group);
}

void MoreSheet::refreshGroup(Group group)
{
    auto it = views_.find(group);
    if (it == views_.end()) return;
    GroupView& view = *it;
    const bool open = open_.contains(group);
    // Folded, the group shows its section names joined in one line; open, the grid takes their
    // place.
    view.grid->setVisible(open);
    view.joined->setVisible(!open);
    view.arrow->setIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    const int preferred = preferredIndex(group);
    view.openButton->setText(QStringLiteral("Open ") + (preferred >= 0 ? sections_[preferred].label : QString()));
    // The keys are section indexes, so at most one tile of the group shows its mark, and none does
    // for -1.
    for (auto m = view.marks.begin(); m != view.marks.end(); ++m) m.value()->setVisible(m.key() == preferred);
}

void MoreSheet::longPressed(Group group, int index)
{
    // prefs_ is the sheet's own copy. It is changed before the refresh, which reads the button
    // text and the mark from it; the callback carries the choice out of the sheet. The preference
    // is held by section id, whereas the callback gets the index.
    prefs_.set(group, sections_[index].id);
    if (setPreferred_) setPreferred_(group, index);
    refreshGroup(group);
    showMessage(this, sections_[index].label + QStringLiteral(" now opens first for ") + label(group));
}

void MoreSheet::closeWith(int result)
{
    if (BottomSheet* sheet = BottomSheet::of(this)) sheet->close(result);
}

// The sections and preferences are copied into the sheet before the first suspension and not read
// after it, so the caller's objects need not outlive the wait. Home comes back as -2, so a caller
// must check for it before using the result as an index.
QCoro::Task<std::optional<int>> showMoreSheet(QWidget* anchor, const QList<Section>& sections, int firstIndex,
                                              int currentIndex, const NavPrefs& prefs, MoreSheet::SetPreferred setPreferred)
{
    // The width is capped at 640, which limits the grid to 5 columns on wider windows.
    auto* content = new MoreSheet(sections, firstIndex, currentIndex, prefs, std::move(setPreferred),
                                  qMin(anchor->window()->width(), 640));
    auto* sheet = new BottomSheet(anchor, content, {.maxHeightFraction = 0.8});
    const std::optional<QVariant> result = co_await sheet->open();
    // A sheet dismissed without a choice and one closed with an invalid value both count as
    // nothing chosen.
    if (!result || !result->isValid()) co_return std::nullopt;
    co_return result->toInt();
}

} // namespace Shell
