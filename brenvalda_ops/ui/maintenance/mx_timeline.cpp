/*
 * Stacks a date axis and an hours axis for the same entries. One layout, computed at construction
 * from the entries and today's date, supplies the marks and ticks of both, so changed entries need
 * a new MxTimeline.
 */
#include "ui/maintenance/mx_timeline.h"

#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/mx_timeline_axis.h"

#include <QVBoxLayout>

MxTimeline::MxTimeline(const QList<MxEntry>& entries, const MxUsage& usage, const QString& today, TapAction onTap, QWidget* parent)
    : QWidget(parent), layout_(MxTimelineLayout::build(entries, today))
{
    setObjectName(QStringLiteral("mx-timeline"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* date = new MxTimelineAxis(QStringLiteral("Date"), QStringLiteral("Today"), entries, layout_.dateMarks, layout_.monthTicks, onTap);
    date->setObjectName(QStringLiteral("mx-axis-date"));
    column->addWidget(date);
    column->addSpacing(6);
    // Hour limits cannot be placed without the current hours, so a hint takes the axis's place.
    if (usage.known) {
        auto* hours = new MxTimelineAxis(QStringLiteral("Hours"), QStringLiteral("Now ") + mxHours(usage.hours) + QStringLiteral(" h"),
                                         entries, layout_.hourMarks, layout_.hourTicks, onTap);
        hours->setObjectName(QStringLiteral("mx-axis-hours"));
        column->addWidget(hours);
    } else {
        column->addWidget(mxSmall(QStringLiteral("Hours axis: enter the airframe hours to place hour limits.")));
    }
    // Entries counted as later are summed up in a line of text. The span is divided by 30 in whole
    // numbers, so 365 days read as 12 months.
    if (layout_.later > 0)
        column->addWidget(mxSmall(QStringLiteral("+") + QString::number(layout_.later) + QStringLiteral(" later than ") +
                                  QString::number(layout_.spanDays / 30) + QStringLiteral(" months")));
}
