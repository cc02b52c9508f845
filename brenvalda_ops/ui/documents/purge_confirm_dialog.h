#pragma once

#include "forms/day_purge.h"
#include "ui/widgets/dialogs.h"

#include <QString>

class QCheckBox;

// The second dialog: what the dry run found, and the tick that unlocks the red button.
class PurgeConfirmDialog : public AskDialog {
    Q_OBJECT
public:
    PurgeConfirmDialog(QWidget* context, const QString& who, const QString& date, const PurgeSummary& summary, bool closing);
    QCheckBox* understood() const { return understood_; }

private:
    QCheckBox* understood_;
};
