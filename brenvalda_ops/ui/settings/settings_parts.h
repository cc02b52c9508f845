#pragma once

// Small builders the settings pages share.

#include <QString>

class PageBody;
class QLabel;
class QWidget;

namespace SettingsParts {
// A wrapping label of the text style ("bodySmall", "titleMedium"…).
QLabel* styled(const QString& text, const char* style, QWidget* parent = nullptr);
// The column of a list page, as wide as the window.
PageBody* listBody();
} // namespace SettingsParts
