#pragma once

// What the fallback page and the editor of its steps share.

#include <QString>

class QLabel;
class QWidget;

namespace FallbackParts {

// A wrapping line of text, bold when asked.
QLabel* line(const QString& text, QWidget* parent, bool bold = false);

} // namespace FallbackParts
