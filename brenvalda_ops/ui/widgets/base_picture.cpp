/*
 * Loads pictures by blob id and paints them, with theme colours in their place while the image is
 * null. The widgets pass an id to their BasePictureLoader on construction and in setBase(); it
 * fills the image from the cache within the call, or later through a coroutine that repaints the
 * owner. The paint methods read just the loader's current image, so a missing, pending or
 * undecodable picture looks the same. LogoBadge paints nothing itself: a style sheet draws its
 * plate and a child BaseLogo the picture.
 */
#include "ui/widgets/base_picture.h"

#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// The id and the callback are taken by value because the coroutine goes on after want() has
// returned.
QCoro::Task<> basePictureFetch(Repo& repo, QPointer<QWidget> owner, BasePictureLoader* loader, QString id,
                               std::function<void(std::optional<QByteArray>)> done)
{
    std::optional<QByteArray> bytes = co_await repo.blob(id);
    // Gone from the screen: the answer is dropped.
    if (!owner) co_return;
    // Must follow the owner check: the loader is a member of its owner here, so the pointer dies
    // with the widget. If B was wanted while A was loading, A's bytes stop at this line.
    if (loader->asked() != std::optional<QString>(id)) co_return;
    done(std::move(bytes));
}

std::optional<QString> basePictureLogoId(const SyncRecord& record)
{
    const std::optional<QString> id = record.str("logo");
    if (!id || id->trimmed().isEmpty()) return std::nullopt;
    return id;
}

QColor basePictureOr(const QColor& c, const QColor& fallback) { return c.isValid() ? c : fallback; }

} // namespace

bool BasePictureLoader::want(Repo& repo, QWidget* owner, const std::optional<QString>& id)
{
    // started_ lets a first call without an id through, as asked_ is empty from the start and
    // would compare equal. A repeated id is not fetched again, even after an answer without bytes.
    if (started_ && id == asked_) return false;
    started_ = true;
    asked_ = id;
    // The old picture goes at once, so that the placeholder shows during a load and not the
    // previous record's picture.
    image_ = QImage();
    if (!id) return true;
    if (const auto cached = repo.cachedBlob(*id)) {
        // No repaint is asked for here; setBase() calls update() after want(). Bytes that do not
        // decode leave a null image, which paints as the placeholder.
        image_ = QImage::fromData(*cached);
        return true;
    }
    ++fetches_;
    QPointer<QWidget> guard(owner);
    basePictureFetch(repo, guard, this, *id, [this, guard](std::optional<QByteArray> bytes) {
        image_ = bytes ? QImage::fromData(*bytes) : QImage();
        if (guard) guard->update();
    });
    return true;
}

CityPicture::CityPicture(Repo& repo, Base base, std::optional<QString> pictureId, double height, QWidget* parent)
    : QWidget(parent), repo_(repo), record_(base.record()), pictureId_(std::move(pictureId)), height_(height)
{
    setObjectName(QStringLiteral("city-picture"));
    setMinimumHeight(static_cast<int>(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A given picture id wins over the record's own; with neither, the loader gets no id and the
    // gradient stays.
    loader_.want(repo_, this, pictureId_ ? pictureId_ : Base(record_).cityPhotoId());
}

void CityPicture::setBase(Base base, std::optional<QString> pictureId)
{
    record_ = base.record();
    pictureId_ = std::move(pictureId);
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
        // An 800 x 600 picture in a 320 x 160 box is scaled to 320 x 240 and centred, so the clip
        // takes 40 off the top and the bottom.
        p.setClipRect(box);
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
    // The icon follows the height alone: a box 200 high gets an 80 px icon.
    const int icon = static_cast<int>(box.height() * 0.4);
    const QPixmap pm = materialIconPixmap(QStringLiteral("location_city"), icon, ink, devicePixelRatioF());
    p.drawPixmap(QPointF(box.center().x() - icon / 2.0, box.center().y() - icon / 2.0), pm);
}

BaseLogo::BaseLogo(Repo& repo, const SyncRecord& base, int size, QWidget* parent)
    : QWidget(parent), repo_(repo), record_(base), size_(size)
{
    setObjectName(QStringLiteral("base-logo"));
    setFixedSize(size, size);
    loader_.want(repo_, this, basePictureLogoId(record_));
}

void BaseLogo::setBase(const SyncRecord& base)
{
    record_ = base;
    loader_.want(repo_, this, basePictureLogoId(record_));
    update();
}

QString BaseLogo::initial(const QString& name)
{
    // Trimmed first, so that a leading space does not become the letter and a name of spaces gives
    // the question mark.
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t.left(1).toUpper();
}

void BaseLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, size_, size_);
    if (!loader_.image().isNull()) {
        const QSizeF scaled = QSizeF(loader_.image().size()).scaled(box.size(), Qt::KeepAspectRatio);
        // The whole logo stays visible: 200 x 100 in a square of 40 becomes 40 x 20, with 10 free
        // above and below.
        p.drawImage(QRectF(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), loader_.image());
        return;
    }
    const ColorScheme& s = displayThemeOf(this).scheme;
    QPainterPath path;
    path.addRoundedRect(box, size_ * 0.22, size_ * 0.22);
    p.fillPath(path, basePictureOr(s.primaryContainer, s.primary));
    QFont f = font();
    f.setPixelSize(std::max(1, static_cast<int>(size_ * 0.45)));
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(basePictureOr(s.onPrimaryContainer, s.onPrimary));
    paintLabel(p, box, Qt::AlignCenter, initial(record_.str("name").value_or(QString())));
}

LogoBadge::LogoBadge(Repo& repo, const SyncRecord& base, int size, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("logo-badge"));
    setAttribute(Qt::WA_StyledBackground);
    const ColorScheme& s = displayThemeOf(parent).scheme;
    // The object name in the selector keeps the plate's background off the child logo. The radius
    // grows with the logo: size 40 gives 10.4 px.
    setStyleSheet(QStringLiteral("QWidget#logo-badge { background: %1; border-radius: %2px; }").arg(s.surface.name()).arg(size * 0.26));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    logo_ = new BaseLogo(repo, base, size, this);
    l->addWidget(logo_);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(withOpacity(displayThemeOf(nullptr).scheme.shadow, 0.2));
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
    // Matches the layout margins of 4 on both sides: a logo of 40 needs a badge of 48, or the
    // fixed-size logo would not fit.
    setFixedSize(size + 8, size + 8);
}
