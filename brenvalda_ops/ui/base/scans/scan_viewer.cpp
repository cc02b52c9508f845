#include "ui/base/scans/scan_viewer.h"

#include "scan/orbit_camera.h"
#include "scan/room_overlay.h"
#include "scan/scan_model.h"
#include "scan/scan_model_painter.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"

#include <QButtonGroup>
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
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

ScanViewer::ScanViewer(std::shared_ptr<const ScanModel> model, RoomPlanPtr plan, std::optional<QString> selectedId, SelectFn onSelect,
                       QWidget* parent)
    : QWidget(parent), model_(std::move(model)), plan_(std::move(plan)), selectedId_(std::move(selectedId)),
      onSelect_(std::move(onSelect)), camera_(std::make_unique<OrbitCamera>()), shells_(std::make_unique<RoomShells>()),
      repeat_(new QTimer(this))
{
    setObjectName(QStringLiteral("scan-viewer"));
    setFocusPolicy(Qt::ClickFocus);
    setMinimumHeight(200);
    setMouseTracking(false);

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

    pad_ = new QWidget(this);
    pad_->setObjectName(QStringLiteral("viewer-move-pad"));
    auto* padRow = new QHBoxLayout(pad_);
    padRow->setContentsMargins(0, 0, 0, 0);
    auto* moveGrid = new QGridLayout;
    auto* turnColumn = new QVBoxLayout;
    padRow->addLayout(moveGrid);
    padRow->addLayout(turnColumn);
    padRow->setAlignment(turnColumn, Qt::AlignBottom);
    auto padButton = [this](const QString& label, const QString& icon, double forward, double side, double turn) {
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("pad-") + label.toLower().replace(' ', '-'));
        b->setIcon(materialIcon(icon));
        b->setToolTip(label);
        b->setFixedSize(46, 46);
        b->setStyleSheet(QStringLiteral("QToolButton { border-radius: 10px; background: rgba(255, 255, 255, 217); }"));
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
    repeat_->setInterval(16);
    connect(repeat_, &QTimer::timeout, this, [this] {
        if (step_) step_();
    });

    camera_->addListener([this] { update(); });
    painter_ = std::make_unique<ScanModelPainter>(model_);
    camera_->fit(viewBounds());
    applyDefaults();
    loadAtlas();
}

ScanViewer::~ScanViewer() = default;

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
    const QSignalBlocker blockWalls(walls_);
    walls_->setChecked(showWalls_);
    const QSignalBlocker blockModel(modelChip_);
    modelChip_->setText(model_->isPointCloud() ? QStringLiteral("Points") : QStringLiteral("Scan"));
    modelChip_->setEnabled(rooms);
    modelChip_->setChecked(showModel());
    orbitButton_->setChecked(!camera_->walking());
    walkButton_->setChecked(camera_->walking());
    pad_->setVisible(camera_->walking());
    if (!camera_->walking()) release();
    pad_->adjustSize();
    pad_->move(8, height() - pad_->height() - 8);
    update();
}

void ScanViewer::setConfiguration(std::shared_ptr<const ScanModel> model, RoomPlanPtr plan, std::optional<QString> selectedId)
{
    const bool hadRooms = !plan_->rooms().isEmpty();
    const bool newModel = model != model_;
    model_ = std::move(model);
    plan_ = std::move(plan);
    selectedId_ = std::move(selectedId);
    if (newModel) {
        painter_ = std::make_unique<ScanModelPainter>(model_);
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

void ScanViewer::loadAtlas()
{
    if (!model_->isTextured()) return;
    // Decoded after the first paint; a painter replaced meanwhile never gets the old image.
    const ScanModelPainter* forPainter = painter_.get();
    QTimer::singleShot(0, this, [this, forPainter, model = model_] {
        if (painter_.get() != forPainter || painter_->sharedModel() != model) return;
        const QImage image = QImage::fromData(*model->atlas);
        if (image.isNull()) return;
        painter_->setAtlasImage(image);
        camera_->notify();
    });
}

void ScanViewer::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = displayThemeOf(this).scheme;
    QPainter canvas(this);
    canvas.fillRect(rect(), c.surfaceContainerHighest.isValid() ? c.surfaceContainerHighest : c.surface);
    canvas.setClipRect(rect());
    const Projection projection = camera_->projection(QSizeF(size()));
    if (showModel()) painter_->paint(canvas, projection, interacting_);
    const QColor selected = c.tertiary.isValid() ? c.tertiary : c.secondary;
    const RoomLabelStyle label{c.onSurface, c.surface};
    if (showWalls()) shells_->paint(canvas, projection, *plan_, selectedId_, selected, label);
    else RoomOverlay::paint(canvas, projection, *plan_, selectedId_, c.primary, selected, label);
}

void ScanViewer::resizeEvent(QResizeEvent*)
{
    controls_->setGeometry(8, 8, width() - 16, controls_->heightForWidth(width() - 16));
    pad_->adjustSize();
    pad_->move(8, height() - pad_->height() - 8);
}

void ScanViewer::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (interacting_) {
        moved_ = 1e9; // a second button down: no tap any more
        return;
    }
    last_ = event->position();
    downTime_ = qint64(event->timestamp());
    moved_ = 0;
    interacting_ = true;
}

void ScanViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (!interacting_) return;
    const QPointF delta = event->position() - last_;
    last_ = event->position();
    moved_ += std::hypot(delta.x(), delta.y());
    const bool secondary = (event->buttons() & (Qt::RightButton | Qt::MiddleButton)) || (event->modifiers() & Qt::ShiftModifier);
    if (!secondary) {
        if (camera_->walking()) camera_->look(-delta.x() * 0.005, delta.y() * 0.005);
        else camera_->orbit(-delta.x() * 0.008, delta.y() * 0.008);
    } else {
        if (camera_->walking()) camera_->move(0, -delta.x() * 0.01);
        else camera_->pan(QSizeF(size()), delta.x(), delta.y());
    }
}

void ScanViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (!interacting_ || event->buttons() != Qt::NoButton) return;
    const bool isTap = moved_ < 10 && qint64(event->timestamp()) - downTime_ < 500;
    interacting_ = false;
    if (isTap) tap(event->position());
    camera_->notify(); // a thinned cloud is drawn in full again
}

void ScanViewer::wheelEvent(QWheelEvent* event)
{
    const double factor = std::exp(event->angleDelta().y() / 400.0);
    camera_->zoomAt(event->position(), QSizeF(size()), factor);
    event->accept();
}

void ScanViewer::keyPressEvent(QKeyEvent* event)
{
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
    if (!room)
        for (const ScanRoom& r : plan_->rooms())
            if (!room || r.area() > room->area()) room = &r;
    if (room) {
        const PlanPoint c = room->centroid();
        camera_->walkTo(c.x, c.z, room->floorY);
    } else {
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
