#pragma once

// Small widgets the procedure screens share.

#include <QString>

#include <initializer_list>
#include <utility>

class QLabel;
class QLineEdit;
class QWidget;

namespace ProcedureParts {
// A wrapping label, in the style sheet given.
QLabel* label(const QString& text, const QString& style = {});
// A small caption above the control.
QWidget* labelled(const QString& label, QWidget* control);
// A line edit named by its key.
QLineEdit* line(const QString& key, const QString& text);
// The widgets side by side with their stretch factors.
QWidget* row(std::initializer_list<std::pair<QWidget*, int>> parts);
} // namespace ProcedureParts
