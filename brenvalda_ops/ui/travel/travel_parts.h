#pragma once

// Small widget builders several travel pages share.

#include <QString>

class QLabel;
class QWidget;

namespace TravelParts {
// The field under its muted caption, after the prefix ("€ ") when given.
QWidget* labelled(const QString& label, QWidget* field, const QString& prefix = {});
} // namespace TravelParts
