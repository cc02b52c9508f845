#pragma once

// The floor plan of a scan's rooms seen from above (world x to the right, z down): pan and
// zoom, tap to select, drag a corner (onto a 5 cm grid), drag a "+" to insert a corner, drag
// inside to move the room, hold (or right-click) a corner to remove it; two fingers zoom and
// move the view. All edits go through
// the room edit controller; a drag is one change.

#include <QList>
#include <QMap>
#include <QPointF>
#include <QWidget>

#include <optional>

class RoomEditController;
struct ScanModel;
struct ScanRoom;
class QTimer;

class RoomPlanEditor : public QWidget {
    Q_OBJECT
public:
    enum class Drag { none, pan, corner, room };
    struct Handle {
        int index = -1;
        bool midpoint = false;
    };

    RoomPlanEditor(RoomEditController* controller, const ScanModel* model, bool editable, QWidget* parent = nullptr);
    ~RoomPlanEditor() override;

    void setModel(const ScanModel* model);

    QPointF toScreen(double x, double z) const;
    QPointF toWorld(QPointF p) const;
    static double roundToGrid(double v);
    void zoomAt(QPointF p, double factor);
    void fit();
    std::optional<Handle> cornerAt(const ScanRoom& room, QPointF p) const;

    double scale() const { return scale_; }
    QPointF origin() const { return {originX_, originZ_}; }
    const QList<float>& backdrop() const { return backdrop_; }
    bool fitted() const { return fitted_; }

    static QList<float> footprint(const ScanModel* model);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void pointerDown(QPointF p);
    void pointerMove(QPointF p);
    void pointerUp(QPointF p);
    void touched(const class QTouchEvent& touch);
    void tap(QPointF p);
    void longPress(QPointF p);
    void dragStart(QPointF p);
    void dragUpdate(QPointF p, QPointF delta);
    void dragEnd();

    RoomEditController* controller_;
    const ScanModel* model_;
    bool editable_;
    int listener_ = 0;
    double scale_ = 40;
    double originX_ = 0;
    double originZ_ = 0;
    bool fitted_ = false;
    Drag drag_ = Drag::none;
    int dragIndex_ = -1;
    QList<float> backdrop_;

    // Pointer tracking: a press becomes a drag once it moved, else a tap or a long press.
    bool pressed_ = false;
    bool dragging_ = false;
    bool longPressed_ = false;
    QPointF pressAt_;
    QPointF lastAt_;
    QTimer* longPressTimer_;
    // Two fingers: their spread and midpoint at the last update.
    QMap<int, QPointF> fingers_;
    bool pinching_ = false;
    double pinchSpread_ = 0;
    QPointF pinchFocal_;
};
