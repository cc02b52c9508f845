#include "ui/base/scans/scan_room_tabs.h"

#include "scan/room_edit_controller.h"
#include "ui/base/scans/room_plan_editor.h"
#include "services/api_exception.h"
#include "services/scan_api.h"
#include "ui/base/scans/scan_detail_screen.h"
#include "ui/base/scans/scan_viewer.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString roomTabsHeight(const ScanRoom& room) { return QString::number(room.ceilingY - room.floorY, 'f', 2); }

} // namespace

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

ScanViewTab::~ScanViewTab() { controller_->removeListener(listener_); }

QString ScanViewTab::hint() const
{
    const ScanRoom* room = controller_->selected();
    if (!room) return QStringLiteral("Drag to turn, pinch to zoom, two fingers to move. Tap a room to select it.");
    return room->name + QStringLiteral(": ") + QString::number(room->area(), 'f', 1) + QStringLiteral(" m², ") +
           roomTabsHeight(*room) + QStringLiteral(" m high");
}

void ScanViewTab::refresh()
{
    while (QLayoutItem* item = chipRow_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto& rooms = controller_->plan()->rooms();
    chips_->parentWidget()->parentWidget()->setVisible(!rooms.isEmpty());
    for (const ScanRoom& room : rooms) {
        auto* chip = new QPushButton(room.name);
        chip->setObjectName(QStringLiteral("room-chip-") + room.id);
        chip->setCheckable(true);
        chip->setProperty("chip", true);
        const bool selected = controller_->selectedId() == room.id;
        chip->setChecked(selected);
        const QString id = room.id;
        connect(chip, &QPushButton::clicked, this, [this, id, selected] {
            controller_->select(selected ? std::nullopt : std::optional<QString>(id));
        });
        chipRow_->addWidget(chip);
    }
    chipRow_->addStretch();
    hint_->setText(hint());
    viewer_->setConfiguration(std::shared_ptr<const ScanModel>(std::shared_ptr<void>(), model_), controller_->plan(),
                              controller_->selectedId());
}

ScanPlanTab::ScanPlanTab(ScanDetailScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen), controller_(&screen->rooms())
{
    setObjectName(QStringLiteral("scan-plan-tab"));
    column_ = new QVBoxLayout(this);
    if (screen_->canManage()) {
        auto* bar = new QWidget;
        bar->setObjectName(QStringLiteral("scan-rooms-toolbar"));
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        auto tool = [row, this](const QString& name, const QString& icon, const QString& tip, auto action) {
            auto* b = iconButton(name, icon, tip);
            connect(b, &QToolButton::clicked, this, action);
            row->addWidget(b);
            return b;
        };
        undo_ = tool(QStringLiteral("rooms-undo"), QStringLiteral("undo"), QStringLiteral("Undo"), [this] { controller_->undo(); });
        redo_ = tool(QStringLiteral("rooms-redo"), QStringLiteral("redo"), QStringLiteral("Redo"), [this] { controller_->redo(); });
        tool(QStringLiteral("rooms-add"), QStringLiteral("add_box"), QStringLiteral("Add a room"), [this] {
            const ScanRoom* room = controller_->selected();
            const PlanPoint at = room ? room->centroid() : PlanPoint{0, 0};
            controller_->addRoom(at.x + 1, at.z + 1);
        });
        tool(QStringLiteral("rooms-find"), QStringLiteral("auto_fix_high"), QStringLiteral("Find the rooms again (other settings)"),
             [this] { screen_->findRooms(); });
        row->addStretch();
        saveState_ = new QPushButton;
        saveState_->setObjectName(QStringLiteral("rooms-save-state"));
        saveState_->setFlat(true);
        connect(saveState_, &QPushButton::clicked, this, [this] { screen_->saveNow(); });
        row->addWidget(saveState_);
        column_->addWidget(bar);
    }
    editor_ = new RoomPlanEditor(controller_, &*screen_->model(), screen_->canManage());
    column_->addWidget(editor_, 1);
    listener_ = controller_->addListener([this] { refresh(); });
    refresh();
}

ScanPlanTab::~ScanPlanTab() { controller_->removeListener(listener_); }

void ScanPlanTab::refresh()
{
    if (undo_) {
        undo_->setEnabled(controller_->canUndo());
        redo_->setEnabled(controller_->canRedo());
        const QString& state = screen_->saveState();
        const QString text = state == QLatin1String("pending")  ? QStringLiteral("Not saved yet")
                             : state == QLatin1String("saving") ? QStringLiteral("Saving...")
                             : state == QLatin1String("saved")  ? QStringLiteral("Saved")
                             : state == QLatin1String("failed") ? QStringLiteral("Not saved. Tap to retry")
                                                                : QString();
        saveState_->setText(text);
        saveState_->setVisible(!text.isEmpty());
        saveState_->setEnabled(state == QLatin1String("failed"));
    }
    QWidget* card = roomCard();
    if (card_) {
        column_->replaceWidget(card_, card);
        card_->hide();
        card_->deleteLater();
    } else {
        column_->addWidget(card);
    }
    card_ = card;
}

QWidget* ScanPlanTab::roomCard()
{
    const ScanRoom* room = controller_->selected();
    if (!room) {
        auto* hint = new QLabel(QStringLiteral("Tap a room to select it."));
        hint->setObjectName(QStringLiteral("rooms-hint"));
        return hint;
    }
    const QString subtitle = QString::number(room->area(), 'f', 1) + QStringLiteral(" m² · ") + roomTabsHeight(*room) +
                             QStringLiteral(" m high · ") + QString::number(room->outline.size()) + QStringLiteral(" corners");
    auto* card = new SectionCard(room->name, {.subtitle = subtitle, .icon = QStringLiteral("meeting_room"), .collapsible = false});
    card->setObjectName(QStringLiteral("room-card"));
    if (!screen_->canManage()) return card;
    auto* buttons = new QWidget;
    auto* row = new FlowLayout(buttons, 8, 4);
    auto button = [row, this](const QString& name, const QString& icon, const QString& text, auto action) {
        auto* b = new QPushButton(materialIcon(icon), text);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, action);
        row->addWidget(b);
        return b;
    };
    button(QStringLiteral("room-name"), QStringLiteral("edit"), QStringLiteral("Name"), [this] { renameRoom(); });
    button(QStringLiteral("room-heights"), QStringLiteral("height"), QStringLiteral("Heights"), [this] { heights(); });
    button(QStringLiteral("room-join"), QStringLiteral("merge"), QStringLiteral("Join"), [this] { join(); })
        ->setEnabled(controller_->plan()->rooms().size() >= 2);
    button(QStringLiteral("room-delete"), QStringLiteral("delete"), QStringLiteral("Delete"),
           [this] { controller_->deleteSelected(); });
    card->addWidget(buttons);
    auto* help = new QLabel(QStringLiteral("Drag a corner or a + to reshape, drag inside to move, hold a corner to remove it."));
    help->setWordWrap(true);
    help->setProperty("textStyle", QStringLiteral("bodySmall"));
    card->addWidget(help);
    return card;
}

void ScanPlanTab::renameRoom()
{
    const ScanRoom* room = controller_->selected();
    if (!room) return;
    auto task = [](QPointer<ScanPlanTab> self, QString name) -> QCoro::Task<> {
        const AskTextOptions options{.initial = name};
        const QString title = QStringLiteral("Room name");
        const std::optional<QString> answer = co_await askText(self, title, options);
        if (!self || !answer || answer->trimmed().isEmpty()) co_return;
        self->controller_->rename(*answer);
    };
    task(QPointer<ScanPlanTab>(this), room->name);
}

void ScanPlanTab::heights()
{
    const ScanRoom* room = controller_->selected();
    if (!room) return;
    auto task = [](QPointer<ScanPlanTab> self, double floorY, double ceilingY) -> QCoro::Task<> {
        auto* dialog = new AskDialog(self, QStringLiteral("Floor and ceiling (m)"), QStringLiteral("OK"));
        dialog->setObjectName(QStringLiteral("room-heights-dialog"));
        auto* body = new QWidget(dialog);
        auto* column = new QVBoxLayout(body);
        auto field = [column](const QString& label, double value, const QString& name) {
            column->addWidget(new QLabel(label));
            auto* edit = new QLineEdit(QString::number(value, 'f', 2));
            edit->setObjectName(name);
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            column->addWidget(edit);
            return edit;
        };
        QLineEdit* floorField = field(QStringLiteral("Floor height"), floorY, QStringLiteral("room-floor"));
        QLineEdit* ceilingField = field(QStringLiteral("Ceiling height"), ceilingY, QStringLiteral("room-ceiling"));
        dialog->setBody(body);
        std::optional<double> floorValue, ceilingValue;
        QObject::connect(dialog, &QDialog::accepted, body, [&] {
            floorValue = parseDecimal(floorField->text());
            ceilingValue = parseDecimal(ceilingField->text());
        });
        const bool ok = (co_await ScanUi::dialogResult(dialog)).value_or(false);
        if (!self || !ok) co_return;
        self->controller_->setHeights(floorValue, ceilingValue);
    };
    task(QPointer<ScanPlanTab>(this), room->floorY, room->ceilingY);
}

void ScanPlanTab::join()
{
    const ScanRoom* room = controller_->selected();
    if (!room) return;
    QList<const ScanRoom*> others;
    for (const ScanRoom& r : controller_->plan()->rooms())
        if (r.id != room->id) others.append(&r);
    if (others.isEmpty()) return;
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("room-join-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QStringLiteral("Join \"") + room->name + QStringLiteral("\" with");
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialog-title"));
    column->addWidget(heading);
    QPointer<ScanPlanTab> self(this);
    for (const ScanRoom* other : others) {
        auto* choice = new QPushButton(other->name);
        choice->setObjectName(QStringLiteral("join-") + other->id);
        choice->setFlat(true);
        const QString id = other->id;
        connect(choice, &QPushButton::clicked, dialog, [self, dialog, id] {
            dialog->accept();
            if (self) self->controller_->mergeSelectedWith(id);
        });
        column->addWidget(choice);
    }
    dialog->open();
}

QCoro::Task<> ScanDetailScreen::findRooms()
{
    const std::shared_ptr<bool> alive = alive_;
    auto* dialog = new AskDialog(this, QStringLiteral("Find the rooms again"), QStringLiteral("Find the rooms"));
    dialog->setObjectName(QStringLiteral("find-rooms-dialog"));
    auto* body = new QWidget(dialog);
    auto* column = new QVBoxLayout(body);
    auto text = [column](const QString& t, bool small = false) {
        auto* l = new QLabel(t);
        l->setWordWrap(true);
        if (small) l->setProperty("textStyle", QStringLiteral("bodySmall"));
        column->addWidget(l);
        return l;
    };
    text(QStringLiteral("Rooms are separated where there is a narrow gap, like a door. Your edits are replaced; \"Undo\" brings "
                        "them back."));
    auto doorText = [](int step) {
        return QStringLiteral("Narrowest door that separates two rooms: ") + QString::number(0.4 + 0.1 * step, 'f', 2) +
               QStringLiteral(" m");
    };
    auto areaText = [](int step) {
        return QStringLiteral("Smallest room: ") + QString::number(1 + 0.5 * step, 'f', 1) + QStringLiteral(" m²");
    };
    QLabel* doorLabel = text(doorText(5));
    auto* door = new QSlider(Qt::Horizontal);
    door->setObjectName(QStringLiteral("find-rooms-door"));
    door->setRange(0, 16);
    door->setValue(5);
    column->addWidget(door);
    QLabel* areaLabel = text(areaText(4));
    auto* area = new QSlider(Qt::Horizontal);
    area->setObjectName(QStringLiteral("find-rooms-area"));
    area->setRange(0, 38);
    area->setValue(4);
    column->addWidget(area);
    connect(door, &QSlider::valueChanged, doorLabel, [doorLabel, doorText](int v) { doorLabel->setText(doorText(v)); });
    connect(area, &QSlider::valueChanged, areaLabel, [areaLabel, areaText](int v) { areaLabel->setText(areaText(v)); });
    text(QStringLiteral("A smaller door value splits more, a bigger one joins rooms that are open to each other."), true);
    dialog->setBody(body);
    double doorWidth = 0.9, minArea = 3.0;
    connect(dialog, &QDialog::accepted, body, [&doorWidth, &minArea, door, area] {
        doorWidth = 0.4 + 0.1 * door->value();
        minArea = 1 + 0.5 * area->value();
    });
    const bool go = (co_await ScanUi::dialogResult(dialog)).value_or(false);
    if (!*alive || !go) co_return;
    const CallResult<RoomPlanPtr> found = co_await tryCall(api_->detectRooms(scan_.id, doorWidth, minArea));
    if (!*alive) co_return;
    if (!found) co_return setError(QStringLiteral("The rooms could not be found again: ") + found.error());
    rooms_.apply(*found);
    showMessage(this, QString::number((*found)->rooms().size()) + QStringLiteral(" room(s) found. Undo brings your earlier rooms back."));
}
