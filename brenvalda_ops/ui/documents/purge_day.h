#pragma once

// Deleting a day's data on the server (from the day view) or closing a day's duty: the
// options, the server's dry run, the explicit confirmation, then the real run and a
// synchronisation so that this device follows at once.

#include "forms/day_purge.h"
#include "model/activity.h"
#include "ui/widgets/people_services.h"
#include "ui/widgets/dialogs.h"

#include <QCoroTask>

class QCheckBox;
class QRadioButton;

struct PurgeChoice {
    bool all = false;
    bool fuel = false;
    bool keepPdfs = false;
};

// The first dialog: what to delete.
class PurgeOptionsDialog : public AskDialog {
    Q_OBJECT
public:
    PurgeOptionsDialog(QWidget* context, const QString& activityName, const QString& date, bool closing);
    PurgeChoice choice() const;

private:
    QRadioButton* all_ = nullptr;
    QCheckBox* fuel_ = nullptr;
    QCheckBox* keep_ = nullptr;
};

// The second dialog: what the dry run found, and the tick that unlocks the red button.
class PurgeConfirmDialog : public AskDialog {
    Q_OBJECT
public:
    PurgeConfirmDialog(QWidget* context, const QString& who, const QString& date, const PurgeSummary& summary, bool closing);
    QCheckBox* understood() const { return understood_; }

private:
    QCheckBox* understood_;
};

// True when the server ran the deletion (or the closing).
// The activity is read when the call starts; the page's closing ends it with false.
QCoro::Task<bool> purgeDay(QWidget* page, PeopleServices services, QString activityId, QString date, bool closing = false);
