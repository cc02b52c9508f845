#pragma once

// Small builders the course widgets share.

#include <QString>

class QFrame;
class QLabel;

namespace CoursesParts {
// A bold heading of a section.
QLabel* heading(const QString& text);
// A framed panel with the object name.
QFrame* frame(const QString& key);
} // namespace CoursesParts
