/*
 * Paints a picture cropped to fill the widget, or a gradient with a faint city icon while there is
 * no image. The constructor and setBase() tell the loader which picture is wanted, and
 * paintEvent() draws whatever the loader holds at that moment.
 */
#include "ui/widgets/city_picture.h"

#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QLinearGradient>
#include <QPainter>

CityPicture::CityPicture(Repo& repo, Base base, std::optional<QString> pictureId, double height, QWidget* parent)
    : QWidget(parent), repo_(repo), record_(base.record()), pictureId_(std::move(pictureId)), height_(height)
{
    setObjectName(QStringLiteral("city-picture"));
    setMinimumHeight(static_cast<int>(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    loader_.want(repo_, this, pictureId_ ? pictureId_ : Base(record_).cityPhotoId());
}

void CityPicture::setBase(Base base, std::optional<QString> pictureId)
{
    record_ = base.record();
    pictureId_ = std::move(pictureId);
    // A picture id from the caller goes before the base's own, and the loader has to be asked
    // again whenever either may have changed.
    loader_.want(repo_, this, pictureId_ ? pictureId_ : Base(record_).cityPhotoId());
    update();
}

void CityPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    if (!loader_.image().isNull()) {
        // Cover: scaled to fill, the overflow cropped.
        const QSizeF scaled = QSizeF(loader_.image().size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        p.setClipRect(box);
        // A 400 by 200 image in a 320 by 320 box is drawn 640 by 320, losing 160 on each side.
        p.drawImage(QRectF(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), loader_.image());
        return;
    }
    const ColorScheme& s = displayThemeOf(this).scheme;
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, basePictureOr(s.primaryContainer, s.primary));
    g.setColorAt(1, basePictureOr(s.secondaryContainer, s.secondary));
    p.fillRect(box, g);
    QColor ink = basePictureOr(s.onPrimaryContainer, s.onPrimary);
    ink.setAlphaF(0.35);
    // A box 200 high gets an 80 pixel icon.
    const int icon = static_cast<int>(box.height() * 0.4);
    const QPixmap pm = materialIconPixmap(QStringLiteral("location_city"), icon, ink, devicePixelRatioF());
    p.drawPixmap(QPointF(box.center().x() - icon / 2.0, box.center().y() - icon / 2.0), pm);
}
