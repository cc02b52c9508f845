#pragma once

// What the list of trip types and the page of one type share.

#include <QColor>
#include <QString>

class QLabel;
class Repo;

namespace LineSettingsParts {
// Whether the signed-in person plans the line.
bool mayPlan(const Repo& repo);
// A wrapping text, in the colour and bold when asked.
QLabel* text(const QString& text, const QColor& colour = {}, bool bold = false);
} // namespace LineSettingsParts
