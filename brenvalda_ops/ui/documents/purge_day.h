#pragma once

// Deleting a day's data on the server (from the day view) or closing a day's duty: the
// options, the server's dry run, the explicit confirmation, then the real run and a
// synchronisation so that this device follows at once.

#include "forms/day_purge.h"
#include "model/activity.h"
#include "ui/widgets/people_services.h"
#include "ui/widgets/dialogs.h"

#include <QCoroTask>

// True when the server ran the deletion (or the closing).
// The activity is read when the call starts; the page's closing ends it with false.
QCoro::Task<bool> purgeDay(QWidget* page, PeopleServices services, QString activityId, QString date, bool closing = false);
