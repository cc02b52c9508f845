#pragma once

#include <QWidget>

// The company's name as an image on a white box with rounded corners.
class BrandWordmark : public QWidget {
    Q_OBJECT
public:
    explicit BrandWordmark(double height = 64, QWidget* parent = nullptr);
    const QImage& image() const { return image_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSizeF imageSize() const;
    double height_;
    QImage image_;
};
