/*
 * Tells whether the signed-in person may plan the line, and makes the text labels of the settings
 * pages.
 */
#include "ui/line/line_settings_parts.h"

#include "line/booking.h"
#include "model/person.h"
#include "services/repo.h"

#include <QLabel>

bool LineSettingsParts::mayPlan(const Repo& repo)
{
    const SyncRecord* me = repo.me();
    return me && BookingRules::canPlan(Person(*me));
}

QLabel* LineSettingsParts::text(const QString& text, const QColor& colour, bool bold)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    QString style;
    if (colour.isValid()) style += QStringLiteral("color: %1;").arg(colour.name());
    if (bold) style += QStringLiteral("font-weight: 700;");
    // Without a colour or bold no style sheet is set, so the label keeps its inherited look.
    if (!style.isEmpty()) l->setStyleSheet(style);
    return l;
}
