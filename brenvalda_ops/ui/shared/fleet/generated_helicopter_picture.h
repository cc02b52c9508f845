#pragma once

#include <QWidget>

// What the generated drawing shows.
struct GeneratedHelicopter {
    QString registration;
    QString model;
    QString callsign;
    QString fontFamily;
};
// Sky and ground, a silhouette (skids or wheels by the model), the registration on the
// fuselage, the model and the base's call sign.
void paintGeneratedHelicopter(class QPainter& painter, const QRectF& box, const GeneratedHelicopter& inputs);
// Whether the model names one of the skid types.
bool hasSkids(const QString& model);

class GeneratedHelicopterPicture : public QWidget {
    Q_OBJECT
public:
    GeneratedHelicopterPicture(GeneratedHelicopter inputs, int width = 0, int height = 0, QWidget* parent = nullptr);
    const GeneratedHelicopter& inputs() const { return inputs_; }
    bool hasHeightForWidth() const override { return width_ == 0 && height_ == 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GeneratedHelicopter inputs_;
    int width_;
    int height_;
};
