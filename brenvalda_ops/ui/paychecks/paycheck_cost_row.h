#pragma once

#include "personnel/paycheck.h"

#include <QWidget>

#include <functional>

class Repo;

// One cost line; it never writes: a change goes to onChange as a changed copy, and "Remove
// cost" asks and then calls onRemove.
class PaycheckCostRow : public QWidget {
    Q_OBJECT
public:
    PaycheckCostRow(Repo& repo, PaycheckCost cost, bool editable, QWidget* page, std::function<void(const PaycheckCost&)> onChange,
                    std::function<void()> onRemove, QWidget* parent = nullptr);
};
