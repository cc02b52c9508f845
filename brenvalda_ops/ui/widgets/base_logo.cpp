/*
 * Shows a record's logo scaled into a fixed square, or a coloured rounded square with a letter
 * while there is no image. The constructor and setBase() read the blob id from the record and pass
 * it to the loader, which keeps the image. paintEvent() chooses between the two by that image
 * alone.
 */
#include "ui/widgets/base_logo.h"

#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace {

std::optional<QString> basePictureLogoId(const SyncRecord& record)
{
    const std::optional<QString> id = record.str("logo");
    // A blank field counts as no logo; an id that passes is returned as stored, untrimmed.
    if (!id || id->trimmed().isEmpty()) return std::nullopt;
    return id;
}

} // namespace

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
    // The loader repaints by itself just for a late answer; a new name, a cleared image or a
    // cached one needs this call.
    update();
}

QString BaseLogo::initial(const QString& name)
{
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
        p.drawImage(QRectF(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), loader_.image());
        return;
    }
    const ColorScheme& s = displayThemeOf(this).scheme;
    QPainterPath path;
    path.addRoundedRect(box, size_ * 0.22, size_ * 0.22);
    p.fillPath(path, basePictureOr(s.primaryContainer, s.primary));
    QFont f = font();
    // Size 40 gives an 18 px letter; the floor of 1 is there because Qt does not accept a pixel
    // size of 0.
    f.setPixelSize(std::max(1, static_cast<int>(size_ * 0.45)));
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(basePictureOr(s.onPrimaryContainer, s.onPrimary));
    paintLabel(p, box, Qt::AlignCenter, initial(record_.str("name").value_or(QString())));
}
