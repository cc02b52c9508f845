#pragma once

// Days gone by drawn faded, so that today and what follows stand out.

#include <QString>

class QWidget;

// The content as it is when the ISO day is not before the reference ISO day (compared as
// text), else the same content drawn at 45 % opacity. Gives the content.
QWidget* dimIfPast(const QString& day, const QString& today, QWidget* content);
