/*
 * Lays out a warning box: an icon beside wrapping text, with the fill, border, icon and text all
 * drawn from the theme's one warning colour.
 */
#include "ui/flight/hud_notice.h"

#include "ui/flight/hud_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/theme/screen_colours.h"

#include <QHBoxLayout>
#include <QLabel>

HudNotice::HudNotice(const QString& symbol, const QString& text, QWidget* parent) : QFrame(parent)
{
    // The box style selects by this name, which keeps its border and fill off the two labels
    // inside.
    setObjectName(QStringLiteral("hud-notice"));
    const QColor warn = displayThemeOf(parent).look.warn;
    setStyleSheet(QStringLiteral("#hud-notice { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(cssColour(warn, 0.12), cssColour(warn, 0.5)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(symbol, 20, warn, devicePixelRatioF()));
    // Held at the top, the icon stays by the first line of a wrapped text.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("hud-notice-text"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(warn.name()));
    row->addWidget(label, 1);
}
