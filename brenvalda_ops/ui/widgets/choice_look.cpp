/*
 * Keeps two opposite style properties in step with a button's checked state.
 */
#include "ui/widgets/choice_look.h"

#include <QAbstractButton>
#include <QStyle>

void followChoiceLook(QAbstractButton* button)
{
    const auto look = [button](bool on) {
        button->setProperty("outlined", !on);
        button->setProperty("filled", on);
        // Style sheet rules on properties are matched again only when the widget is repolished.
        button->style()->unpolish(button);
        button->style()->polish(button);
    };
    look(button->isChecked());
    QObject::connect(button, &QAbstractButton::toggled, button, look);
}
