#pragma once

// A wrapping muted text, the quiet line under or beside what a page shows.

#include <QString>

class QLabel;

// With the object name when given.
QLabel* mutedLabel(const QString& text, const QString& objectName = {});
