/*
 * Shows the call the device is in: title, status, one tile for each other device, the own picture
 * and a row of round buttons. The constructor reads the service once and builds everything from
 * that, so a changed call needs a new panel, which CallLayer::rebuild makes. Tiles and own picture
 * sit in area_ without a Qt layout; layoutTiles places them whenever the panel or the area is
 * resized. The buttons call the service directly, except the hand-over, which first asks in a
 * bottom sheet who gets the word.
 */
#include "ui/comms/call_panel.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/call_service.h"
#include "services/repo.h"
#include "ui/comms/call_parts.h"
#include "ui/comms/call_screens.h"
#include "ui/comms/call_video_view.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/person_avatar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

namespace {

// A round button with a white icon and its label in small dimmed white under it.
QWidget* callRoundButton(const QString& objectName, const QString& icon, const QString& label,
                         std::function<void()> action, const QColor& colour = withOpacity(ScreenColours::now().onStage, 40 / 255.0))
{
    // The box is named after the button with "-box" added: "call-mute" sits in "call-mute-box", so
    // each can be found by its own name.
    auto* box = new QWidget;
    box->setObjectName(objectName + QStringLiteral("-box"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(materialIcon(icon, ScreenColours::now().onStage));
    button->setIconSize({28, 28});
    button->setFixedSize(60, 60);
    button->setAccessibleName(label);
    button->setToolTip(label);
    // A radius of 30 is half the fixed size of 60, which makes the button a circle. The colour is
    // written with its alpha, as the default fill is partly transparent (40 of 255).
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 30px; background: %1; }")
                              .arg(colour.name(QColor::HexArgb)));
    // The box is the context of the connection, so the action, which may hold the panel's pointer,
    // is dropped together with the box.
    QObject::connect(button, &QToolButton::clicked, box, std::move(action));
    auto* text = new QLabel(label);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(cssColour(withOpacity(ScreenColours::now().onStage, 180 / 255.0))));
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    return box;
}

} // namespace

// Needs a current call: service.current() is dereferenced without a test. CallLayer creates the
// panel only after checking it.
CallPanel::CallPanel(CallService& service, Repo& repo, QWidget* parent) : QWidget(parent), service_(service), repo_(repo)
{
    setObjectName(QStringLiteral("call-panel"));
    const CallInfo call = *service.current();
    const QString me = service.deviceId();
    const std::optional<QString> user = this->user();
    const auto members = call.members();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel(callTitle(repo, call));
    title->setObjectName(QStringLiteral("call-title"));
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 24px; font-weight: bold;").arg(cssColour(ScreenColours::now().onStage)));
    title->setAlignment(Qt::AlignCenter);
    // Members are compared by device, not by user: the same person on a second device counts as
    // somebody else, ends the ringing and gets a tile.
    const bool alone = std::none_of(members.begin(), members.end(), [&](const auto& m) { return m.first != me; });
    // The first case that fits wins. Being alone goes before listening, and the holder of the word
    // is named only in a base call where this device may not talk; with no speaker known it reads
    // "Somebody has the word".
    QString status;
    if (alone)
        status = QStringLiteral("Calling...");
    else if (service.listening())
        status = QStringLiteral("You are listening");
    else if (!call.isBaseCall() || service.mayTalk())
        status = QStringLiteral("Connected");
    else
        status = CallParts::name(repo, call.speaker().value_or(QString()), QStringLiteral("Somebody")) +
                 QStringLiteral(" has the word");
    auto* statusLine = new QLabel(status);
    statusLine->setObjectName(QStringLiteral("call-status"));
    statusLine->setAlignment(Qt::AlignCenter);
    statusLine->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(cssColour(withOpacity(ScreenColours::now().onStage, 170 / 255.0))));
    column->addWidget(title);
    column->addWidget(statusLine);

    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("call-participants"));
    area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The column layout can give the area a new size after the panel's own resizeEvent has run, so
    // the area's resizes are watched as well; otherwise the tiles would keep positions worked out
    // from an older size.
    area_->installEventFilter(this);
    column->addWidget(area_, 1);
    if (alone) {
        // Placed by layoutTiles, which finds it by its object name; it is in no layout.
        auto* ringing = new IconLabel(QStringLiteral("ring_volume"), 96, withOpacity(ScreenColours::now().onStage, 90 / 255.0), area_);
        ringing->setObjectName(QStringLiteral("call-ringing"));
    }
    for (const auto& [device, userId] : members) {
        if (device == me) continue;
        // Both lists grow together, so tileDevices_[i] is the device shown by tiles_[i].
        tileDevices_ << device;
        tiles_ << buildTile(device, userId, call.video());
    }
    // The local renderer is asked for only once the service says it is ready. In the other cases
    // ownPicture_ stays null, which layoutTiles allows for.
    if (call.video() && !service.cameraOff() && service.localRendererReady()) {
        ownPicture_ = new CallVideoView(&service.localRenderer(), true, area_);
        ownPicture_->setObjectName(QStringLiteral("call-own-picture"));
        ownPicture_->setFixedSize(ownPictureWidth, ownPictureHeight);
    }

    auto* buttonsBox = new QWidget;
    auto* buttons = new FlowLayout(buttonsBox, 18, 12);
    if (!service.listening())
        buttons->addWidget(callRoundButton(QStringLiteral("call-mute"), service.muted() ? QStringLiteral("mic_off") : QStringLiteral("mic"),
                                           service.muted() ? QStringLiteral("Unmute") : QStringLiteral("Mute"),
                                           [this] { service_.toggleMute(); }));
    if (call.video())
        buttons->addWidget(callRoundButton(QStringLiteral("call-camera"),
                                           service.cameraOff() ? QStringLiteral("videocam_off") : QStringLiteral("videocam"),
                                           QStringLiteral("Camera"), [this] { service_.toggleCamera(); }));
    buttons->addWidget(callRoundButton(QStringLiteral("call-speaker"),
                                       service.speakerOn() ? QStringLiteral("volume_up") : QStringLiteral("hearing"),
                                       service.speakerOn() ? QStringLiteral("Speaker") : QStringLiteral("Earpiece"),
                                       [this] { service_.toggleSpeaker(); }));
    // Either the current speaker or the one who started the call may pass the word on. The test of
    // user comes first because it is dereferenced after it; without a known user there is no Hand
    // over button.
    const bool holdsWord = user && (call.speaker() == *user || call.by() == *user);
    if (call.isBaseCall() && holdsWord && !alone)
        buttons->addWidget(callRoundButton(QStringLiteral("call-handover"), QStringLiteral("swap_horiz"), QStringLiteral("Hand over"),
                                           [this] { openHandOver(); }));
    buttons->addWidget(callRoundButton(QStringLiteral("call-hangup"), QStringLiteral("call_end"), QStringLiteral("Hang up"),
                                       [this] { service_.hangUp(); }, ScreenColours::now().callDecline));
    column->addWidget(buttonsBox, 0, Qt::AlignHCenter);
}

std::optional<QString> CallPanel::user() const
{
    // Nobody is the user without a person record of the signed-in user.
    const std::optional<QString> id = service_.currentUser();
    if (!id || !Lookups::person(repo_, *id)) return std::nullopt;
    return id;
}

// One tile or none takes one column. From two tiles on the width decides: 700 still gives two
// columns, 701 gives three.
int CallPanel::columnsFor(int tiles, int width)
{
    if (tiles <= 1) return 1;
    return width > 700 ? 3 : 2;
}

// Builds the tile without placing its parts; layoutTiles does that. The "picture" property carries
// the video view or the avatar over to it, so a new sort of content must set that property too or
// it stays in the tile's corner.
QWidget* CallPanel::buildTile(const QString& device, const QString& userId, bool video)
{
    auto* tile = new QFrame(area_);
    tile->setObjectName(QStringLiteral("call-tile"));
    tile->setProperty("device", device);
    tile->setStyleSheet(QStringLiteral("#call-tile { background: %1; border-radius: 12px; }").arg(cssColour(ScreenColours::now().callTile)));
    const CallInfo call = *service_.current();
    // A device without a renderer yields an empty pointer here, and its tile falls back to the
    // avatar even in a video call.
    const std::shared_ptr<CallRenderer> renderer = service_.remoteRenderers().value(device);
    if (video && renderer) {
        auto* picture = new CallVideoView(renderer.get(), false, tile);
        picture->setObjectName(QStringLiteral("call-remote-picture"));
        tile->setProperty("picture", QVariant::fromValue<QObject*>(picture));
    } else {
        // The id may lead to a record of another type; only a person's record is passed on to the
        // avatar.
        const SyncRecord* person = repo_.get(userId);
        auto* avatar = PersonAvatar::withRadius(repo_, person && person->type == Person::recordType ? person : nullptr, 40, tile);
        avatar->setObjectName(QStringLiteral("call-avatar"));
        tile->setProperty("picture", QVariant::fromValue<QObject*>(avatar));
    }
    QString label = CallParts::name(repo_, userId, QStringLiteral("?"));
    // The two additions are independent of each other: somebody who is both speaker and listener
    // gets both.
    if (call.speaker() == userId) label += QStringLiteral(" · talking");
    if (call.listeners().contains(userId)) label += QStringLiteral(" · listening");
    auto* name = new QLabel(label, tile);
    name->setObjectName(QStringLiteral("call-tile-name"));
    name->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 3px 8px;")
                            .arg(cssColour(ScreenColours::now().onStage), cssColour(withOpacity(ScreenColours::now().stage, 150 / 255.0))));
    // The label is in no layout, so it has to take its size here; layoutTiles uses its height to
    // set it above the tile's lower edge.
    name->adjustSize();
    return tile;
}

void CallPanel::resizeEvent(QResizeEvent*) { layoutTiles(); }

// Places everything in area_ by hand and may run any number of times. It works from the area's
// present size and keeps nothing between runs but columns_.
void CallPanel::layoutTiles()
{
    if (!area_) return;
    const QRect box = area_->rect();
    if (QWidget* ringing = area_->findChild<QWidget*>(QStringLiteral("call-ringing")))
        ringing->move(box.center() - QPoint(48, 48));
    columns_ = columnsFor(int(tiles_.size()), box.width());
    const int gap = 8;
    for (qsizetype i = 0; i < tiles_.size(); ++i) {
        QRect cell;
        if (tiles_.size() == 1) {
            // One tile fills the area.
            cell = box;
        } else {
            // The gaps are taken off before the width is shared out. With four tiles in an area
            // 800 wide there are 3 columns: w = (800 - 16) / 3 = 261 and h = 195. The tile with
            // index 3 starts the second row at x = 0, y = 203.
            const int w = (box.width() - gap * (columns_ - 1)) / columns_;
            const int h = w * 3 / 4;
            cell = QRect(int(i % columns_) * (w + gap), int(i / columns_) * (h + gap), w, h);
        }
        QWidget* tile = tiles_[i];
        tile->setGeometry(cell);
        // A video view fills the tile, while an avatar keeps its size and is centred; 40 is the
        // radius it was made with in buildTile.
        if (auto* picture = qobject_cast<QWidget*>(tile->property("picture").value<QObject*>())) {
            if (qobject_cast<CallVideoView*>(picture))
                picture->setGeometry(tile->rect());
            else
                picture->move(tile->rect().center() - QPoint(40, 40));
        }
        if (auto* name = tile->findChild<QLabel*>(QStringLiteral("call-tile-name")))
            name->move(8, tile->height() - name->height() - 8);
    }
    if (ownPicture_) {
        // Bottom right, 8 pixels from both edges: in an area of 800 by 600 it stands at 672, 432.
        // It is raised because the tiles share its parent and could cover it.
        ownPicture_->move(box.width() - ownPictureWidth - 8, box.height() - ownPictureHeight - 8);
        ownPicture_->raise();
    }
}

void CallPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ScreenColours::now().callPanel);
}

bool CallPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize) layoutTiles();
    return QWidget::eventFilter(watched, event);
}

// Works by user where the tiles work by device: a person who is in the call with two devices is
// offered once. Without a current call the list is empty, and without a known user only the caller
// is left out.
QStringList CallPanel::handOverCandidates() const
{
    QStringList out;
    if (!service_.current()) return out;
    const CallInfo call = *service_.current();
    const std::optional<QString> me = user();
    for (const auto& [device, userId] : call.members())
        if (userId != me && userId != call.by() && !out.contains(userId)) out << userId;
    return out;
}

// Needs a current call, as the constructor does. The rows are a snapshot of the members at the
// moment of opening.
void CallPanel::openHandOver()
{
    const CallInfo call = *service_.current();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("call-handover-sheet"));
    auto* column = new QVBoxLayout(content);
    auto* heading = new QLabel(QStringLiteral("Who continues the call?"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(heading);
    auto* sheet = new BottomSheet(this, content, {});
    for (const QString& userId : handOverCandidates()) {
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("call-handover-row"));
        row->setProperty("userId", userId);
        // The row of the present speaker starts checked and gets the check icon. A click on a row
        // closes the sheet with that row's user id as its result.
        row->setCheckable(true);
        row->setChecked(call.speaker() == userId);
        auto* line = new QHBoxLayout(row);
        const SyncRecord* person = repo_.get(userId);
        line->addWidget(PersonAvatar::withRadius(repo_, person && person->type == Person::recordType ? person : nullptr, 16));
        auto* name = new QLabel(CallParts::name(repo_, userId, QStringLiteral("?")));
        line->addWidget(name, 1);
        if (row->isChecked()) line->addWidget(new IconLabel(QStringLiteral("check"), 20));
        row->setMinimumHeight(48);
        connect(row, &QPushButton::clicked, sheet, [sheet, userId] { sheet->close(userId); });
        column->addWidget(row);
    }
    QPointer<CallPanel> self(this);
    // The lambda captures nothing on purpose: it is a temporary that is gone after this statement,
    // while its parameters live on in the coroutine until it ends.
    [](QPointer<CallPanel> panel, BottomSheet* opened) -> QCoro::Task<> {
        const std::optional<QVariant> chosen = co_await opened->open();
        // Ends here when nobody was chosen, or when the panel was deleted while the sheet was
        // open, for example by CallLayer::rebuild.
        if (!chosen || !panel) co_return;
        QCoro::Task<std::optional<QString>> handing = panel->service_.handOver(chosen->toString());
        const std::optional<QString> failure = co_await std::move(handing);
        // Tested again because the panel may also have gone during the hand-over; the failure then
        // has no place to be shown.
        if (failure && panel) showMessage(panel, *failure, {.error = true});
    }(self, sheet);
}
