/*
 * Stores the outcome and signals every set, clearing included.
 */
#include "ui/mission/mission_edit_result_value.h"

void MissionEditResultValue::set(std::optional<MissionEditResult> value)
{
    value_ = std::move(value);
    Q_EMIT changed();
}
