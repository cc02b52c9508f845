#pragma once

#include "maintenance/mx_rules.h"

#include <QToolButton>

class Repo;

// Takes no space unless the signed-in person may report.
class ReportDefectButton : public QToolButton {
    Q_OBJECT
public:
    ReportDefectButton(Repo& repo, const Machine& machine, QWidget* parent = nullptr);
};
