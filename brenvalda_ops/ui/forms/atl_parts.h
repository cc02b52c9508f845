#pragma once

// What the technical log's crew entries and the briefing's crew table share.

#include "forms/form_context.h"
#include "util/json.h"

#include <QString>

#include <functional>

class AutoField;
class Repo;

namespace AtlParts {
// A crew field, automatic from the duty crew until typed over; convert turns the typed text
// into the stored value (plain text without).
AutoField* crewField(Repo& repo, const FormContext& ctx, const FieldDef& f, const QString& label, const QString& text,
                     std::function<Json(const QString&)> convert = {}, const QString& unit = {});
} // namespace AtlParts
