/*
 * Makes labels that carry their text style as a dynamic property, and a page column whose width
 * limit is Qt's largest widget size.
 */
#include "ui/settings/settings_parts.h"

#include "ui/widgets/page_body.h"

#include <QLabel>

QLabel* SettingsParts::styled(const QString& text, const char* style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("textStyle", QString::fromLatin1(style));
    label->setWordWrap(true);
    return label;
}

PageBody* SettingsParts::listBody() { return new PageBody(QWIDGETSIZE_MAX, {16, 16, 16, 16}); }
