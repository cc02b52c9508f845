/*
 * A status chip for a paycheck month, which also takes no status.
 */
#pragma once

#include "personnel/paycheck.h"
#include "ui/widgets/status_chip.h"

#include <optional>

class PaycheckStatusChip : public StatusChip {
    Q_OBJECT
public:
    explicit PaycheckStatusChip(std::optional<PaycheckStatus> status, QWidget* parent = nullptr);
};
