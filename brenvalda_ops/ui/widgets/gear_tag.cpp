#include "ui/widgets/gear_tag.h"

#include "ui/theme/display_theme.h"

GearTag::GearTag(const QString& text, const QColor& colour, QWidget* parent)
    : QLabel(text.toUpper(), parent), text_(text), colour_(colour)
{
    setObjectName(QStringLiteral("gear-tag"));
    // The border in the text's colour, so that both follow the look.
    QColor border = legibleText(colour);
    border.setAlphaF(0.6);
    setStyleSheet(QStringLiteral("QLabel#gear-tag{color:%1;font-size:10px;font-weight:700;border:1px solid %2;"
                                 "border-radius:4px;padding:1px 5px;}")
                      .arg(legibleText(colour).name(), border.name(QColor::HexArgb)));
}
