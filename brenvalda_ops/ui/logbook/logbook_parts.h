#pragma once

// Small pieces the logbook's screens and editors share.

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace LogbookParts {

// A wrapped label of the text style ("body", "small", "title").
QLabel* text(const QString& text, const char* style = "body");
QLineEdit* field(const QString& key, const QString& text, const QString& hint = {});
// The field under a small caption.
QWidget* labelled(const QString& label, QWidget* field);

} // namespace LogbookParts
