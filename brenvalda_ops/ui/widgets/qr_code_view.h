#pragma once

// The QR code of a link (byte mode, error correction M, the smallest version that holds it)
// on a white square with a quiet zone of a fourteenth of its side.

#include <QString>
#include <QVector>
#include <QWidget>

#include <optional>

class QPainter;

// The modules of an encoded code, row by row.
struct QrImage {
    int version = 0;
    int size = 0;
    QVector<bool> dark;

    bool isDark(int x, int y) const { return dark[y * size + x]; }
    // Nullopt when the text does not fit into any version.
    static std::optional<QrImage> encode(const QString& text);
};

// Every dark module as one black square of side (area side ÷ module count) + 0.4, so that
// neighbours overlap and leave no hairlines.
void paintQrModules(QPainter& painter, const QRectF& area, const QrImage& image);

class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(const QString& link, double size = 260, QWidget* parent = nullptr);

    const std::optional<QrImage>& image() const { return image_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QrImage> image_;
    double size_;
};
