/*
 * Draws one place of the cabin as a tile and turns mouse input on it into taps, seat drags and
 * drops for the owner. What setPlace receives decides the colour, the tooltip, the painted text
 * and whether the seat can be carried. A left press, the moves after it and the release share
 * pressAt_ and dragged_, which settle whether the gesture ends as a tap or a drag. Drops are
 * checked against the place's kind and the view's callbacks, then reported through the event
 * queue; the tile itself moves nothing between places.
 */
#include "ui/shared/fleet/top_view_seat.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/cargo_drag.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/rich_tooltip.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

bool isPilotSeat(const QString& key) { return key == u"pic" || key == u"sic"; }

bool isBaggage(const QString& key) { return key == u"baggage" || HelicopterTopView::isBay(key); }

} // namespace

TopViewSeat::TopViewSeat(HelicopterTopView* view, const HelicopterTopView::PlaceSpec& spec, bool nearExit, QWidget* parent)
    : QWidget(parent), view_(view), key_(spec.key), kind_(spec.kind), nearExit_(nearExit)
{
    setObjectName(acceptsCargo() ? QStringLiteral("cargo-drop-") + key_ : QStringLiteral("place-") + key_);
    // Whether the tile takes drops is worked out once, here, so the view's options must already
    // hold their callbacks. Baggage and bays can take cargo but no seats; the pilots' seats take
    // neither.
    setAcceptDrops(acceptsCargo() || (view->options_.onDrop && !isPilotSeat(key_) && !isBaggage(key_)));
    setCursor(Qt::PointingHandCursor);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(200);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.value<QColor>();
        update();
    });
}

void TopViewSeat::setPlace(const TopViewPlace& place)
{
    // An invalid colour means nothing has been shown yet, so the first place appears in its final
    // colour without a fade. Later changes start from the colour on screen, even halfway through a
    // fade, so the tile does not jump.
    const bool first = !shown_.isValid();
    place_ = place;
    const QColor target = colour();
    if (first) {
        shown_ = target;
    } else if (shown_ != target) {
        fade_->stop();
        fade_->setStartValue(shown_);
        fade_->setEndValue(target);
        fade_->start();
    }
    updateTooltip();
    update();
}

QColor TopViewSeat::colour() const
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    return place_.filled ? s.primary : s.outline;
}

QString TopViewSeat::iconName() const
{
    if (isBaggage(key_)) return QStringLiteral("luggage_outlined");
    switch (kind_) {
    case MbStationKind::seat: return QStringLiteral("event_seat_outlined");
    case MbStationKind::stretcher: return QStringLiteral("airline_seat_flat_outlined");
    case MbStationKind::equipment: return QStringLiteral("medical_services_outlined");
    }
    return QStringLiteral("event_seat_outlined");
}

QString TopViewSeat::massText() const
{
    // No mass gives no text, while a mass of 0 still reads "0 kg". Halves round away from zero, so
    // 84.5 becomes "85 kg".
    if (!place_.kg) return {};
    return QString::number(std::llround(*place_.kg)) + QStringLiteral(" kg");
}

QString TopViewSeat::tooltipParts() const
{
    // A free seat by an exit with a mass of 80 gives "next to an exit · free · 80 kg"; missing
    // parts leave no stray separator.
    QStringList parts;
    if (nearExit_) parts << QStringLiteral("next to an exit");
    if (place_.detail) parts << *place_.detail;
    if (place_.kg) parts << massText();
    return parts.join(QStringLiteral(" · "));
}

QString TopViewSeat::tooltipText() const
{
    const QString parts = tooltipParts();
    if (parts.isEmpty()) return {};
    const QString line = place_.label + QStringLiteral(": ") + parts;
    return place_.name ? *place_.name + QLatin1Char('\n') + line : line;
}

bool TopViewSeat::hasRichTooltip() const { return place_.name && !tooltipParts().isEmpty(); }

void TopViewSeat::updateTooltip()
{
    // Both kinds of tooltip are cleared first, because a place can gain or lose its name or its
    // parts between calls and would otherwise keep the old text.
    RichTooltip::detach(this);
    setToolTip(QString());
    const QString parts = tooltipParts();
    if (parts.isEmpty()) return;
    const QString line = place_.label + QStringLiteral(": ") + parts;
    if (!place_.name) {
        setToolTip(line);
        return;
    }
    // The two lines are joined as HTML, so both are escaped; a "<" in a name or label would
    // otherwise be read as markup.
    RichTooltip* tip = RichTooltip::attach(this, place_.name->toHtmlEscaped() + QStringLiteral("<br>") + line.toHtmlEscaped());
    if (place_.avatar) tip->setLeading(place_.avatar);
}

bool TopViewSeat::canBeDragged() const
{
    return view_ && view_->options_.onDrop && place_.filled && !isPilotSeat(key_) && !isBaggage(key_);
}

bool TopViewSeat::acceptsSeat(const QString& key) const
{
    // The target may be filled or empty, so onDrop has to handle both. A seat dropped on itself is
    // refused.
    return view_ && view_->options_.onDrop && !isPilotSeat(key_) && !isBaggage(key_) && key != key_;
}

bool TopViewSeat::acceptsCargo() const { return view_ && view_->options_.onCargoDrop && !isPilotSeat(key_); }

QString TopViewSeat::seatMimeType() { return QStringLiteral("application/x-brenvalda-top-view-place"); }

QPixmap TopViewSeat::dragImage() const
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const qreal ratio = devicePixelRatioF();
    // The pixmap holds device pixels while the painting below uses logical ones: at a ratio of 2
    // it is 240 by 56 pixels but still draws as 120 by 28.
    QPixmap pixmap(QSize(120, 28) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(s.primaryContainer, 0.85));
    p.drawRoundedRect(QRectF(0, 0, 120, 28), 8, 8);
    const QFont f = sizedFont(font(), 12, 700);
    p.setFont(f);
    p.setPen(s.onPrimaryContainer);
    const QString text = place_.name && !place_.name->isEmpty() ? *place_.name : place_.label;
    paintLabel(p, QRectF(6, 0, 108, 28), Qt::AlignCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, 108));
    return pixmap;
}

void TopViewSeat::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = borderWidth();
    // The outline is centred on its path, so the box shrinks by half the pen width; at 1.5 that is
    // 0.75 a side, which keeps the stroke from being clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setPen(QPen(shown_, bw));
    p.setBrush(place_.filled ? blendOver(withOpacity(s.primary, 0.12), s.surface) : s.surface);
    p.drawRoundedRect(box, 3, 3);

    // Icon, label, then the mass or the detail, as one column centred vertically.
    const QFont labelFont = sizedFont(font(), 10, 700);
    const QFont massFont = sizedFont(font(), 10, 600);
    const QFont detailFont = sizedFont(font(), 9);
    const double labelHeight = 11;
    const bool mass = place_.kg.has_value();
    // The mass takes the second line when there is one, and the detail is then left to the
    // tooltip. The column is 14 + 11 + 11 = 36 high with a mass, 34.9 with a detail and 25 with
    // neither.
    const bool detail = !mass && place_.detail.has_value();
    const double second = mass ? 11 : detail ? 9.9 : 0;
    const double total = 14 + labelHeight + second;
    double y = (height() - total) / 2;
    const double inner = width() - 6;
    paintMaterialIcon(p, QRectF((width() - 14) / 2.0, y, 14, 14), iconName(), shown_);
    y += 14;
    p.setFont(labelFont);
    p.setPen(shown_);
    paintLabel(p, QRectF(3, y, inner, labelHeight), Qt::AlignCenter,
               QFontMetrics(labelFont).elidedText(place_.label, Qt::ElideRight, static_cast<int>(inner)));
    y += labelHeight;
    if (mass) {
        p.setFont(massFont);
        p.setPen(s.onSurface);
        paintLabel(p, QRectF(3, y, inner, second), Qt::AlignCenter, massText());
    } else if (detail) {
        p.setFont(detailFont);
        p.setPen(s.onSurfaceVariant);
        paintLabel(p, QRectF(3, y, inner, second), Qt::AlignCenter,
                   QFontMetrics(detailFont).elidedText(*place_.detail, Qt::ElideRight, static_cast<int>(inner)));
    }
    if (nearExit_) paintMaterialIcon(p, QRectF(width() - 1 - 13, 1, 13, 13), QStringLiteral("exit_to_app"), ScreenColours::now().heliExit);
    // Painted last so that the highlight covers the normal outline.
    if (hoverBorder_) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(*hoverBorder_, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void TopViewSeat::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    pressAt_ = e->position().toPoint();
    dragged_ = false;
}

void TopViewSeat::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressAt_ || dragged_ || !(e->buttons() & Qt::LeftButton)) return;
    // Small jitters stay below the platform's drag distance and can still end as a tap.
    if ((e->position().toPoint() - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    if (!canBeDragged()) return;
    // Set before the drag starts, because the drag may run its own event loop and a move arriving
    // there must not start a second one.
    dragged_ = true;
    startDrag();
}

void TopViewSeat::mouseReleaseEvent(QMouseEvent* e)
{
    // A press that wandered off is no tap, even on a place that cannot be carried.
    const QPoint at = e->position().toPoint();
    // The 18 is a straight-line distance: a release 10 across and 15 down from the press is about
    // 18.03 away and no longer counts.
    const bool tap = pressAt_ && !dragged_ && e->button() == Qt::LeftButton && rect().contains(at) &&
                     QLineF(at, *pressAt_).length() <= 18;
    pressAt_.reset();
    dragged_ = false;
    // Called last, after the press state is cleared, since the owner may rebuild the view and
    // delete this tile in the callback.
    if (tap && view_ && view_->options_.onTap) view_->options_.onTap(key_);
}

void TopViewSeat::startDrag()
{
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(seatMimeType(), key_.toUtf8());
    drag->setMimeData(data);
    drag->setPixmap(dragImage());
    drag->setHotSpot(dragHotSpot());
    // The tile stays where it is, faded, while it is carried.
    auto* faded = new QGraphicsOpacityEffect(this);
    faded->setOpacity(0.35);
    setGraphicsEffect(faded);
    // Events run while the drag is carried, so the tile or the drag may be gone when carry
    // returns. The drag is a child of the tile and goes with it; both pointers turn null in that
    // case.
    QPointer<TopViewSeat> self(this);
    QPointer<QDrag> guard(drag);
    view_->carry(drag);
    if (guard) guard->deleteLater();
    if (self) {
        setGraphicsEffect(nullptr);
        // The drag can swallow the mouse release, so the press is forgotten here; otherwise a
        // later move could be measured from it.
        pressAt_.reset();
    }
}

std::optional<QColor> TopViewSeat::hoverFor(const QMimeData* data) const
{
    // Cargo is tried before seats, in the same order as in dropEvent, so the highlight matches
    // what a drop will do.
    if (acceptsCargo() && CargoDrag::from(data)) return ScreenColours::now().brand;
    if (data && data->hasFormat(seatMimeType()) && acceptsSeat(QString::fromUtf8(data->data(seatMimeType()))))
        return displayThemeOf(this).scheme.primary;
    return std::nullopt;
}

void TopViewSeat::dragEnterEvent(QDragEnterEvent* e)
{
    hoverBorder_ = hoverFor(e->mimeData());
    if (hoverBorder_) e->acceptProposedAction();
    else e->ignore();
    update();
}

void TopViewSeat::dragMoveEvent(QDragMoveEvent* e)
{
    // Qt asks again on moves within the tile, so the answer is repeated here; the highlight stays
    // as set on entry.
    if (hoverFor(e->mimeData())) e->acceptProposedAction();
    else e->ignore();
}

void TopViewSeat::dragLeaveEvent(QDragLeaveEvent*)
{
    hoverBorder_.reset();
    update();
}

void TopViewSeat::dropEvent(QDropEvent* e)
{
    hoverBorder_.reset();
    update();
    if (!view_) return;
    // The callbacks, keys and target are copied into the queued calls, so these do not need the
    // tile to exist any more. The view is their context: if it is destroyed first, Qt discards the
    // call.
    const QString target = key_;
    // The owner rebuilds on the callback; it runs once the drag is over, not inside it.
    if (acceptsCargo()) {
        if (const auto cargo = CargoDrag::from(e->mimeData())) {
            e->acceptProposedAction();
            auto onCargoDrop = view_->options_.onCargoDrop;
            QMetaObject::invokeMethod(
                view_, [onCargoDrop, key = cargo->cargoKey, target] { onCargoDrop(key, target); }, Qt::QueuedConnection);
            return;
        }
    }
    const QMimeData* data = e->mimeData();
    if (!data || !data->hasFormat(seatMimeType())) return e->ignore();
    const QString dragged = QString::fromUtf8(data->data(seatMimeType()));
    // Checked again at the drop, as the format alone does not rule out the tile's own key.
    if (!acceptsSeat(dragged)) return e->ignore();
    e->acceptProposedAction();
    auto onDrop = view_->options_.onDrop;
    QMetaObject::invokeMethod(view_, [onDrop, dragged, target] { onDrop(dragged, target); }, Qt::QueuedConnection);
}
