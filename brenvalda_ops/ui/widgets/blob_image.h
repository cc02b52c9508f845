#pragma once

// The picture of a stored blob: from the shared cache of decoded pictures or the store's
// memory cache at once, else loaded from the store (and from the server through it). While nothing is shown, a box of the given size in the
// highest surface-container colour with an icon in the outline colour: no_photography without a
// blob id, image while loading, cloud_off after a failed load.

#include <QImage>
#include <QWidget>

#include <optional>

class Repo;

enum class ImageFit { contain, cover, fill };

struct BlobImageOptions {
    ImageFit fit = ImageFit::cover;
    int width = 0;  // 0: as laid out
    int height = 0;
};

class BlobImage : public QWidget {
    Q_OBJECT
public:
    enum class State { none, loading, failed, shown };

    BlobImage(Repo& repo, std::optional<QString> blobId, BlobImageOptions options = {}, QWidget* parent = nullptr);

    State state() const { return state_; }
    const QImage& image() const { return image_; }
    QString placeholderIcon() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void show(const QByteArray& bytes);
    int decodeWidth() const;
    QString cacheKey() const;

    std::optional<QString> blobId_;
    BlobImageOptions options_;
    State state_ = State::none;
    QImage image_;
};

// Decodes image bytes, scaled down to at most width device pixels when a width is given.
QImage decodeImage(const QByteArray& bytes, int maxWidthPixels = 0);
// Paints an image into a box by the fit.
void paintFitted(class QPainter& painter, const QRectF& box, const QImage& image, ImageFit fit);
