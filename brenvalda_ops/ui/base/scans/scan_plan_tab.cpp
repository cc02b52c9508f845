#include "ui/base/scans/scan_plan_tab.h"

#include "scan/room_edit_controller.h"
#include "ui/base/scans/room_plan_editor.h"
#include "ui/base/scans/scan_detail_screen.h"
#include "ui/base/scans/scan_room_parts.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/section_card.h"
#include "model/number.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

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
    const QString subtitle = QString::number(room->area(), 'f', 1) + QStringLiteral(" m² · ") + ScanRoomParts::heightText(*room) +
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
            floorValue = Numbers::parseReal(floorField->text());
            ceilingValue = Numbers::parseReal(ceilingField->text());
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
