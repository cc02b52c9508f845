/*
 * Shows one cargo piece as a row and turns a held left press into a drag. The press starts a
 * single-shot timer, a release stops it, and its timeout calls startDrag, which paints a chip and
 * hands the drag to the store's runner. The drag carries just the cargo key, so whoever takes the
 * drop has to find the piece by it.
 */
#include "ui/mission/cargo_piece_row.h"

#include "ui/mission/cargo_parts.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/widgets/cargo_drag.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

CargoPieceRow::CargoPieceRow(const Repo& store, const CargoLine& piece, const QString& where, std::function<void()> onRemove,
                             QWidget* parent)
    : QFrame(parent), store_(store), key_(piece.key)
{
    setObjectName(QStringLiteral("cargo-") + piece.key);
    const QString desc = piece.desc.isEmpty() ? QStringLiteral("Cargo") : piece.desc;
    chip_ = desc + QStringLiteral(" · ") + CargoParts::kgText(piece.kg) + QStringLiteral(" kg");
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 2, 4, 2);
    h->addWidget(new IconLabel(QStringLiteral("drag_indicator"), 20));
    // One arg call fills all three places in a single pass, so a description that itself contains
    // "%2" is left as typed.
    auto* text = new QLabel(QStringLiteral("<b>%1</b><br>%2 kg · %3").arg(desc.toHtmlEscaped(), CargoParts::kgText(piece.kg), where));
    text->setObjectName(QStringLiteral("cargo-piece-text"));
    // Presses on the text reach the row beneath, which times the hold.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(text, 1);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("cargo-remove"));
    remove->setIcon(materialIcon(QStringLiteral("close")));
    remove->setToolTip(QStringLiteral("Remove"));
    connect(remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) onRemove();
    });
    h->addWidget(remove);
    hold_ = new QTimer(this);
    hold_->setSingleShot(true);
    hold_->setInterval(holdMillis);
    connect(hold_, &QTimer::timeout, this, &CargoPieceRow::startDrag);
}

void CargoPieceRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        grabAt_ = event->position().toPoint();
        hold_->start();
    }
    QFrame::mousePressEvent(event);
}

void CargoPieceRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release before holdMillis cancels the drag: letting go after 100 ms starts none, still
    // holding at 150 ms does.
    hold_->stop();
    QFrame::mouseReleaseEvent(event);
}

void CargoPieceRow::startDrag()
{
    auto* drag = new QDrag(this);
    drag->setMimeData(CargoDrag{key_}.toMimeData());
    QFont f = font();
    f.setBold(true);
    const QFontMetrics fm(f);
    // Measured with the same bold font that paints it, plus 10 px at each side and 6 px above and
    // below: a text of 100 by 16 gives a chip of 120 by 28.
    QPixmap chip(fm.horizontalAdvance(chip_) + 20, fm.height() + 12);
    chip.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is given to the drag.
        QPainter p(&chip);
        p.setRenderHint(QPainter::Antialiasing);
        QColor bg = palette().color(QPalette::Highlight);
        bg.setAlphaF(0.9f);
        p.setBrush(bg);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(chip.rect(), 8, 8);
        p.setPen(palette().color(QPalette::HighlightedText));
        p.setFont(f);
        paintLabel(p, chip.rect(), Qt::AlignCenter, chip_);
    }
    drag->setPixmap(chip);
    drag->setHotSpot(grabAt_);
    auto* dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(0.35);
    setGraphicsEffect(dim);
    // The row may be deleted while the runner works, for instance by a rebuild after the drop, so
    // it is touched again only if it still exists. Clearing the effect also deletes it, as the
    // widget owns it.
    QPointer<CargoPieceRow> self(this);
    HelicopterTopView::dragRunner(store_)(drag);
    if (self) setGraphicsEffect(nullptr);
}
