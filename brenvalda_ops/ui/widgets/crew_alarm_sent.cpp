/*
 * Counts up before signalling, so slots reading count() see the new value.
 */
#include "ui/widgets/crew_alarm_sent.h"

void CrewAlarmSent::increment()
{
    ++count_;
    Q_EMIT changed(count_);
}
