/*
 * Raises the count before signalling, so a slot that reads it sees the new value.
 */
#include "ui/shared/alarm/crew_alarm_sent.h"

void CrewAlarmSent::increment()
{
    ++count_;
    Q_EMIT changed(count_);
}
