/*
 * Makes a bold label and a styled panel without parents; the layout the caller adds them to takes
 * ownership.
 */
#include "ui/courses/courses_parts.h"

#include <QFrame>
#include <QLabel>

QLabel* CoursesParts::heading(const QString& text)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("font-weight: 700;"));
    return l;
}

QFrame* CoursesParts::frame(const QString& key)
{
    auto* f = new QFrame;
    f->setObjectName(key);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}
