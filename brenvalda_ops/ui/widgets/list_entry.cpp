#include "ui/widgets/list_entry.h"

#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A wrapping title that asks for the width of its text on one line: a plain wrapping label asks
// for a guessed narrower width, and beside a chip it would then wrap with room to spare.
class EntryTitle : public QLabel {
public:
    EntryTitle(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        // The label's own wrapping rounds each word's advance: a few pixels keep it on one line.
        const int oneLine = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 2 * margin()
            + m.left() + m.right() + 4;
        return {oneLine, heightForWidth(oneLine)};
    }
};

} // namespace

ListEntry::ListEntry(const QString& title, ListEntryOptions options, QWidget* parent)
    : TapArea(parent), title_(new EntryTitle(title, this)), titleRow_(new QHBoxLayout)
{
    setObjectName(QStringLiteral("list-entry"));
    // The application's style sheet sizes the title and sub-title by this: a sheet of each
    // label's own would style it again every time the entry moves to another parent.
    if (options.dense) setProperty("dense", true);
    if (!options.tappable) {
        setHighlight(false);
        setTappable(false);
    }
    auto* row = new QHBoxLayout(this);
    const int vertical = options.dense ? 4 : 8;
    row->setContentsMargins(options.sideInset, vertical, options.sideInset, vertical);
    row->setSpacing(16);
    if (!options.icon.isEmpty()) {
        icon_ = new IconLabel(options.icon, 24, {}, this);
        icon_->setObjectName(QStringLiteral("entry-icon"));
        row->addWidget(icon_, 0, options.subtitleView ? Qt::AlignTop : Qt::AlignVCenter);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    title_->setObjectName(QStringLiteral("entry-title"));
    title_->setWordWrap(true);
    titleRow_->setSpacing(8);
    titleRow_->addWidget(title_, 1);
    column->addLayout(titleRow_);
    if (!options.subtitle.isEmpty()) {
        subtitle_ = new QLabel(options.subtitle, this);
        subtitle_->setObjectName(QStringLiteral("entry-subtitle"));
        subtitle_->setWordWrap(true);
        subtitle_->setProperty("muted", true);
        column->addWidget(subtitle_);
    }
    if (options.subtitleView) {
        column->addSpacing(options.subtitleGap);
        options.subtitleView->setParent(this);
        column->addWidget(options.subtitleView);
    }
    row->addLayout(column, 1);
    if (options.trailing) {
        options.trailing->setParent(this);
        row->addWidget(options.trailing, 0, Qt::AlignVCenter);
    }
    setMinimumHeight(options.dense ? 48 : 56);
}

void ListEntry::addTitleView(QWidget* view)
{
    view->setParent(this);
    // The title keeps its own width so that the view follows it; the rest stays empty.
    if (titleRow_->count() == 1) {
        titleRow_->setStretch(0, 0);
        titleRow_->addStretch(1);
    }
    titleRow_->insertWidget(titleRow_->count() - 1, view, 0, Qt::AlignVCenter);
}

void ListEntry::setFrame(const QColor& border, double width, const QColor& fill, double radius)
{
    border_ = border;
    borderWidth_ = width;
    fill_ = fill;
    radius_ = radius;
    update();
}

void ListEntry::paintEvent(QPaintEvent* event)
{
    if (borderWidth_ > 0 || fill_.isValid()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double half = borderWidth_ / 2;
        const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
        p.setBrush(fill_.isValid() ? QBrush(fill_) : Qt::NoBrush);
        p.setPen(borderWidth_ > 0 ? QPen(border_, borderWidth_) : Qt::NoPen);
        p.drawRoundedRect(box, radius_, radius_);
    }
    TapArea::paintEvent(event);
}
