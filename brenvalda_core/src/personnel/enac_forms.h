#pragma once

// The aviation authority's three licensing application forms: their template fields, their
// printed lines filled from a request's values, and the ready-made templates built from them.
// The authority's web host and certified-mail address are the deployment's settings, handed in.

#include "pdf/authority_pdf.h"
#include "personnel/authority.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

enum class EnacForm { revalidation, renewal, newRating };
inline constexpr std::array allEnacForms{EnacForm::revalidation, EnacForm::renewal, EnacForm::newRating};

namespace EnacForms {

QString key(EnacForm form);
// The exact key; nullopt for anything else (also "Renewal").
std::optional<EnacForm> tryParse(const QString& text);
QString title(EnacForm form);
// Printed after "Oggetto: ".
QString subject(EnacForm form);
QString fileName(EnacForm form);
// "https://" + host + the forms' path + the form's page.
QString pageUrl(EnacForm form, const QString& host);
QString documentsUrl(EnacForm form, const QString& host);

QList<AuthorityField> fields(EnacForm form);
QList<AuthorityAttachmentDef> attachments(EnacForm form);
// The printed form; value gives a field's current value by id.
QList<EnacLine> lines(EnacForm form, const std::function<QString(const QString&)>& value);

// The fields of a new "authorityTemplate" record, in order.
JsonObject templateFrom(EnacForm form, const QString& pecTo, const QString& host);

} // namespace EnacForms
