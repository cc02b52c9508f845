/*
 * Words the credit line under a helicopter's picture and shows it as a label. pictureCredit
 * follows the same order as HelicopterPicture, own photo, type photo, generated drawing, so that
 * the text fits the picture shown. The label then turns the credit into plain text or a link.
 */
#include "ui/shared/fleet/helicopter_picture_credit.h"

#include "ui/shared/fleet/helicopter_picture.h"

#include <QUrl>

namespace {

// The page comes with a shared record: only a web address is handed to the system's browser.
QString webLink(const QString& address)
{
    // An address without a host, or with another scheme such as mailto, gives an empty string, and
    // the label then shows plain text.
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

std::optional<PictureCredit> pictureCredit(const Helicopter& heli)
{
    if (heli.photoId()) {
        const auto lookup = heli.photoLookup();
        if (lookup && lookup->isManual()) return PictureCredit{QStringLiteral("Own picture."), {}};
        const auto credit = heli.photoCredit();
        // An own photo that was not set by hand and has no credit gets no line at all.
        if (!credit) return std::nullopt;
        return PictureCredit{credit->line(), webLink(credit->page)};
    }
    const QString reg = heli.registration().trimmed().toUpper();
    const QString model = heli.model().trimmed();
    const auto type = TypePicture::of(model);
    if (!type) {
        if (!model.isEmpty())
            return PictureCredit{QStringLiteral("Generated picture - there is no photo of ") + reg + QStringLiteral(" or of the ") +
                                     model + QStringLiteral(" type."),
                                 {}};
        return PictureCredit{QStringLiteral("Generated picture - enter the type to show its photo."), {}};
    }
    const auto lookup = heli.photoLookup();
    // A lookup counts only for the registration it was made for. After a change of registration
    // the old result no longer matches, and the text says that the search is on.
    const bool searching = !reg.isEmpty() && (!lookup || lookup->registration.trimmed().toUpper() != reg);
    const QString state = searching ? QStringLiteral("a photo of ") + reg + QStringLiteral(" is searched online")
                                    : QStringLiteral("no photo of ") + reg + QStringLiteral(" online");
    // The type is named by the row's first key, so a model "A109E" is credited as the AW109 type.
    return PictureCredit{QStringLiteral("Photo of the ") + type->keys.first() + QStringLiteral(" type (") + state +
                             QStringLiteral("). ") + type->line(),
                         webLink(type->page)};
}

HelicopterPictureCredit::HelicopterPictureCredit(const Helicopter& heli, const QColor& colour, QWidget* parent)
    : QLabel(parent), credit_(pictureCredit(heli))
{
    setObjectName(QStringLiteral("picture-credit"));
    setProperty("textStyle", QStringLiteral("bodySmall"));
    setWordWrap(true);
    // HexArgb keeps the alpha, so a half-transparent colour passed in stays so.
    setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    if (!credit_) return;
    if (credit_->link.isEmpty()) {
        setTextFormat(Qt::PlainText);
        setText(credit_->text);
        return;
    }
    setTextFormat(Qt::RichText);
    setOpenExternalLinks(true);
    // The escaping keeps characters such as < or & in the text from being read as markup. The
    // three values go into one arg call because an encoded address can contain "%20", which a
    // later arg call could take for a place marker.
    setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: underline;\">%3</a>")
                .arg(credit_->link.toHtmlEscaped(), colour.name(QColor::HexArgb), credit_->text.toHtmlEscaped()));
}
