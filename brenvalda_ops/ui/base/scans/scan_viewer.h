#pragma once

// The interactive 3D view of a scan: the model drawn in software with the rooms over it or as
// shaded boxes; orbit around the building or walk through it with mouse, keys and a move pad;
// a tap reports the room under it. The viewer never changes the plan or the selection itself.

#include "scan/room_plan.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class OrbitCamera;
class RoomShells;
class ScanModelPainter;
struct ScanModel;
class QPushButton;
class QTimer;
class QToolButton;

class ScanViewer : public QWidget {
    Q_OBJECT
public:
    using SelectFn = std::function<void(std::optional<QString>)>;

    ScanViewer(std::shared_ptr<const ScanModel> model, RoomPlanPtr plan, std::optional<QString> selectedId, SelectFn onSelect,
               QWidget* parent = nullptr);
    ~ScanViewer() override;

    // A new model is fitted anew; rooms that appear for the first time are fitted too.
    void setConfiguration(std::shared_ptr<const ScanModel> model, RoomPlanPtr plan, std::optional<QString> selectedId);

    OrbitCamera& camera() { return *camera_; }
    const ScanModelPainter& modelPainter() const { return *painter_; }
    bool showModel() const { return showModel_ || plan_->rooms().isEmpty(); }
    bool showWalls() const { return showWalls_ && !plan_->rooms().isEmpty(); }
    // The model and every room, as the camera frames them.
    std::array<double, 6> viewBounds() const;
    bool interacting() const { return !pointers_.isEmpty(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildMovePad();
    void applyDefaults();
    void newPainter();
    void loadAtlas();
    // Mouse and fingers alike: a gesture is the pointers down on the view.
    void pointerDown(int id, QPointF at, qint64 time);
    void pointerMove(int id, QPointF at, bool secondary);
    void pointerUp(int id, QPointF at, qint64 time);
    void pointerCancel(int id);
    void pointersGone();
    void tap(QPointF position);
    void walk();
    void orbitMode();
    void rebuild();
    void hold(double forward, double side, double turn);
    void release();

    std::shared_ptr<const ScanModel> model_;
    RoomPlanPtr plan_;
    std::optional<QString> selectedId_;
    SelectFn onSelect_;
    std::unique_ptr<OrbitCamera> camera_;
    std::unique_ptr<RoomShells> shells_;
    std::unique_ptr<ScanModelPainter> painter_;
    bool showModel_ = true;
    bool showWalls_ = false;
    // The atlas decoded elsewhere belongs to the painter of this number only.
    quint64 painterSerial_ = 0;
    QHash<int, QPointF> pointers_;
    qint64 downTime_ = 0;
    double moved_ = 0;
    QWidget* controls_;
    QToolButton* orbitButton_;
    QToolButton* walkButton_;
    QPushButton* walls_;
    QPushButton* modelChip_;
    QWidget* pad_;
    QTimer* repeat_;
    std::function<void()> step_;
};
