#pragma once

// A full page on which a handwritten signature is drawn with mouse or pen. "Use this signature"
// gives a tightly cropped PNG with a transparent background at three times the drawn size; the
// page stores nothing itself.

#include "ui/widgets/modal_result.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <optional>

class QPainter;
class QPushButton;
class QToolButton;

using SignatureStroke = QList<QPointF>;

// Paints the strokes with the ink: a dot for a one-point stroke, else a curve through the
// midpoints ending in a straight line to the last point.
void paintSignatureStrokes(QPainter& painter, const QList<SignatureStroke>& strokes);
// The PNG of the strokes, cropped to them with 8 logical pixels around, at scale 3; empty
// without strokes.
QByteArray renderSignaturePng(const QList<SignatureStroke>& strokes);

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

struct SignaturePadOptions {
    bool firstSignature = false;
    std::optional<QString> title = {};
    std::optional<QString> hint = {};
};

class SignaturePadScreen : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePadScreen(SignaturePadOptions options = {}, QWidget* parent = nullptr);
    ~SignaturePadScreen() override;

    // The PNG bytes, or none when the page is left without them.
    ModalResult<QByteArray> result() const { return result_; }
    SignatureBox* box() const { return box_; }

private:
    void refresh();
    void done();

    ModalResult<QByteArray> result_;
    SignatureBox* box_;
    QToolButton* clear_;
    QPushButton* use_;
};
