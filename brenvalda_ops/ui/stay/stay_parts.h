#pragma once

// Small builders the stay pages share.

#include <QString>

class QLabel;

namespace StayParts {
// A wrapping muted text with the object name.
QLabel* muted(const QString& text, const QString& key);
} // namespace StayParts
