/*
 * Lays out a heading row: a small icon and bold, letter-spaced text, both in the theme's primary
 * colour, which is read once at construction.
 */
#include "ui/flight/hud_section_title.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

HudSectionTitle::HudSectionTitle(const QString& symbol, const QString& text, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hud-section-title"));
    const QColor primary = displayThemeOf(parent).scheme.primary;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 2);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(symbol, 16, primary, devicePixelRatioF()));
    row->addWidget(icon);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("hud-section-text"));
    QFont font = label->font();
    font.setPointSizeF(12);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    // Only the colour is set here, so the size, weight and spacing of the font above still hold.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
    // The stretch gives the text the spare width.
    row->addWidget(label, 1);
}
