/*
 * Paints a fixed-size tile with an icon and a label, and fades its colour when the done state
 * changes. setDone() starts the fade, its steps write shown_, and painting reads shown_ and not
 * colour(). The badge reaches past the tile's edge, where a child would be clipped, so it is a
 * child of the tile's parent; event() calls placeBadge() to keep it beside the tile.
 */
#include "ui/widgets/todo_tile.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

QColor TodoTile::doneGreen() { return ScreenColours::now().green; }
QColor TodoTile::openOrange() { return ScreenColours::now().orange; }

TodoTile::TodoTile(const QString& icon, const QString& label, bool done, TodoTileOptions options, QWidget* parent)
    : QWidget(parent), icon_(icon), label_(label), done_(done), options_(std::move(options))
{
    setFixedSize(96, 86);
    setCursor(options_.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(options_.tooltip.value_or(label));
    // Starts at the final colour, so a new tile does not fade in.
    shown_ = colour();
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(200);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.value<QColor>();
        update();
    });
    if (options_.badge) {
        // Made without a parent; placeBadge() gives it the tile's parent, now or on a later
        // ParentChange.
        badge_ = new TodoBadge(*options_.badge);
        placeBadge();
    }
}

// The badge is no child of the tile, so the tile deletes it. If the common parent has already
// deleted it, the QPointer is null and this does nothing.
TodoTile::~TodoTile() { delete badge_.data(); }

QColor TodoTile::colour() const { return done_ ? doneGreen() : openOrange(); }

void TodoTile::setDone(bool done)
{
    if (done == done_) return;
    done_ = done;
    fade_->stop();
    // Starting from shown_ lets a change in mid-fade go on from the colour on screen without a
    // jump.
    fade_->setStartValue(shown_);
    fade_->setEndValue(colour());
    fade_->start();
    // The strike-out and the check mark follow done_ at once, while the colour still fades.
    update();
}

bool TodoTile::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    // Raising the tile would cover the badge, so the badge is raised again.
    case QEvent::ZOrderChange:
        placeBadge();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void TodoTile::placeBadge()
{
    if (!badge_) return;
    QWidget* host = parentWidget();
    // setParent() hides a widget, so it is called only for a real change, and setVisible() below
    // brings the badge back.
    if (badge_->parentWidget() != host) badge_->setParent(host);
    if (!host) return;
    const QSize size = badge_->sizeHint();
    badge_->resize(size);
    // A tile at x 100 with a badge 20 wide puts it at 180, so it ends at 200, 4 beyond the tile's
    // edge at 196.
    badge_->move(x() + width() + 4 - size.width(), y() - 6);
    badge_->setVisible(!isHidden());
    badge_->raise();
}

void TodoTile::mouseReleaseEvent(QMouseEvent* e)
{
    // A release after the pointer was dragged off the tile is no tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && options_.onTap) options_.onTap();
}

void TodoTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward, so the 1 pixel border is not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(shown_, 0.75), 1));
    p.setBrush(withOpacity(shown_, done_ ? 0.10 : 0.12));
    p.drawRoundedRect(box, 14, 14);

    // Icon, then 5 below it the label of up to three lines; both centred together.
    QFont f = sizedFont(font(), 10.5, 600);
    f.setStrikeOut(done_);
    const QFontMetricsF fm(f);
    const double lineHeight = 10.5 * 1.15;
    const double textWidth = width() - 12;
    QTextLayout layout(label_, f);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (lines.size() < 3) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(textWidth);
        lines << label_.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Text is left over after three lines: it is joined to the last line and cut with an ellipsis
    // at 84 pixels.
    if (consumed < label_.size() && !lines.isEmpty())
        lines.last() = fm.elidedText(lines.last() + QStringLiteral(" ") + label_.mid(consumed), Qt::ElideRight, textWidth);
    // One line makes 43.075 in all, so the icon starts at about 21.5 of the 86; three lines make
    // 67.225 and start it at about 9.4.
    const double total = 26 + 5 + lines.size() * lineHeight;
    double y = (height() - total) / 2;
    const QRectF iconBox((width() - 26) / 2.0, y, 26, 26);
    paintMaterialIcon(p, iconBox, icon_, shown_);
    if (done_) paintMaterialIcon(p, QRectF(iconBox.right() - 8, iconBox.bottom() - 8, 14, 14), QStringLiteral("check_circle"), shown_);
    y += 26 + 5;
    p.setFont(f);
    p.setPen(displayThemeOf(this).scheme.onSurface);
    for (const QString& line : lines) {
        paintLabel(p, QRectF(6, y, textWidth, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}
