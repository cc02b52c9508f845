/*
 * Makes a word-wrapping label, either 12px with a "muted" property or bold, owned by the parent if
 * one is given.
 */
#include "ui/widgets/gear_label.h"

QLabel* gearLabel(const QString& text, bool muted, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (muted) {
        l->setProperty("muted", true);
        l->setStyleSheet(QStringLiteral("font-size:12px;"));
    } else {
        l->setStyleSheet(QStringLiteral("font-weight:700;"));
    }
    return l;
}
