#pragma once

#include "util/json.h"

#include <QString>

#include <optional>

// One field of a record: its value, the packed stamp of its last write (text order is time
// order) and the id of the user who wrote it. A null value is a cleared field: it keeps its
// stamp so that the clear wins over older writes, and every reader treats it as absent.
struct FieldValue
{
    Json v;
    QString t;
    std::optional<QString> b;
};
