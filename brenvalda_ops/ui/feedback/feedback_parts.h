#pragma once

// What the feedback pages share: who reports go to, and how a report's kind, status and time
// show.

#include "safety/feedback.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

class Person;

namespace FeedbackParts {
// The person who looks after the application.
inline const QString maintainer = QStringLiteral("Orlenzo Quennock");
QColor colour(FeedbackStatus s);
QString icon(FeedbackKind k);
// A stored time in local time; none when it is not one.
std::optional<QDateTime> time(const QString& text);
// Whether the person answers every report.
bool creator(const std::optional<Person>& me);
} // namespace FeedbackParts
