/*
 * Shows a scan with its rooms and turns pointer, wheel, key and pad input into camera moves. The
 * camera's listener or rebuild schedules a repaint, and paintEvent draws from the current model,
 * plan and flags. Mouse and touch both end in pointerDown, pointerMove and pointerUp, which tell
 * drags, pinches and taps apart by the pointers held in one map. A tap goes out through the select
 * callback, and a changed selection comes in through setConfiguration. A new painter gets a new
 * serial, so a late atlas image cannot reach the wrong one.
 */
#include "ui/base/scans/scan_viewer.h"

#include "scan/orbit_camera.h"
#include "scan/room_overlay.h"
#include "scan/scan_model.h"
#include "scan/scan_model_painter.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "util/work_threads.h"

#include <QButtonGroup>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// The mouse is one pointer among the fingers.
constexpr int kScanViewerMouse = -1;

// A move pad button: its icon on a rounded square in the look's surface colour, the scene
// showing through.
class ScanMovePadButton : public QToolButton {
public:
    ScanMovePadButton(const QString& label, const QString& icon) : icon_(icon)
    {
        setObjectName(QStringLiteral("pad-") + QString(label).toLower().replace(u' ', u'-'));
        setToolTip(label);
        setAccessibleName(label);
        setFixedSize(46, 46);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    // Draws everything itself without the base class, so no standard button frame appears. The
    // icon gets 24 of the 46 pixels, with 11 left on each side.
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& c = displayThemeOf(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor back = c.surface;
        back.setAlphaF(0.85f);
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        paintMaterialIcon(p, QRectF(rect()).adjusted(11, 11, -11, -11), icon_, c.onSurface);
    }

private:
    QString icon_;
};

} // namespace

// The order matters: rebuild, reached through applyDefaults, touches the controls and the pad, and
// loadAtlas notes the serial that newPainter has just set. Model and plan are used unchecked from
// here on, so neither may be null.
ScanViewer::ScanViewer(std::shared_ptr<const ScanModel> model, RoomPlanPtr plan, std::optional<QString> selectedId, SelectFn onSelect,
                       QWidget* parent)
    : QWidget(parent), model_(std::move(model)), plan_(std::move(plan)), selectedId_(std::move(selectedId)),
      onSelect_(std::move(onSelect)), camera_(std::make_unique<OrbitCamera>()), shells_(std::make_unique<RoomShells>()),
      repeat_(new QTimer(this))
{
    setObjectName(QStringLiteral("scan-viewer"));
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMinimumHeight(200);
    setMouseTracking(false);
    buildControls();
    buildMovePad();
    camera_->addListener([this] { update(); });
    newPainter();
    camera_->fit(viewBounds());
    applyDefaults();
    loadAtlas();
}

// Orbit or walk, the walls and the model shown or not, and the reset of the view.
void ScanViewer::buildControls()
{
    controls_ = new QWidget(this);
    auto* row = new FlowLayout(controls_, 6, 4);
    auto* modes = new QButtonGroup(this);
    auto segment = [&](const QString& name, const QString& icon, const QString& text) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setIcon(materialIcon(icon));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(true);
        modes->addButton(b);
        row->addWidget(b);
        return b;
    };
    orbitButton_ = segment(QStringLiteral("viewer-orbit"), QStringLiteral("3d_rotation"), QStringLiteral("Orbit"));
    walkButton_ = segment(QStringLiteral("viewer-walk"), QStringLiteral("directions_walk"), QStringLiteral("Walk"));
    // Connected to clicked, not toggled, so that the setChecked calls in rebuild do not switch the
    // mode again.
    connect(orbitButton_, &QToolButton::clicked, this, [this] { orbitMode(); });
    connect(walkButton_, &QToolButton::clicked, this, [this] { walk(); });
    walls_ = new QPushButton(QStringLiteral("Walls"));
    walls_->setObjectName(QStringLiteral("viewer-walls"));
    walls_->setCheckable(true);
    walls_->setProperty("chip", true);
    connect(walls_, &QPushButton::toggled, this, [this](bool on) {
        showWalls_ = on;
        rebuild();
    });
    row->addWidget(walls_);
    modelChip_ = new QPushButton;
    modelChip_->setObjectName(QStringLiteral("viewer-model"));
    modelChip_->setCheckable(true);
    modelChip_->setProperty("chip", true);
    connect(modelChip_, &QPushButton::toggled, this, [this](bool on) {
        showModel_ = on;
        rebuild();
    });
    row->addWidget(modelChip_);
    auto* reset = new QPushButton(materialIcon(QStringLiteral("center_focus_strong")), QStringLiteral("Reset view"));
    reset->setObjectName(QStringLiteral("viewer-reset"));
    reset->setProperty("chip", true);
    connect(reset, &QPushButton::clicked, this, [this] {
        camera_->fit(viewBounds());
        rebuild();
    });
    row->addWidget(reset);
}

// The walking pad: moves and turns repeat while their button is held.
void ScanViewer::buildMovePad()
{
    pad_ = new QWidget(this);
    pad_->setObjectName(QStringLiteral("viewer-move-pad"));
    auto* padRow = new QHBoxLayout(pad_);
    padRow->setContentsMargins(0, 0, 0, 0);
    auto* moveGrid = new QGridLayout;
    auto* turnColumn = new QVBoxLayout;
    padRow->addLayout(moveGrid);
    padRow->addLayout(turnColumn);
    padRow->setAlignment(turnColumn, Qt::AlignBottom);
    // The three numbers are rates per second, which hold scales to one timer tick: forward 2 gives
    // 2 * 0.016 = 0.032 per tick. The interval of 16 ms below has to match that factor, or the
    // walking speed changes.
    auto padButton = [this](const QString& label, const QString& icon, double forward, double side, double turn) {
        auto* b = new ScanMovePadButton(label, icon);
        connect(b, &QToolButton::pressed, this, [this, forward, side, turn] { hold(forward, side, turn); });
        connect(b, &QToolButton::released, this, [this] { release(); });
        return b;
    };
    moveGrid->addWidget(padButton(QStringLiteral("Forward"), QStringLiteral("arrow_upward"), 2, 0, 0), 0, 1);
    moveGrid->addWidget(padButton(QStringLiteral("Step left"), QStringLiteral("arrow_back"), 0, -2, 0), 1, 0);
    moveGrid->addWidget(padButton(QStringLiteral("Back"), QStringLiteral("arrow_downward"), -2, 0, 0), 1, 1);
    moveGrid->addWidget(padButton(QStringLiteral("Step right"), QStringLiteral("arrow_forward"), 0, 2, 0), 1, 2);
    turnColumn->addWidget(padButton(QStringLiteral("Turn left"), QStringLiteral("rotate_left"), 0, 0, 1.6));
    turnColumn->addWidget(padButton(QStringLiteral("Turn right"), QStringLiteral("rotate_right"), 0, 0, -1.6));
    repeat_->setObjectName(QStringLiteral("viewer-move-repeat"));
    repeat_->setInterval(16);
    connect(repeat_, &QTimer::timeout, this, [this] {
        if (step_) step_();
    });
}

ScanViewer::~ScanViewer() = default;

// The order is least x, y, z and then greatest x, y, z. A model from 0 to 5 in x with a room
// corner at 6.2 gives b[0] = 0 and b[3] = 6.2. Without rooms the model's own bounds are returned.
std::array<double, 6> ScanViewer::viewBounds() const
{
    std::array<double, 6> b = model_->bounds();
    for (const ScanRoom& room : plan_->rooms()) {
        for (const PlanPoint& p : room.outline) {
            b[0] = std::min(b[0], p.x);
            b[3] = std::max(b[3], p.x);
            b[2] = std::min(b[2], p.z);
            b[5] = std::max(b[5], p.z);
        }
        b[1] = std::min(b[1], room.floorY);
        b[4] = std::max(b[4], room.ceilingY);
    }
    return b;
}

// A point cloud with rooms opens as walls with the points hidden; any other model, or a scan
// without rooms, opens with the model shown. The chips can change both flags afterwards.
void ScanViewer::applyDefaults()
{
    showWalls_ = !plan_->rooms().isEmpty() && model_->isPointCloud();
    showModel_ = !showWalls_;
    rebuild();
}

void ScanViewer::rebuild()
{
    const bool rooms = !plan_->rooms().isEmpty();
    walls_->setVisible(rooms);
    // The toggled handlers write the flags and call rebuild, so without the blockers setChecked
    // would run them from here. With no rooms showModel() is true whatever the flag holds, and
    // that forced value must not be stored in showModel_.
    const QSignalBlocker blockWalls(walls_);
    walls_->setChecked(showWalls_);
    const QSignalBlocker blockModel(modelChip_);
    modelChip_->setText(model_->isPointCloud() ? QStringLiteral("Points") : QStringLiteral("Scan"));
    modelChip_->setEnabled(rooms);
    modelChip_->setChecked(showModel());
    orbitButton_->setChecked(!camera_->walking());
    walkButton_->setChecked(camera_->walking());
    pad_->setVisible(camera_->walking());
    // Ends a step still held on the pad, so that it does not go on moving the camera in orbit
    // mode.
    if (!camera_->walking()) release();
    pad_->adjustSize();
    pad_->move(8, height() - pad_->height() - 8);
    update();
}

void ScanViewer::setConfiguration(std::shared_ptr<const ScanModel> model, RoomPlanPtr plan, std::optional<QString> selectedId)
{
    const bool hadRooms = !plan_->rooms().isEmpty();
    // Compares addresses: the same model handed in again keeps its painter and atlas and, unless
    // the first rooms have just come, also the camera and the user's chip choices.
    const bool newModel = model != model_;
    model_ = std::move(model);
    plan_ = std::move(plan);
    selectedId_ = std::move(selectedId);
    if (newModel) {
        newPainter();
        camera_->fit(viewBounds());
        applyDefaults();
        loadAtlas();
    } else if (!hadRooms && !plan_->rooms().isEmpty()) {
        camera_->fit(viewBounds());
        applyDefaults();
    } else {
        rebuild();
    }
}

void ScanViewer::newPainter()
{
    painter_ = std::make_unique<ScanModelPainter>(model_);
    ++painterSerial_;
}

void ScanViewer::loadAtlas()
{
    if (!model_->isTextured()) return;
    // Decoded on a worker so the view stays usable; the watcher goes with the viewer, and an
    // image for a painter replaced meanwhile is dropped.
    const quint64 serial = painterSerial_;
    auto* watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture, so that a job that ends at once is still noticed.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, serial] {
        watcher->deleteLater();
        const QImage image = watcher->result();
        if (serial != painterSerial_ || image.isNull()) return;
        painter_->setAtlasImage(image);
        camera_->notify();
    });
    // The worker gets its own QByteArray, so it needs neither the viewer nor the model while it
    // decodes. The textured check at the top comes first because the atlas is dereferenced here.
    const QByteArray bytes = *model_->atlas;
    watcher->setFuture(QtConcurrent::run(WorkThreads::pool(), [bytes] { return QImage::fromData(bytes); }));
}

void ScanViewer::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = displayThemeOf(this).scheme;
    QPainter canvas(this);
    canvas.fillRect(rect(), c.surfaceContainerHighest.isValid() ? c.surfaceContainerHighest : c.surface);
    canvas.setClipRect(rect());
    const Projection projection = camera_->projection(QSizeF(size()));
    // The model goes first so that the rooms lie over it. The painter is told whether a gesture is
    // under way, and pointersGone asks for another paint once it has ended.
    if (showModel()) painter_->paint(canvas, projection, interacting());
    const QColor selected = c.tertiary.isValid() ? c.tertiary : c.secondary;
    const RoomLabelStyle label{c.onSurface, c.surface};
    if (showWalls()) shells_->paint(canvas, projection, *plan_, selectedId_, selected, label);
    else RoomOverlay::paint(canvas, projection, *plan_, selectedId_, c.primary, selected, label);
}

void ScanViewer::resizeEvent(QResizeEvent*)
{
    // Eight pixels stay free on each side: a view 400 wide gives the controls 384, and their
    // height follows from how the row wraps at that width.
    controls_->setGeometry(8, 8, width() - 16, controls_->heightForWidth(width() - 16));
    pad_->adjustSize();
    pad_->move(8, height() - pad_->height() - 8);
}

bool ScanViewer::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        // A finger that lands on a control is left to it (as a synthesised press).
        if (event->type() == QEvent::TouchBegin && !touch->points().isEmpty() &&
            childAt(touch->points().first().position().toPoint())) {
            event->ignore();
            return false;
        }
        const qint64 time = qint64(touch->timestamp());
        for (const QEventPoint& point : touch->points()) {
            switch (point.state()) {
            case QEventPoint::Pressed:
                pointerDown(point.id(), point.position(), time);
                break;
            case QEventPoint::Updated:
                pointerMove(point.id(), point.position(), false);
                break;
            case QEventPoint::Released:
                pointerUp(point.id(), point.position(), time);
                break;
            default:
                break;
            }
        }
        event->accept();
        return true;
    }
    case QEvent::TouchCancel: {
        // A copy of the keys, since pointerCancel removes entries from the map. The mouse stays in
        // it, as its own release ends it.
        const QList<int> ids = pointers_.keys();
        for (int id : ids)
            if (id != kScanViewerMouse) pointerCancel(id);
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

// The tap clock starts with the first pointer only. Focus is taken here because touches accepted
// in event() do not arrive as mouse presses, and the keys need it.
void ScanViewer::pointerDown(int id, QPointF at, qint64 time)
{
    setFocus(Qt::MouseFocusReason);
    if (pointers_.isEmpty()) {
        downTime_ = time;
        moved_ = 0;
    } else {
        moved_ = 1e9; // more than one pointer: no tap any more
    }
    pointers_.insert(id, at);
}

void ScanViewer::pointerMove(int id, QPointF at, bool secondary)
{
    const auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    const QPointF old = *it;
    *it = at;
    const QSizeF view(size());
    if (pointers_.size() == 1) {
        const QPointF delta = at - old;
        moved_ += std::hypot(delta.x(), delta.y());
        if (!secondary) {
            // A drag of 100 pixels to the right gives look -0.5 when walking and orbit -0.8
            // otherwise.
            if (camera_->walking()) camera_->look(-delta.x() * 0.005, delta.y() * 0.005);
            else camera_->orbit(-delta.x() * 0.008, delta.y() * 0.008);
        } else {
            if (camera_->walking()) camera_->move(0, -delta.x() * 0.01);
            else camera_->pan(view, delta.x(), delta.y());
        }
        return;
    }
    // With three or more pointers the camera rests, but their positions are still stored, so going
    // back to two starts without a jump.
    if (pointers_.size() != 2) return;
    QPointF other;
    for (auto p = pointers_.cbegin(); p != pointers_.cend(); ++p)
        if (p.key() != id) other = p.value();
    // Fingers are handled one at a time, with the other as the fixed end. Going from 100 to 110
    // pixels apart gives a scale of 1.1; when they were 1 pixel or less apart it stays 1.0, which
    // avoids dividing by almost nothing.
    const double before = std::hypot(old.x() - other.x(), old.y() - other.y());
    const double scale = before > 1 ? std::hypot(at.x() - other.x(), at.y() - other.y()) / before : 1.0;
    const QPointF mid = (at + other) / 2;
    const QPointF midDelta = mid - (old + other) / 2;
    if (camera_->walking()) {
        // A pinch walks instead of zooming: a scale of 1.1 gives 0.1 * 4 = 0.4 forward, and a
        // midpoint 20 pixels higher adds 0.2.
        camera_->move((scale - 1) * 4 - midDelta.y() * 0.01, -midDelta.x() * 0.01);
    } else {
        camera_->zoomAt(mid, view, scale);
        camera_->pan(view, midDelta.x(), midDelta.y());
    }
}

void ScanViewer::pointerUp(int id, QPointF at, qint64 time)
{
    if (!pointers_.contains(id)) return;
    // Decided before the pointer is removed, as it must still be counted. 4 pixels of travel in
    // 200 ms make a tap; 10 pixels or 500 ms do not. moved_ adds up the path, so a long drag out
    // and back is no tap either.
    const bool isTap = pointers_.size() == 1 && moved_ < 10 && time - downTime_ < 500;
    if (isTap) tap(at);
    pointers_.remove(id);
    if (pointers_.isEmpty()) pointersGone();
}

void ScanViewer::pointerCancel(int id)
{
    if (!pointers_.remove(id)) return;
    if (pointers_.isEmpty()) pointersGone();
}

void ScanViewer::pointersGone()
{
    camera_->notify(); // a thinned cloud is drawn in full again
}

void ScanViewer::mousePressEvent(QMouseEvent* event)
{
    if (pointers_.contains(kScanViewerMouse)) {
        moved_ = 1e9; // a second button down: no tap any more
        return;
    }
    pointerDown(kScanViewerMouse, event->position(), qint64(event->timestamp()));
}

void ScanViewer::mouseMoveEvent(QMouseEvent* event)
{
    const bool secondary = (event->buttons() & (Qt::RightButton | Qt::MiddleButton)) || (event->modifiers() & Qt::ShiftModifier);
    pointerMove(kScanViewerMouse, event->position(), secondary);
}

void ScanViewer::mouseReleaseEvent(QMouseEvent* event)
{
    // All buttons share one pointer, so it comes up only with the last of them.
    if (event->buttons() != Qt::NoButton) return;
    pointerUp(kScanViewerMouse, event->position(), qint64(event->timestamp()));
}

void ScanViewer::wheelEvent(QWheelEvent* event)
{
    // An angle of 120 gives exp(0.3), about 1.35. With the exponential, equal turns in and out
    // cancel each other.
    const double factor = std::exp(event->angleDelta().y() / 400.0);
    camera_->zoomAt(event->position(), QSizeF(size()), factor);
    event->accept();
}

void ScanViewer::keyPressEvent(QKeyEvent* event)
{
    // The mode decides what a key does: W moves 0.3 forward or zooms by 1.1, and S takes it back
    // with 1 / 1.1. A and D step sideways when walking, while the left and right arrows turn.
    const bool walking = camera_->walking();
    switch (event->key()) {
    case Qt::Key_W:
    case Qt::Key_Up:
        walking ? camera_->move(0.3, 0) : camera_->zoom(1.1);
        break;
    case Qt::Key_S:
    case Qt::Key_Down:
        walking ? camera_->move(-0.3, 0) : camera_->zoom(1 / 1.1);
        break;
    case Qt::Key_A:
        walking ? camera_->move(0, -0.3) : camera_->orbit(0.08, 0);
        break;
    case Qt::Key_D:
        walking ? camera_->move(0, 0.3) : camera_->orbit(-0.08, 0);
        break;
    case Qt::Key_Left:
        walking ? camera_->look(0.06, 0) : camera_->orbit(0.08, 0);
        break;
    case Qt::Key_Right:
        walking ? camera_->look(-0.06, 0) : camera_->orbit(-0.08, 0);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ScanViewer::tap(QPointF position)
{
    // A plan without rooms reports nothing at all, while a tap beside the rooms reports an empty
    // id, which lets the receiver clear the selection.
    if (plan_->rooms().isEmpty()) return;
    std::optional<QString> id;
    if (showWalls()) {
        id = shells_->hit(position);
    } else if (const ScanRoom* room = RoomOverlay::hit(camera_->projection(QSizeF(size())), *plan_, position)) {
        id = room->id;
    }
    if (onSelect_) onSelect_(id);
}

void ScanViewer::walk()
{
    const ScanRoom* room = selectedId_ ? plan_->room(*selectedId_) : nullptr;
    // Without a selected room the largest is taken, and the first among equals since the
    // comparison is strict: areas 12, 20 and 20 give the second room.
    if (!room)
        for (const ScanRoom& r : plan_->rooms())
            if (!room || r.area() > room->area()) room = &r;
    if (room) {
        const PlanPoint c = room->centroid();
        camera_->walkTo(c.x, c.z, room->floorY);
    } else {
        // With no rooms, walking starts at the middle of the model in x and z, at its lowest y.
        const auto b = model_->bounds();
        camera_->walkTo((b[0] + b[3]) / 2, (b[2] + b[5]) / 2, b[1]);
    }
    rebuild();
}

void ScanViewer::orbitMode()
{
    camera_->exitWalk();
    rebuild();
}

void ScanViewer::hold(double forward, double side, double turn)
{
    // One step is held at a time, so a new press replaces the one before. It first runs after one
    // interval, not at once.
    repeat_->stop();
    step_ = [this, forward, side, turn] {
        if (turn != 0) camera_->look(turn * 0.016, 0);
        if (forward != 0 || side != 0) camera_->move(forward * 0.016, side * 0.016);
    };
    repeat_->start();
}

void ScanViewer::release()
{
    repeat_->stop();
    step_ = nullptr;
}
