/*
 * Stores the value before signalling, so a listener that calls value() reads the new one.
 */
#include "ui/data_flow/flow_focus.h"

void FlowFocus::set(std::optional<QString> value)
{
    value_ = std::move(value);
    Q_EMIT changed();
}
