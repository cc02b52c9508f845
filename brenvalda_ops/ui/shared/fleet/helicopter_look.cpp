/*
 * Shows a helicopter either as a picture or as a 3D model in one frame of fixed height. The
 * constructor looks for a model, adds the two buttons if there is one, and calls rebuild() for the
 * first view. The buttons go through setShowModel, and rebuild() replaces view_ and sets the
 * buttons' checked state.
 */
#include "ui/shared/fleet/helicopter_look.h"

#include "services/repo.h"
#include "ui/shared/fleet/heli_model_view.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/widgets/blob_image.h"

#include <QHBoxLayout>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

HelicopterLook::HelicopterLook(Repo& repo, const Helicopter& heli, int height, QWidget* parent)
    : QWidget(parent), repo_(repo), record_(&heli.record()), type_(heli.type()), height_(height)
{
    setObjectName(QStringLiteral("helicopter-look"));
    // Without a known type there is no 3D setting to pass on, and the helicopter's own model text
    // stands in for the type's name.
    model_ = HeliModels::forType(type_ ? type_->model3d() : std::nullopt, type_ ? type_->name() : heli.model());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (model_) {
        switch_ = new QWidget(this);
        switch_->setObjectName(QStringLiteral("picture-or-3d"));
        auto* row = new QHBoxLayout(switch_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (bool model : {false, true}) {
            auto* b = new QPushButton(model ? QStringLiteral("3D model") : QStringLiteral("Picture"), switch_);
            b->setObjectName(model ? QStringLiteral("look-model") : QStringLiteral("look-picture"));
            b->setCheckable(true);
            b->setProperty("outlined", true);
            connect(b, &QPushButton::clicked, this, [this, model] { setShowModel(model); });
            row->addWidget(b);
        }
        column->addWidget(switch_, 0, Qt::AlignLeft);
    }
    frame_ = new QWidget(this);
    frame_->setFixedHeight(height_);
    new QVBoxLayout(frame_);
    frame_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame_);
    rebuild();
}

void HelicopterLook::setShowModel(bool on)
{
    // A request for the 3D model falls back to the picture when there is none.
    if (!model_) on = false;
    if (on == showModel_ && view_) return;
    showModel_ = on;
    rebuild();
}

void HelicopterLook::rebuild()
{
    // Deleting the old view also takes it out of the frame's layout. On the first call view_ is
    // still null, and the delete does nothing.
    delete view_;
    if (showModel_ && model_) {
        view_ = new HeliModelView(repo_, model_->id, height_, frame_);
    } else {
        // The constructor's helicopter is not kept, so one is made again from the kept record and
        // type.
        const Helicopter heli(*record_, type_);
        view_ = new HelicopterPicture(repo_, heli, {.width = 0, .height = height_, .fit = ImageFit::cover}, frame_);
    }
    frame_->layout()->addWidget(view_);
    if (switch_) {
        switch_->findChild<QPushButton*>(QStringLiteral("look-picture"))->setChecked(!showModel_);
        switch_->findChild<QPushButton*>(QStringLiteral("look-model"))->setChecked(showModel_);
    }
}

void HelicopterLook::resizeEvent(QResizeEvent*)
{
    // Corners of radius 12.
    QPainterPath round;
    round.addRoundedRect(QRectF(frame_->rect()), 12, 12);
    // The mask also clips the view inside the frame. It is cut for one size, so it has to be made
    // anew after a resize.
    frame_->setMask(QRegion(round.toFillPolygon().toPolygon()));
}
