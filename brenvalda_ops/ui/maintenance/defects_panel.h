#pragma once

#include "maintenance/mx_rules.h"

#include <QWidget>

class Repo;

// The machine's open defects today; no space without any.
class DefectsPanel : public QWidget {
    Q_OBJECT
public:
    DefectsPanel(Repo& repo, const Machine& machine, QWidget* parent = nullptr);
    bool isEmpty() const { return empty_; }

private:
    bool empty_ = true;
};
