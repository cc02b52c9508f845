#pragma once

// What the operational form definitions share: field builders, small value conversions and
// the page blocks their PDFs are laid out from.

#include "forms/form_context.h"
#include "forms/form_pdf.h"
#include "forms/form_print.h"
#include "forms/form_type.h"
#include "pdf/common.h"
#include "pdf/document.h"
#include "pdf/layout.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

// The operator's own data printed on the forms where no shared setting holds them.
namespace OperatorInfo {

QString companyName();
QString street();
QString phone();
QString web();
QString email();
QString part145Approval();

} // namespace OperatorInfo

namespace FormDefs {

FieldDef field(const QString& key, const QString& label, FieldKind kind, bool required = false, ContextValue derive = {});
FieldDef signature(const QString& key, const QString& label, bool required, ContextUser signer);
// The user id in the duty's seat of the role.
ContextUser crewSigner(CrewRole role);
// The field's value when it is a text.
std::optional<QString> textValue(const FormContext& ctx, const QString& key);

// Null for an empty text.
Json textOrNull(const QString& text);
// Null for a text that is blank once trimmed, else the trimmed text.
Json trimmedOrNull(const QString& text);
Json numberOrNull(const std::optional<double>& value);

// The value of a stored map or list member as a plain text ("" for null, numbers as the
// form prints them).
QString plainText(const Json& value);

// A single page with the given margins holding the body from the top; flexible spaces push
// what follows to the foot. A body taller than the page is drawn smaller so that all of it
// stays on the page.
Pdf::Section singlePage(const Pdf::PageFormat& format, std::vector<Pdf::El> body);
// The child over the whole height given; scaled down when it is taller than that.
Pdf::El fitted(Pdf::El child);
Pdf::PageFormat a4Portrait(double top, double bottom, double side);
// A page holding only the image, fitted and centred inside the margins.
Pdf::Section imagePage(const QImage& image, const Pdf::PageFormat& format);
// The decoded image of PNG or JPEG bytes; none for anything else.
std::optional<QImage> supportedImage(const std::optional<QByteArray>& bytes);

} // namespace FormDefs
