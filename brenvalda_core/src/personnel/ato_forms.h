#pragma once

// The training organisation's application form for a pilot put forward for a course, and the
// ready-made template built from it.

#include "personnel/authority.h"

#include <QList>
#include <QString>

#include <optional>

enum class AtoForm { applicant };

namespace AtoForms {

QString key(AtoForm form);
// AtoForm::applicant for exactly "applicant".
std::optional<AtoForm> tryParse(const QString& text);
QString title(AtoForm form);
// The organisation's form code and edition.
QString layout(AtoForm form);
QList<AuthorityField> fields(AtoForm form);
// The fields of a new "authorityTemplate" record, in order.
JsonObject templateFrom(AtoForm form);

} // namespace AtoForms
