#pragma once

// Small widget builders several travel pages share.

#include <QString>

class QLabel;
class QWidget;

namespace TravelParts {
// A wrapping muted text with the object name.
QLabel* muted(const QString& text, const QString& key);
// The field under its muted caption, after the prefix ("€ ") when given.
QWidget* labelled(const QString& label, QWidget* field, const QString& prefix = {});
} // namespace TravelParts
