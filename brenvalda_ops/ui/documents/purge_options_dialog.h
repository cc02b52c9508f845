/*
 * Declares the first purge dialog and the plain value that carries its answer on after the dialog
 * is gone.
 */
#pragma once

#include "ui/widgets/dialogs.h"

#include <QString>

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
    // Null when closing, like fuel_ below; keep_ is made in both cases.
    QRadioButton* all_ = nullptr;
    QCheckBox* fuel_ = nullptr;
    QCheckBox* keep_ = nullptr;
};
