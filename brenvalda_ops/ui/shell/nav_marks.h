#pragma once

// Small pieces of the shell's navigation: the decorated tab icon and its marks in words.

#include <QString>
#include <QWidget>

class DecoratedIcon;

namespace Shell {

// The icon of a tab with its marks: red glow with flash, the attention dot with dot, a count
// badge for a badge of 1 or more.
DecoratedIcon* tabIcon(const QString& icon, int badge, bool dot, bool flash, int size = 24, QWidget* parent = nullptr);
// The same marks in words, for screen readers ("3 waiting", "needs attention"); empty for none.
QString marksDescription(int badge, bool dot, bool flash);

} // namespace Shell
