/*
 * Draws a small rounded frame in the theme's warning colour with a power icon and the text "APU",
 * followed by a local start time if one is given. Everything is set in the constructor, so a
 * different time needs a new badge.
 */
#include "ui/flight/apu_badge.h"

#include "ui/flight/hud_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"
#include "ui/theme/screen_colours.h"

#include <QHBoxLayout>
#include <QLabel>

ApuBadge::ApuBadge(const std::optional<QDateTime>& since, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("flight-apu-active"));
    const QColor warn = displayThemeOf(parent).look.warn;
    // The id selector keeps the border and background off the child labels.
    setStyleSheet(QStringLiteral("#flight-apu-active { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(cssColour(warn, 0.18), warn.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 10, 2);
    row->setSpacing(4);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(QStringLiteral("power_settings_new"), 14, warn, devicePixelRatioF()));
    row->addWidget(icon);
    // A start at 14:05 local time reads "APU 14:05".
    auto* text = new QLabel(since ? QStringLiteral("APU ") + toLocal(*since).toString(QStringLiteral("HH:mm")) : QStringLiteral("APU"));
    text->setObjectName(QStringLiteral("flight-apu-text"));
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 900; font-size: 12pt;").arg(warn.name()));
    row->addWidget(text);
}
