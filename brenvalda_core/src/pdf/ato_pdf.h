#pragma once

// The training organisation's one-page English application form for a pilot put forward for
// a course, from one request being filled.

#include "pdf/authority_pdf.h"
#include "pdf/document.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace AtoPdf {

// A section on the standard report page without header or footer, sized for one sheet. The
// signature is printed only for a confirmed request. Throws std::invalid_argument when the
// confirmation time cannot be read.
Pdf::Section page(const AuthorityFill& fill, const QDateTime& buildTime, const std::optional<QByteArray>& signature);

} // namespace AtoPdf
