/*
 * Supplies the pieces that form definitions are assembled from: field descriptions, conversions
 * between JSON and text, and page blocks for the PDFs. The functions hold no state, and the
 * callbacks they return read the FormContext passed in when they run. For pages, singlePage wraps
 * a column in fitted, whose element measures the content and shrinks it to the space it is given,
 * and imagePage builds on singlePage.
 */
#include "forms/defs/def_common.h"

#include "pdf/common.h"

#include <QPainter>

QString OperatorInfo::companyName() { return companyLegalName(); }
QString OperatorInfo::street() { return QStringLiteral("Via dell'Aeroporto 12, 38121 Trento (TN)"); }
QString OperatorInfo::phone() { return QStringLiteral("+39 0461 000 169"); }
QString OperatorInfo::web() { return QStringLiteral("www.brenvalda.it"); }
QString OperatorInfo::email() { return QStringLiteral("operations@brenvalda.it"); }
QString OperatorInfo::part145Approval() { return QStringLiteral("IT.145.0412"); }

FieldDef FormDefs::field(const QString& key, const QString& label, FieldKind kind, bool required, ContextValue derive)
{
    FieldDef f;
    f.key = key;
    f.label = label;
    f.kind = kind;
    f.required = required;
    f.derive = std::move(derive);
    return f;
}

FieldDef FormDefs::signature(const QString& key, const QString& label, bool required, ContextUser signer)
{
    FieldDef f = field(key, label, FieldKind::signature, required);
    f.signer = std::move(signer);
    return f;
}

ContextUser FormDefs::crewSigner(CrewRole role)
{
    // The role is captured by value because the returned callback runs after this function has
    // ended. A crew value that is not a string gives no signer.
    return [role](const FormContext& ctx) -> std::optional<QString> {
        const Json v = Derives::crewUser(ctx, role);
        return v.is_string() ? std::optional<QString>(toQString(v.get_string())) : std::nullopt;
    };
}

std::optional<QString> FormDefs::textValue(const FormContext& ctx, const QString& key)
{
    const Json v = ctx.value(key);
    return v.is_string() ? std::optional<QString>(toQString(v.get_string())) : std::nullopt;
}

// Only a truly empty text becomes null here: "  " stays a text, while trimmedOrNull turns it into
// null because it trims first.
Json FormDefs::textOrNull(const QString& text) { return text.isEmpty() ? Json(nullptr) : toJson(text); }

Json FormDefs::trimmedOrNull(const QString& text) { return textOrNull(text.trimmed()); }

Json FormDefs::numberOrNull(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }

QString FormDefs::plainText(const Json& value)
{
    if (value.is_null()) return {};
    if (value.is_int64()) return QString::number(value.get_int64());
    if (value.is_uint64()) return QString::number(value.get_uint64());
    if (value.is_double()) return FormContext::fmtNum(value.get_double());
    if (value.is_bool()) return value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    // Strings are returned before the serializer below, which would add quotes and escapes; that
    // last step is left for arrays and objects.
    if (const auto* s = value.if_string()) return toQString(*s);
    return QString::fromUtf8(JsonText::serialize(value));
}

namespace {

class FormDefsFitElement : public Pdf::Element
{
public:
    explicit FormDefsFitElement(Pdf::El child) : child_(std::move(child)) {}
    QSizeF measure(const Pdf::Ctx& ctx, double maxWidth) const override
    {
        // Reports height 0 and relies on flex() being 1 to receive the height left on the page.
        // Reporting the child's real height would ask for more than the page has just when
        // shrinking is needed.
        return {child_->measure(ctx, maxWidth).width(), 0};
    }
    void paint(const Pdf::Ctx& ctx, QPainter& painter, const QRectF& rect) const override
    {
        const double h = child_->measure(ctx, rect.width()).height();
        if (h <= rect.height() || h <= 0) {
            child_->paint(ctx, painter, rect);
            return;
        }
        // A child 1000 high in a 500 by 700 area gives s = 0.7. It is drawn 350 wide, so the shift
        // of 500 * 0.3 / 2 = 75 centres it. It is still painted at its unscaled 500 by 1000, so
        // lines break where they did when it was measured.
        const double s = rect.height() / h;
        painter.save();
        painter.translate(rect.left() + rect.width() * (1 - s) / 2, rect.top());
        painter.scale(s, s);
        child_->paint(ctx, painter, QRectF(0, 0, rect.width(), h));
        painter.restore();
    }
    double flex() const override { return 1; }
    void collectText(QStringList& out) const override { child_->collectText(out); }

private:
    Pdf::El child_;
};

} // namespace

Pdf::El FormDefs::fitted(Pdf::El child) { return std::make_shared<FormDefsFitElement>(std::move(child)); }

Pdf::Section FormDefs::singlePage(const Pdf::PageFormat& format, std::vector<Pdf::El> body)
{
    Pdf::Section section;
    section.format = format;
    section.singlePage = true;
    section.body = {fitted(Pdf::column(std::move(body), Pdf::Cross::stretch))};
    return section;
}

Pdf::PageFormat FormDefs::a4Portrait(double top, double bottom, double side)
{
    return Pdf::PageFormat::a4Portrait(Pdf::Insets{side, top, side, bottom});
}

Pdf::Section FormDefs::imagePage(const QImage& image, const Pdf::PageFormat& format)
{
    return singlePage(format, {Pdf::image(Pdf::ImageSpec{.image = image, .alignment = Pdf::Alignment::center(), .flex = 1})});
}

std::optional<QImage> FormDefs::supportedImage(const std::optional<QByteArray>& bytes)
{
    // The check comes before bytes is dereferenced. Data that passes it but cannot be decoded
    // still gives no image, so callers don't receive a null QImage.
    if (!isSupportedImage(bytes)) return std::nullopt;
    QImage image = QImage::fromData(*bytes);
    if (image.isNull()) return std::nullopt;
    return image;
}
