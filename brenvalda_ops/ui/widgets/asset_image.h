/*
 * Holds a picture with its fit and paints it into the widget's rectangle.
 */
#pragma once

#include "ui/widgets/blob_image.h"

#include <QWidget>

// A shipped picture painted by a fit.
class AssetImage : public QWidget {
    Q_OBJECT
public:
    // A side of 0 is not fixed; sizeHint derives it from the other side by the picture's ratio.
    AssetImage(const QString& asset, ImageFit fit, int width = 0, int height = 0, QWidget* parent = nullptr);
    const QImage& image() const { return image_; }
    QString asset() const { return asset_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString asset_;
    QImage image_;
    ImageFit fit_;
    int width_, height_;
};
