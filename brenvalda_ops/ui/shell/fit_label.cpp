/*
 * Draws one line of text centred in the widget, scaled down evenly when it is wider than the space
 * given.
 */
#include "ui/shell/fit_label.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>

FitLabel::FitLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), colour_(colour)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize FitLabel::sizeHint() const
{
    const QFontMetrics fm(font_);
    // The extra pixel covers the rounding of the integer metrics, since scale() measures in
    // fractions.
    return {fm.horizontalAdvance(text_) + 1, fm.height()};
}

QSize FitLabel::minimumSizeHint() const { return {0, QFontMetrics(font_).height()}; }

double FitLabel::scale() const
{
    const double natural = QFontMetricsF(font_).horizontalAdvance(text_);
    return natural <= width() || natural <= 0 ? 1.0 : width() / natural;
}

void FitLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(colour_);
    p.setFont(font_);
    const double s = scale();
    const QFontMetricsF fm(font_);
    const double w = fm.horizontalAdvance(text_) * s;
    // Text 120 wide and 16 high in a 90 by 16 widget gets s = 0.75, so it is 12 high and moves
    // down 2.
    p.translate((width() - w) / 2, (height() - fm.height() * s) / 2);
    p.scale(s, s);
    paintLabel(p, QPointF(0, fm.ascent()), text_);
}
