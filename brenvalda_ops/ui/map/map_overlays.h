#pragma once

// The small pieces above the operational map: round HUD buttons, the vignette over the base
// map, the placement of a card next to a point and the banner of a pick or an edit.

#include <QAbstractButton>
#include <QRectF>
#include <QString>

class QColor;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPainter;

// A round button 42 across: filled with the accent when on, dark with an accent icon when off,
// with an optional amber dot.
class HudButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int diameter = 42;

    HudButton(const QString& key, const QString& icon, const QString& tooltip, QWidget* parent = nullptr);

    void setActive(bool on);
    bool isActive() const { return active_; }
    void setDot(bool on);
    void setIconName(const QString& icon);
    const QString& iconName() const { return icon_; }
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    bool active_ = false;
    bool dot_ = false;
};

namespace MapOverlays {

// The vignette over the base map, by day from clear to a light shade, by night from the light
// shade to a dark one, centred, radius 1.1 × the shorter side.
void paintShade(QPainter& painter, const QRectF& area, bool day);

// The box of a card of a width and wanted height next to an anchor in a layout of a size:
// 8 right of and below the anchor, flipped to the left or above when it would pass the
// 12-wide margin, then kept inside the margin.
QRectF atPoint(const QPointF& anchor, const QSizeF& layout, double width, double height);

// The parts of a banner built by banner(): the row the caller adds its buttons to, and the
// two texts.
struct Banner {
    QHBoxLayout* row = nullptr;
    QLabel* title = nullptr;
    QLabel* line = nullptr;
};

// Fills a frame as the banner at the top of the map while the person picks or edits there:
// glass with a border of a look colour ("@accent/88"), the mode's icon, a bold title and a line
// of at most two rows.
Banner banner(QFrame* frame, const QString& key, const QString& border, const QString& icon, const QColor& iconColour,
              const QString& title, const QString& line);

} // namespace MapOverlays
