/*
 * Keeps a row of room chips, the 3D view and a line of text in step with the room edit controller.
 * A chip click or a tap in the view only calls select on the controller; when the controller
 * notifies its listeners, refresh rebuilds the chips and hands plan and selection to the viewer.
 * The selection is not stored here, so the controller must outlive the tab.
 */
#include "ui/base/scans/scan_view_tab.h"

#include "scan/room_edit_controller.h"
#include "scan/scan_model.h"
#include "ui/base/scans/scan_room_parts.h"
#include "ui/base/scans/scan_viewer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>
#include <optional>

ScanViewTab::ScanViewTab(const ScanModel* model, RoomEditController* controller, QWidget* parent)
    : QWidget(parent), model_(model), controller_(controller)
{
    setObjectName(QStringLiteral("scan-view-tab"));
    auto* column = new QVBoxLayout(this);
    chips_ = new QWidget;
    chips_->setFixedHeight(48);
    chipRow_ = new QHBoxLayout(chips_);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidget(chips_);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(56);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setObjectName(QStringLiteral("scan-room-chips"));
    column->addWidget(scroll);
    // The screen owns the model and outlives this tab.
    viewer_ = new ScanViewer(std::shared_ptr<const ScanModel>(std::shared_ptr<void>(), model_), controller_->plan(),
                             controller_->selectedId(), [this](std::optional<QString> id) { controller_->select(id); });
    column->addWidget(viewer_, 1);
    hint_ = new QLabel;
    hint_->setObjectName(QStringLiteral("scan-view-hint"));
    hint_->setProperty("textStyle", QStringLiteral("bodySmall"));
    column->addWidget(hint_);
    listener_ = controller_->addListener([this] { refresh(); });
    refresh();
}

// The listener captures this, so it has to be removed before the tab is gone.
ScanViewTab::~ScanViewTab() { controller_->removeListener(listener_); }

QString ScanViewTab::hint() const
{
    const ScanRoom* room = controller_->selected();
    if (!room) return QStringLiteral("Drag to turn, pinch to zoom, two fingers to move. Tap a room to select it.");
    return room->name + QStringLiteral(": ") + QString::number(room->area(), 'f', 1) + QStringLiteral(" m², ") +
           ScanRoomParts::heightText(*room) + QStringLiteral(" m high");
}

void ScanViewTab::refresh()
{
    while (QLayoutItem* item = chipRow_->takeAt(0)) {
        // A refresh may start inside the clicked signal of one of these chips, so the button is
        // deleted later and not while it is still emitting.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto& rooms = controller_->plan()->rooms();
    // Up from the chips to the viewport and then to the scroll area, so the whole strip hides when
    // there are no rooms.
    chips_->parentWidget()->parentWidget()->setVisible(!rooms.isEmpty());
    for (const ScanRoom& room : rooms) {
        auto* chip = new QPushButton(room.name);
        chip->setObjectName(QStringLiteral("room-chip-") + room.id);
        chip->setCheckable(true);
        chip->setProperty("chip", true);
        const bool selected = controller_->selectedId() == room.id;
        chip->setChecked(selected);
        const QString id = room.id;
        // The captured state stays right because each refresh makes new chips; a click on the
        // selected one clears the selection.
        connect(chip, &QPushButton::clicked, this, [this, id, selected] {
            controller_->select(selected ? std::nullopt : std::optional<QString>(id));
        });
        chipRow_->addWidget(chip);
    }
    chipRow_->addStretch();
    hint_->setText(hint());
    // The viewer compares addresses, so the same model handed in again does not count as a new
    // one.
    viewer_->setConfiguration(std::shared_ptr<const ScanModel>(std::shared_ptr<void>(), model_), controller_->plan(),
                              controller_->selectedId());
}
