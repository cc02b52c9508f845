#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QWidget>

class QPainter;

using SignatureStroke = QList<QPointF>;

// Paints the strokes with the ink: a dot for a one-point stroke, else a curve through the
// midpoints ending in a straight line to the last point.
void paintSignatureStrokes(QPainter& painter, const QList<SignatureStroke>& strokes);
// The PNG of the strokes, cropped to them with 8 logical pixels around, at scale 3; empty
// without strokes.
QByteArray renderSignaturePng(const QList<SignatureStroke>& strokes);

// The area the signature is drawn in with mouse or pen, one stroke per press.
class SignatureBox : public QWidget {
    Q_OBJECT
public:
    explicit SignatureBox(QWidget* parent = nullptr);
    const QList<SignatureStroke>& strokes() const { return strokes_; }
    void clear();

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;

private:
    QList<SignatureStroke> strokes_;
};
