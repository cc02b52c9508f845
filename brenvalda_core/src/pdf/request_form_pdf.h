#pragma once

// A filled company request form (a fixed letter with blanks) printed as a PDF letter: every
// placeholder prints the fill's value in bold, or the field's run of underscores while empty.

#include "personnel/request_forms.h"
#include "pdf/resources.h"

#include <QByteArray>
#include <QString>

namespace RequestFormPdf {

QByteArray build(const RequestFill& fill, const PdfResources& res);
QString fileName(const RequestFill& fill);

} // namespace RequestFormPdf
