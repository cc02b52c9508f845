/*
 * Turns a paycheck's status, or the lack of one, into a chip whose colour, label and icon come
 * from paycheckLook.
 */
#include "ui/paychecks/paycheck_status_chip.h"

#include "ui/paychecks/paycheck_actions.h"
#include "ui/widgets/status_chip.h"

PaycheckStatusChip::PaycheckStatusChip(std::optional<PaycheckStatus> status, QWidget* parent)
    : StatusChip(paycheckLook(parent, status).colour, paycheckLook(parent, status).label, paycheckLook(parent, status).icon, parent)
{
    setObjectName(QStringLiteral("paycheck-status"));
}
