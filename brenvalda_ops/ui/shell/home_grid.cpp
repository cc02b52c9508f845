/*
 * Turns the list of sections into tinted blocks of tiles, sized to fit the window without
 * scrolling where possible. homeBlocks() sorts section indices into blocks once, in the
 * constructor; homeLayout() derives the columns and the tile size from the current width and
 * height. rebuild() makes the widgets for that layout and arrange() places them, so headings_ and
 * tiles_ have to stay in step with blocks_. A resize that alters the layout, a change of look and
 * a new header action each lead to a full rebuild. A tap hands the section's index to the open
 * callback.
 */
#include "ui/shell/home_grid.h"

#include "ui/shell/fit_label.h"
#include "ui/shell/nav_marks.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/hud.h"
#include "ui/widgets/brand_image.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/paint_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace Shell {

namespace {

// homeLayout() and arrange() both count with these, so a height changed here moves the fit and the
// positions together.
constexpr double kMargin = 16;
constexpr double kGap = 10;
constexpr double kHeaderHeight = 56;
constexpr double kHeadingHeight = 38;

// Groups in the order of their blocks, with the tint of their position.
constexpr std::array kBlockGroups{Group::map, Group::you, Group::crew, Group::ops, Group::maintenance,
                                  Group::docs, Group::ato, Group::safety, Group::system};
// Taken by position modulo four: maintenance, at position 4, is green again like map at 0.
constexpr std::array kGroupTints{HomeTint::green, HomeTint::amber, HomeTint::primary, HomeTint::red};

// A tile's surface; its colours fade over 200 ms when the look changes.
class HomeTile : public TapArea {
public:
    HomeTile(const QColor& fill, const QColor& border, QWidget* parent)
        : TapArea(parent), fill_(fill), border_(border), fade_(new QVariantAnimation(this))
    {
        setHighlight(false);
        fade_->setDuration(200);
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        connect(fade_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    void setColours(const QColor& fill, const QColor& border)
    {
        if (fill == fill_ && border == border_) return;
        fromFill_ = shownFill();
        fromBorder_ = shownBorder();
        fill_ = fill;
        border_ = border;
        fade_->stop();
        fade_->start();
    }
    QColor shownFill() const { return blend(fromFill_, fill_); }
    QColor shownBorder() const { return blend(fromBorder_, border_); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner scope ends this painter before the base class paints: two painters can't
            // be active on one widget at once.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(shownBorder(), 1));
            p.setBrush(shownFill());
            // Half a pixel inwards puts the 1 pixel pen on pixel centres, so the border is sharp
            // and isn't cut off at the edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        }
        TapArea::paintEvent(event);
    }

private:
    // Mixes each channel, alpha included: at t = 0.25 a red of 0.2 going to 0.6 shows as 0.3.
    // Without a running fade, or without a valid colour to start from, it gives the target.
    QColor blend(const QColor& from, const QColor& to) const
    {
        if (!from.isValid() || fade_->state() != QAbstractAnimation::Running) return to;
        const double t = fade_->currentValue().toDouble();
        const auto mix = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
        return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                                mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
    }

    QColor fill_, border_, fromFill_, fromBorder_;
    QVariantAnimation* fade_;
};

} // namespace

// Reads the theme on each call, so a rebuild picks up the colours of the current look.
QColor tintColour(HomeTint tint)
{
    switch (tint) {
    case HomeTint::cyan: return Hud::cyan();
    case HomeTint::green: return Hud::green();
    case HomeTint::amber: return Hud::amber();
    case HomeTint::primary: return Hud::s().primary;
    case HomeTint::red: return Hud::red();
    }
    return Hud::cyan();
}

// The primary flag wins over the group, so a section lands in one block at most. A group that
// isn't in kBlockGroups gets no tiles.
std::vector<HomeBlock> homeBlocks(const QList<Section>& sections)
{
    std::vector<HomeBlock> blocks;
    HomeBlock primary{HomeTint::cyan, QStringLiteral("PRIMARY"), {}, QStringLiteral("Flying and the day's work")};
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].primary) primary.items.append(i);
    // Empty blocks are left out here and below. homeLayout() relies on it, as it reckons one gap
    // fewer than rows for each block.
    if (!primary.items.isEmpty()) blocks.push_back(primary);
    for (std::size_t position = 0; position < kBlockGroups.size(); ++position) {
        const Group group = kBlockGroups[position];
        // The tint comes from the position in kBlockGroups, not from the number of blocks so far:
        // ops, at position 3, is red even when map, you and crew are empty.
        HomeBlock block{kGroupTints[position % kGroupTints.size()], caption(group), {}, label(group)};
        for (int i = 0; i < sections.size(); ++i)
            if (!sections[i].primary && sections[i].group == group) block.items.append(i);
        if (block.items.isEmpty()) continue;
        // Case doesn't count, and equal labels keep the order of the section list. The primary
        // sections aren't sorted at all.
        std::stable_sort(block.items.begin(), block.items.end(), [&](int a, int b) {
            return sections[a].label.toLower() < sections[b].label.toLower();
        });
        blocks.push_back(block);
    }
    return blocks;
}

HomeLayout homeLayout(double width, double height, const std::vector<int>& blockSizes)
{
    HomeLayout out;
    // n tiles have n - 1 gaps, hence the added gap. At width 800, floor(778 / 118) gives 6
    // columns, each (800 - 32 - 50) / 6 = 119.67 wide. Below 494 the count stays at 4, from 966 at
    // 8.
    out.columns = std::clamp(static_cast<int>(std::floor((width - 2 * kMargin + kGap) / 118)), 4, 8);
    out.tileWidth = (width - 2 * kMargin - (out.columns - 1) * kGap) / out.columns;
    // Rounds up per block, as a block starts on a new row: sizes 7 and 3 in 6 columns take 2 + 1 =
    // 3 rows.
    for (int n : blockSizes) out.rows += (n + out.columns - 1) / out.columns;
    // Without tiles the division by the row count below would be by zero.
    if (out.rows == 0) {
        out.tileHeight = out.tileWidth;
        return out;
    }
    const auto blocks = static_cast<double>(blockSizes.size());
    // A block of r rows has r - 1 gaps, so all blocks together have rows - blocks. For 3 rows in 2
    // blocks at height 600 this is (600 - 56 - 16 - 76 - 10) / 3 = 147.33, which 0.95 of the width
    // 119.67 then caps at 113.68.
    const double fit = (height - kHeaderHeight - kMargin - blocks * kHeadingHeight - (out.rows - blocks) * kGap) / out.rows;
    // On very narrow views 0.95 of the width is below 46: the tile stays 46 high to stay tappable.
    out.tileHeight = std::max(46.0, std::min(fit, 0.95 * out.tileWidth));
    return out;
}

QWidget* homePage(const QList<Section>& sections, std::function<void(int)> open)
{
    return new HomeGrid(sections, std::move(open));
}

// sections_ is declared before blocks_, so it already holds the moved list when homeBlocks() reads
// it.
HomeGrid::HomeGrid(QList<Section> sections, std::function<void(int)> open, QWidget* parent)
    : QWidget(parent), sections_(std::move(sections)), open_(std::move(open)), blocks_(homeBlocks(sections_)),
      scroll_(makeScrollArea(this))
{
    setObjectName(QStringLiteral("home"));
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    // The final size isn't known yet; resizeEvent() rebuilds once the real size gives another
    // layout.
    rebuild();
}

void HomeGrid::setHeaderAction(std::function<QWidget*()> action)
{
    // With no action before or now there is nothing to change. Two actions can't be compared, so a
    // given one leads to a rebuild even if it is the same.
    if (!action && !makeHeaderAction_) return;
    makeHeaderAction_ = std::move(action);
    rebuild();
}

void HomeGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Hud::panel());
}

void HomeGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Later: the application is still handing the new look to every widget, these tiles too.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && !restylePending_) {
        // Folds the events that arrive before the queued call into one rebuild. The flag is
        // cleared before rebuild() runs, so a change during it can queue another.
        restylePending_ = true;
        // With this as the context object, Qt drops the queued call if the grid is destroyed
        // first.
        QMetaObject::invokeMethod(this, [this] {
            restylePending_ = false;
            rebuild();
        }, Qt::QueuedConnection);
    }
}

void HomeGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const HomeLayout before = layout_;
    std::vector<int> sizes;
    for (const HomeBlock& b : blocks_) sizes.push_back(static_cast<int>(b.items.size()));
    const HomeLayout now = homeLayout(width(), height(), sizes);
    // Rows follow from the columns and the fixed block sizes, so they needn't be compared. A new
    // height that leaves the tiles at their upper or lower limit keeps the present widgets.
    if (now.columns != before.columns || now.tileWidth != before.tileWidth || now.tileHeight != before.tileHeight)
        rebuild();
}

void HomeGrid::rebuild()
{
    std::vector<int> sizes;
    for (const HomeBlock& b : blocks_) sizes.push_back(static_cast<int>(b.items.size()));
    layout_ = homeLayout(width(), height(), sizes);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("home-content"));
    // These point to children of the previous content, so they are emptied before the new widgets
    // are added.
    headings_.clear();
    tiles_.clear();
    buildHeader(content);

    const double h = layout_.tileHeight;
    TileMetrics metrics;
    // At tile height 113.68 the icon is capped at 34, with pad 6 and gap 8; at 46 it is
    // floor(16.56) = 16, with pad 2 and gap 4.
    metrics.iconSize = static_cast<int>(std::floor(std::min(0.36 * h, 34.0)));
    metrics.pad = h >= 56 ? 6 : 2;
    metrics.gap = h > 80 ? 8 : 4;
    for (const HomeBlock& block : blocks_) {
        const QColor colour = tintColour(block.tint);
        headings_.push_back(blockHeading(block, colour, content));
        std::vector<QWidget*> tiles;
        for (int index : block.items) tiles.push_back(sectionTile(index, colour, metrics, content));
        tiles_.push_back(std::move(tiles));
    }
    content_ = content;
    // Needs header_, headings_, tiles_ and content_ to be set, and gives the content its fixed
    // size before the scroll area gets it.
    arrange();
    setScrollContent(scroll_, content);
}

void HomeGrid::buildHeader(QWidget* content)
{
    const QColor text = Hud::text();
    header_ = new QWidget(content);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* mark = new QLabel(header_);
    mark->setObjectName(QStringLiteral("home-mark"));
    mark->setFixedSize(36, 36);
    mark->setScaledContents(true);
    mark->setPixmap(BrandImage::mark());
    row->addWidget(mark);
    auto* title = new QLabel(QStringLiteral("Brenvalda Ops"), header_);
    title->setObjectName(QStringLiteral("home-title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(text.name(QColor::HexArgb)));
    row->addWidget(title, 1);
    // Called anew for each header. Without a factory the pointer becomes null, so headerAction()
    // doesn't return the button of an earlier header.
    headerAction_ = makeHeaderAction_ ? makeHeaderAction_() : nullptr;
    if (headerAction_) {
        headerAction_->setParent(header_);
        row->addWidget(headerAction_, 0, Qt::AlignVCenter);
    }
}

QWidget* HomeGrid::blockHeading(const HomeBlock& block, const QColor& colour, QWidget* content)
{
    const ColorScheme& s = Hud::s();
    auto* heading = new QWidget(content);
    heading->setObjectName(QStringLiteral("home-block-") + block.head.toLower());
    auto* line = new QHBoxLayout(heading);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* head = new QLabel(block.head + QStringLiteral("   "), heading);
    head->setObjectName(QStringLiteral("home-head"));
    QFont headFont = head->font();
    // setPixelSize() takes whole pixels, so 12.5 pixels are set in points: at 96 dpi, 12.5 * 72 /
    // 96 = 9.375.
    headFont.setPointSizeF(12.5 * 72.0 / head->logicalDpiY());
    headFont.setWeight(QFont::ExtraBold);
    headFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    head->setFont(headFont);
    head->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    auto* sub = new QLabel(block.sub, heading);
    sub->setObjectName(QStringLiteral("home-sub"));
    QFont subFont = sub->font();
    subFont.setPixelSize(12);
    sub->setFont(subFont);
    sub->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(s.onSurfaceVariant.name(QColor::HexArgb)));
    line->addWidget(head, 0, Qt::AlignVCenter);
    line->addWidget(sub, 1, Qt::AlignVCenter);
    return heading;
}

QWidget* HomeGrid::sectionTile(int index, const QColor& colour, const TileMetrics& metrics, QWidget* content)
{
    const Section& section = sections_[index];
    auto* tile = new HomeTile(Hud::panel2(), withOpacity(colour, 0.45), content);
    tile->setObjectName(QStringLiteral("home-") + section.id);
    tile->setProperty("sectionIndex", index);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(metrics.pad, metrics.pad, metrics.pad, metrics.pad);
    column->setSpacing(0);
    // This stretch and its twin at the end centre the icon and the label vertically.
    column->addStretch(1);
    DecoratedIcon* icon = tabIcon(section.icon, section.badge, section.dot, section.flash, metrics.iconSize, tile);
    icon->setObjectName(QStringLiteral("home-icon"));
    // A warning recolours the icon alone; the tile's border keeps the block's tint.
    icon->setColour(section.warn ? kAlertRed : colour);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(metrics.gap);
    QFont labelFont = font();
    labelFont.setPixelSize(13);
    labelFont.setWeight(QFont::DemiBold);
    auto* name = new FitLabel(section.label, labelFont, Hud::text(), tile);
    name->setObjectName(QStringLiteral("home-label"));
    // Added without an alignment, so the label gets the full inner width and shrinks a long name
    // to it.
    column->addWidget(name);
    column->addStretch(1);
    const auto open = open_;
    connect(tile, &TapArea::tapped, this, [open, index] { if (open) open(index); });
    return tile;
}

void HomeGrid::arrange()
{
    const double w = layout_.tileWidth;
    const double h = layout_.tileHeight;
    const int columns = layout_.columns;
    const int width = std::max(0, this->width());
    header_->setGeometry(static_cast<int>(kMargin), 0, std::max(0, width - 2 * static_cast<int>(kMargin)),
                         static_cast<int>(kHeaderHeight));
    // Stays fractional through all blocks and is rounded just for placing, so rounding errors
    // don't add up.
    double y = kHeaderHeight;
    for (std::size_t b = 0; b < headings_.size(); ++b) {
        headings_[b]->setGeometry(static_cast<int>(kMargin), static_cast<int>(std::lround(y)),
                                  std::max(0, width - 2 * static_cast<int>(kMargin)), static_cast<int>(kHeadingHeight));
        y += kHeadingHeight;
        const std::vector<QWidget*>& tiles = tiles_[b];
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const int col = static_cast<int>(i) % columns;
            const int row = static_cast<int>(i) / columns;
            const double left = kMargin + col * (w + kGap);
            const double top = y + row * (h + kGap);
            // Both edges are rounded and the size is their difference, so the tiles keep to the
            // true grid. At tile width 119.67 the first tile runs from 16 to 136, 120 wide; the
            // second from 145.67 to 265.33, thus at 146 and 119 wide.
            const int x0 = static_cast<int>(std::lround(left));
            const int y0 = static_cast<int>(std::lround(top));
            tiles[i]->setGeometry(x0, y0, static_cast<int>(std::lround(left + w)) - x0,
                                  static_cast<int>(std::lround(top + h)) - y0);
        }
        const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
        // Gaps lie between rows only; the next heading follows the last row directly.
        y += rows * h + std::max(0, rows - 1) * kGap;
    }
    // Rounded up so that the bottom margin isn't cut. The 800 by 600 case ends at 499.05, thus
    // 500, and fits; tiles held at 46 high can make the content taller than the window, and then
    // it scrolls.
    content_->setFixedSize(width, static_cast<int>(std::ceil(y + kMargin)));
}

} // namespace Shell
