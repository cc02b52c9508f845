#pragma once

// The look of a value that may be filled in from other data: an amber bolt naming the source
// while the value is automatic, a relink button and "Typed in" once somebody typed over it.

#include <QString>

#include <functional>

class QWidget;
class QToolButton;

namespace LinkedLook {

// The bolt's tooltip: "Filled in automatically" for an empty source; the trimmed source as it
// is when it begins (any case) with "from ", "nearest " or "linked"; else "From " and the source.
QString sourceText(const QString& source);

// Amber bolt (18, help cursor) whose tooltip (after 300 ms, for 3 s, also on long press) is
// sourceText(source).
QWidget* bolt(const QString& source, QWidget* parent = nullptr);

// Link button (18) with the tooltip "Back to automatic value" that runs the action.
QToolButton* relink(std::function<void()> action, QWidget* parent = nullptr);

// The note under a linked field: "Typed in" when the value is not linked and can be relinked,
// joined by " · " to the extra text when that is not empty; else the extra text.
QString helper(bool linked, bool canRelink, const QString& extra = {});

// The marks at the end of a field: the bolt when linked, else the relink button when an
// action is given; then the following part. nullptr when there is nothing to show.
QWidget* trailing(bool linked, QWidget* following, std::function<void()> relinkAction, const QString& source,
                  QWidget* parent = nullptr);

} // namespace LinkedLook
