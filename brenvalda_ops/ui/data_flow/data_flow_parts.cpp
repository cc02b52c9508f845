/*
 * Builds the labels, the fitted text and the document paper that the guide's diagrams share. The
 * widget makers return objects without a parent, so the caller must put each one into a layout or
 * under a parent that will own it. Colours are copied into style sheets when a widget is built, so
 * a new look reaches them only when they are built again.
 */
#include "ui/data_flow/data_flow_parts.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace DataFlowUi {

QLabel* text(const QString& text, double pixels, int weight, const QColor& color, bool wrap)
{
    auto* label = new QLabel(text);
    label->setFont(sizedFont(label->font(), pixels, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(color)));
    label->setWordWrap(wrap);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void fittedText(QPainter& p, const QRectF& box, const QString& text, QFont font, Qt::Alignment align)
{
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // A text 100 wide in a box of 80 takes a 12-pixel font to int(9.6) = 9. The floor of 6 means a
    // very long text can still be wider than the box. The font must be sized in pixels, as one
    // sized in points reports -1 here and ends at 6.
    if (natural > box.width() && natural > 0) font.setPixelSize(std::max(6, int(font.pixelSize() * box.width() / natural)));
    p.setFont(font);
    paintLabel(p, box, align | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

double pulseOf(const QVariantAnimation* pulse)
{
    return pulse ? std::clamp(pulse->currentValue().toDouble(), 0.0, 1.0) : 0.0;
}

QWidget* docPaper()
{
    auto* paper = new QFrame;
    paper->setObjectName(QStringLiteral("doc-paper"));
    paper->setStyleSheet(QStringLiteral("QFrame#doc-paper { background: %1; border-radius: 6px; }").arg(ScreenColours::now().docPaper.name()));
    return paper;
}

QFrame* docPartBox(const DocPart& part, double titlePx, double detailPx)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("doc-part"));
    // The rule names the box by id because QLabel is itself a QFrame: a plain QFrame rule would
    // draw the border around the title and the detail too.
    box->setStyleSheet(QStringLiteral("QFrame#doc-part { background: transparent; border: 1px solid %1; border-radius: 0; }")
                           .arg(ScreenColours::now().docPartBorder.name()));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    layout->addWidget(DataFlowUi::text(part.title, titlePx, 700, ScreenColours::now().docPartTitle, true));
    layout->addWidget(DataFlowUi::text(part.detail, detailPx, 400, ScreenColours::now().docPartDetail, true));
    return box;
}

} // namespace DataFlowUi
