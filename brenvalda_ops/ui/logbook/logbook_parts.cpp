/*
 * Builds unparented Qt widgets for logbook forms, which belong to nobody until a caller puts them
 * in a layout.
 */
#include "ui/logbook/logbook_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QLabel* LogbookParts::text(const QString& text, const char* style)
{
    auto* l = new QLabel(text);
    // A dynamic property set before the label is shown, so that a style sheet can select on it.
    l->setProperty("textStyle", QString::fromLatin1(style));
    l->setWordWrap(true);
    return l;
}

QLineEdit* LogbookParts::field(const QString& key, const QString& text, const QString& hint)
{
    auto* e = new QLineEdit(text);
    e->setObjectName(key);
    e->setPlaceholderText(hint);
    return e;
}

QWidget* LogbookParts::labelled(const QString& label, QWidget* field)
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(text(label, "small"));
    col->addWidget(field);
    return w;
}
