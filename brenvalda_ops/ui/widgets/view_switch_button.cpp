/*
 * A push button that runs a function on a click and fits its label to its width on each resize.
 */
#include "ui/widgets/view_switch_button.h"

#include "ui/widgets/material_icon.h"

ViewSwitchButton::ViewSwitchButton(const QString& label, std::function<void()> onPressed, const QColor& colour,
                                   QWidget* parent)
    : QPushButton(parent), label_(label)
{
    setObjectName(QStringLiteral("view-switch"));
    setIcon(materialIcon(QStringLiteral("swap_horiz"), colour));
    setIconSize(QSize(20, 20));
    setText(label);
    setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colour.name(QColor::HexArgb)));
    // Preferred lets a layout make the button narrower than its hint, which is when the label is
    // cut.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [onPressed] { if (onPressed) onPressed(); });
}

void ViewSwitchButton::resizeEvent(QResizeEvent* e)
{
    // One line: cut with an ellipsis when the button is narrower than its label.
    const int room = width() - iconSize().width() - 40;
    // Cuts from label_ and not from the current text, so a wider button gets its full label back.
    // A width of 200 leaves 140 for text.
    setText(fontMetrics().elidedText(label_, Qt::ElideRight, std::max(0, room)));
    QPushButton::resizeEvent(e);
}
