#pragma once

// The pieces with which the maintenance screens show and edit defects: the badge of a MEL
// state, the report button, the panel of a machine's open defects with their MEL comparison,
// and the dialogs that report, assess and close a defect.

#include "maintenance/mel.h"
#include "maintenance/mx_rules.h"

#include <QToolButton>
#include <QWidget>

class Repo;

class MelBadge : public QWidget {
    Q_OBJECT
public:
    explicit MelBadge(MelLevel level, QWidget* parent = nullptr);
    MelLevel level() const { return level_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MelLevel level_;
};

// Takes no space unless the signed-in person may report.
class ReportDefectButton : public QToolButton {
    Q_OBJECT
public:
    ReportDefectButton(Repo& repo, const Machine& machine, QWidget* parent = nullptr);
};

void reportDefect(QWidget* context, Repo& repo, const Machine& machine);
void assessDefect(QWidget* context, Repo& repo, const Defect& defect, const Machine& machine);
void closeDefect(QWidget* context, Repo& repo, const Defect& defect);

// The machine's open defects today; no space without any.
class DefectsPanel : public QWidget {
    Q_OBJECT
public:
    DefectsPanel(Repo& repo, const Machine& machine, QWidget* parent = nullptr);
    bool isEmpty() const { return empty_; }

private:
    bool empty_ = true;
};
