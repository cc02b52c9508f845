/*
 * Maps a report's status, kind and stored time to what the feedback pages display, and tells
 * whether a person may answer reports.
 */
#include "ui/feedback/feedback_parts.h"

#include "model/person.h"
#include "ui/theme/screen_colours.h"
#include "util/dates.h"

QColor FeedbackParts::colour(FeedbackStatus s)
{
    // Without a default branch a compiler can warn when a new status has no case; the return after
    // the switch covers values outside the enum.
    switch (s) {
    case FeedbackStatus::sent: return ScreenColours::now().amber;
    case FeedbackStatus::seen: return ScreenColours::now().cyan;
    case FeedbackStatus::planned: return ScreenColours::now().lilac;
    case FeedbackStatus::done: return ScreenColours::now().green;
    case FeedbackStatus::declined: return ScreenColours::now().hint;
    }
    return ScreenColours::now().hint;
}

QString FeedbackParts::icon(FeedbackKind k) { return k == FeedbackKind::bug ? QStringLiteral("bug_report") : QStringLiteral("lightbulb"); }

std::optional<QDateTime> FeedbackParts::time(const QString& text)
{
    // Empty or malformed text gives an invalid QDateTime, which callers receive as none and can
    // leave out.
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    return t.isValid() ? std::optional(toLocal(t)) : std::nullopt;
}

bool FeedbackParts::creator(const std::optional<Person>& me) { return me && FeedbackRules::canAnswer(*me); }
