/*
 * Styles a label as a pill whose text, fill and border share one colour.
 */
#include "ui/ato/ato_pill.h"

AtoPill::AtoPill(const QString& text, const QColor& colour, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("ato-pill"));
    QColor fill = colour;
    fill.setAlphaF(0.16f);
    QColor border = colour;
    border.setAlphaF(0.7f);
    // Fill and border are written as HexArgb because the plain name drops the alpha.
    setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 11px; padding: 2px 8px; border-radius: 9px;"
                                 "background: %2; border: 1px solid %3;")
                      .arg(colour.name(), fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
}
