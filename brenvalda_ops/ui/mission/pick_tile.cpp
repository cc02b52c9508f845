/*
 * Builds a fixed-size tile, icon above label, whose colours and border depend on whether it is
 * selected. The look is settled in the constructor, so a tap alone doesn't change it.
 */
#include "ui/mission/pick_tile.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

PickTile::PickTile(const QString& icon, const QString& label, bool selected, std::function<void()> onTap, double width,
                   std::optional<QColor> colour, QWidget* parent)
    : QToolButton(parent)
{
    const QColor c = colour.value_or(palette().color(QPalette::Highlight));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIcon(materialIcon(icon, selected ? c : palette().color(QPalette::PlaceholderText)));
    setIconSize({24, 24});
    setText(label);
    setCheckable(true);
    setChecked(selected);
    setFixedSize(int(width), 72);
    // Only the fill is made translucent; the border and the icon keep the full colour.
    QColor fill = c;
    fill.setAlphaF(0.16f);
    // The text keeps the page's colour on the light fill: the filled look of a chosen button
    // would turn it white.
    setStyleSheet(selected ? QStringLiteral("QToolButton { background: %1; border: 2px solid %2; border-radius: 10px; font-size: 11px; font-weight: bold; color: %3; }")
                                 .arg(fill.name(QColor::HexArgb), c.name(), palette().color(QPalette::WindowText).name())
                           : QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 10px; font-size: 11px; }")
                                 .arg(cssColour(withOpacity(ScreenColours::now().neutral, 40 / 255.0)),
                                      cssColour(withOpacity(ScreenColours::now().neutral, 120 / 255.0))));
    // A checkable button flips itself before clicked is emitted, so the state is set back;
    // otherwise a tapped tile would be checked but still styled as unselected. onTap may be empty,
    // and it also runs for a tile already selected.
    connect(this, &QToolButton::clicked, this, [this, selected, onTap = std::move(onTap)] {
        setChecked(selected);
        if (onTap) onTap();
    });
}
