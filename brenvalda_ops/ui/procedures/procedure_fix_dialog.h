#pragma once

#include "model/procedures.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Repo;

// One fix: name, role, position, altitude with its rule, course, speed, missed flag, note.
class ProcedureFixDialog : public QDialog {
    Q_OBJECT
public:
    ProcedureFixDialog(Repo& repo, std::optional<ProcFix> edited, QWidget* parent = nullptr);
    // The finished fix after OK.
    const std::optional<ProcFix>& fix() const { return result_; }

private:
    void refresh();
    void finish();

    Repo& repo_;
    std::optional<ProcFix> result_;
    QLineEdit* name_;
    QComboBox* role_;
    QLineEdit* coords_;
    QLabel* coordsError_;
    QLineEdit* alt_;
    QComboBox* rule_;
    QLineEdit* course_;
    QLineEdit* speed_;
    QCheckBox* missed_;
    QLineEdit* note_;
    QPushButton* ok_;
};
