#pragma once

#include <QByteArray>
#include <QWidget>

// The canvas of the signature pad: a line follows the pressed mouse or finger.
class SignatureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SignatureCanvas(QWidget* parent = nullptr);
    bool isEmpty() const { return strokes_.isEmpty(); }
    // The drawing as PNG in black ink on transparent, cut to what was drawn.
    QByteArray png() const;
    QSize sizeHint() const override { return {480, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QList<QList<QPointF>> strokes_;
};
