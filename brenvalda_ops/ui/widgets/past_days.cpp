/*
 * Fades a past day's content through an opacity effect parented to it; null content comes back as
 * null.
 */
#include "ui/widgets/past_days.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

QWidget* dimIfPast(const QString& day, const QString& today, QWidget* content)
{
    if (!content || !(day < today)) return content;
    auto* faded = new QGraphicsOpacityEffect(content);
    faded->setOpacity(0.45);
    content->setGraphicsEffect(faded);
    return content;
}
