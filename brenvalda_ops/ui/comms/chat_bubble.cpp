/*
 * Draws one chat message as a bubble: a sender row if asked for, the content by kind, and a footer
 * with the time, the options and, for own messages, the delivery state. The functions in
 * ChatBubbles hold the rules for names, readers, options and removal. The bubble keeps the
 * message's id rather than the message, so the options and the readers' sheet read it afresh from
 * the store. Those two are coroutines that wait for a sheet, during which the bubble may be
 * deleted.
 */
#include "ui/comms/chat_bubble.h"
#include "ui/comms/mission_card.h"
#include "ui/comms/position_card.h"

#include "comms/coc_person.h"
#include "comms/comms_lookups.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/comms/chat_forward.h"
#include "ui/comms/chat_messages.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/photo_viewer.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The least time between press and release that opens the options: pressed at 1000 and released at
// 1500 counts, released at 1499 does not.
constexpr qint64 kBubbleLongPressMillis = 500;

QLabel* bubbleText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* chipLabel(const QString& text, const QColor& background, const QColor& foreground, QWidget* parent)
{
    auto* chip = new QLabel(text, parent);
    chip->setObjectName(QStringLiteral("bubble-badge"));
    // The colours are written with their alpha, which a plain colour name would lose.
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 0 6px; font-size: 10px; }")
                            .arg(background.name(QColor::HexArgb), foreground.name(QColor::HexArgb)));
    return chip;
}

// The colour of a label's text, from its palette: a style sheet of its own would give the
// label, and each of the many bubbles of a chat, style rules to work out when it is polished.
void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

namespace ChatBubbles {

// Works out the name and badge above a message. An accepted "for" gives a text such as "Ada for
// North" with the centre's badge. In every other case the claim is dropped without a sign, and the
// author's own name goes with the label crewLabel finds for them at the time now.
SenderLine senderLine(const Repo& repo, const ChatMessage& message, const std::optional<QString>& baseId, const QDateTime& now)
{
    SenderLine line;
    const std::optional<Person> author = Lookups::person(repo, message.from());
    line.text = author ? author->fullName() : QStringLiteral("?");
    const std::optional<QString> centreId = message.onBehalfOf();
    // A self-declared "for" counts only when the one who wrote "from" is its author and may act
    // for that centre (or is the centre).
    const bool stamped = CommsRules::senderOf(message) == message.from();
    const std::optional<Person> centre = centreId ? Lookups::person(repo, *centreId) : std::nullopt;
    // All parts must hold: a centre is named, the sender matches "from", the author is known, and
    // the author either is that centre or may act for it. An unknown centre fails the last part
    // unless its id is the author's own.
    const bool behalf = centreId && stamped && author &&
                        (author->id() == *centreId || (centre && CocPerson::canActFor(*author, *centre)));
    if (behalf) {
        line.text += QStringLiteral(" for ") + (centre ? centre->fullName() : QStringLiteral("an operation centre"));
        line.badge = QStringLiteral("Operation Center");
        line.centreBadge = true;
        return line;
    }
    line.badge = crewLabel(repo, message.from(), baseId, now);
    // A person whose own label is the centre's gets the same colours as somebody writing for a
    // centre.
    line.centreBadge = line.badge == QStringLiteral("Operation Center");
    return line;
}

QList<std::pair<QDateTime, QString>> shownReaders(const Repo& repo, const ChatMessage& message)
{
    // While a change to the message still waits to be sent, no readers are given, so addReadState
    // cannot show a message as sending and read at once.
    if (repo.hasPending(message.id())) return {};
    return CommsLookups::readersOf(repo, message);
}

bool hasOptions(const ChatMessage& message)
{
    // A removed message and a call entry have nothing to forward or remove. The constructor stores
    // the answer, which then rules both the options button and the long press.
    return !message.isDeleted() && message.kind() != ChatKind::call;
}

bool mayRemove(const ChatMessage& message, bool mine)
{
    // Decides whether Remove is offered. Mission messages can be forwarded from the sheet but not
    // removed there, not even by their author.
    return mine && message.kind() != ChatKind::mission;
}

} // namespace ChatBubbles

// Builds the whole bubble once from the message given; there is no method here that refreshes it,
// so a changed message needs a new bubble. The order of the calls is the order from top to bottom:
// sender, content, the mission's edit button, footer.
ChatBubble::ChatBubble(Repo& repo, const ChatMessage& message, bool mine, bool showSender, std::optional<QString> baseId,
                       const QDateTime& now, QWidget* parent)
    : QFrame(parent), repo_(repo), messageId_(message.id()), mine_(mine), options_(ChatBubbles::hasOptions(message))
{
    setObjectName(QStringLiteral("bubble-") + message.id());
    const ColorScheme& s = displayThemeOf(this).scheme;
    const ChatKind kind = message.kind();
    const bool mission = kind == ChatKind::mission;
    setMaximumWidth(mission ? 520 : 420);
    // A mission keeps its own colour whoever sent it; otherwise own and others' messages differ.
    // The alpha is set here, before paintEvent uses the colour, so a mission's fill lets the chat
    // behind it show through.
    background_ = mission ? s.errorContainer : mine ? s.primaryContainer : s.surfaceContainerHigh;
    if (mission) background_.setAlphaF(0.35f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(2);
    if (showSender && !mine) addSenderRow(layout, message, baseId, now, s);

    QWidget* content = message.isDeleted() ? removedContent(s) : contentOf(message, kind);
    // A voice player comes from a hook that is not handed this bubble, so the parent is set for
    // whatever content comes back.
    content->setParent(this);
    // Content that already has a name keeps it; the general name is only for the rest.
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("bubble-content") : content->objectName());
    layout->addWidget(content);
    // The mission card offers the editor to those who may change the mission.
    if (mission && !message.isDeleted())
        if (QWidget* edit = editMissionButton(repo, message, this)) layout->addWidget(edit);
    addFooter(layout, message, s);
}

// Who wrote it, with their seat or the operation centre's badge.
void ChatBubble::addSenderRow(QVBoxLayout* layout, const ChatMessage& message, const std::optional<QString>& baseId, const QDateTime& now,
                              const ColorScheme& s)
{
    const ChatBubbles::SenderLine line = ChatBubbles::senderLine(repo_, message, baseId, now);
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(line.text, this);
    name->setObjectName(QStringLiteral("bubble-sender"));
    QFont f = name->font();
    f.setBold(true);
    f.setPixelSize(12);
    name->setFont(f);
    setTextColour(name, s.primary);
    row->addWidget(name);
    // Without a badge the row holds just the name. The centre's badge takes the error colours,
    // which sets it apart from a seat's.
    if (line.badge)
        row->addWidget(line.centreBadge ? chipLabel(*line.badge, s.errorContainer, s.onErrorContainer, this)
                                        : chipLabel(*line.badge, s.secondaryContainer, s.onSecondaryContainer, this));
    row->addStretch();
    layout->addLayout(row);
}

QWidget* ChatBubble::removedContent(const ColorScheme& s)
{
    auto* removed = new QLabel(QStringLiteral("Message removed"), this);
    QFont f = removed->font();
    f.setItalic(true);
    removed->setFont(f);
    setTextColour(removed, s.onSurfaceVariant);
    return removed;
}

// The message itself, by its kind.
QWidget* ChatBubble::contentOf(const ChatMessage& message, ChatKind kind)
{
    switch (kind) {
    case ChatKind::text:
        return bubbleText(message.text(), this);
    case ChatKind::image:
        return imageContent(message);
    case ChatKind::voice:
        // The player is used only when the message has a recording and a hook is installed for
        // this store. Otherwise a line of text with the duration takes its place.
        if (message.voice() && ChatHooks::voicePlayer(repo_)) return ChatHooks::voicePlayer(repo_)(*message.voice(), message.voiceMs());
        return bubbleText(QStringLiteral("Voice message ") + ChatMessage::formatDuration(message.voiceMs()), this);
    case ChatKind::position:
        // A position that cannot be read from the message leaves the plain word instead of a card.
        if (const std::optional<ChatPosition> p = message.position()) return new PositionCard(&repo_, *p, true, this);
        return bubbleText(QStringLiteral("Position"), this);
    case ChatKind::mission:
        return new MissionCard(repo_, message, {.actions = true, .large = false}, this);
    case ChatKind::call: {
        auto* box = new QWidget(this);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        const auto missed = message.call().find("missed");
        // Only a real boolean true counts as missed; an absent field or a value of another type
        // shows the ordinary phone icon.
        const bool isMissed = missed != message.call().end() && missed->value().is_bool() && missed->value().as_bool();
        h->addWidget(new IconLabel(isMissed ? QStringLiteral("phone_missed") : QStringLiteral("phone"), 18, {}, box));
        h->addWidget(new QLabel(message.preview(repo_), box), 1);
        return box;
    }
    }
    return nullptr;
}

// The photo, a tap shows it whole, and its caption.
QWidget* ChatBubble::imageContent(const ChatMessage& message)
{
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    if (const std::optional<QString> blob = message.image()) {
        auto* photo = new QPushButton(box);
        photo->setObjectName(QStringLiteral("bubble-photo"));
        photo->setFlat(true);
        photo->setFixedSize(240, 180);
        auto* image = new BlobImage(repo_, blob, {.fit = ImageFit::cover, .width = 240, .height = 180}, photo);
        // The picture lies on top of the button and would take the clicks; this lets them through
        // to the button.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The blob's id is captured by value, since the message passed in may be gone by the time
        // of the tap.
        connect(photo, &QPushButton::clicked, this, [this, id = *blob] {
            pushPage(this, new PhotoViewer(repo_, id, QStringLiteral("Photo")));
        });
        v->addWidget(photo);
    }
    // The caption does not depend on the photo: a message without an image id still shows its
    // text.
    if (!message.text().isEmpty()) v->addWidget(bubbleText(message.text(), box));
    return box;
}

// The time, the options, and for own messages whether the server took it and who read it.
void ChatBubble::addFooter(QVBoxLayout* layout, const ChatMessage& message, const ColorScheme& s)
{
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    auto* time = new QLabel(chatTime(message.at()), this);
    QFont small = time->font();
    small.setPointSize(10);
    time->setFont(small);
    setTextColour(time, s.onSurfaceVariant);
    footer->addWidget(time);
    if (options_) {
        auto* more = new QToolButton(this);
        more->setObjectName(QStringLiteral("bubble-options"));
        more->setToolTip(QStringLiteral("Message options"));
        more->setIcon(materialIcon(QStringLiteral("more_vert")));
        more->setIconSize(QSize(16, 16));
        more->setAutoRaise(true);
        connect(more, &QToolButton::clicked, this, [this] { openOptions(); });
        footer->addWidget(more);
    }
    // Refusal is looked up for own messages alone and goes before the read state, so a refused
    // message gets the error mark and no tick, even if it has been removed. Another person's
    // message has neither, and an own one that was removed without a refusal shows no tick.
    if (const std::optional<QString> refused = mine_ ? repo_.refusalOf(message.id()) : std::nullopt) {
        // The server never took it: no tick says it arrived.
        auto* mark = new QToolButton(this);
        mark->setObjectName(QStringLiteral("bubble-refused"));
        mark->setAutoRaise(true);
        mark->setIconSize(QSize(14, 14));
        mark->setIcon(materialIcon(QStringLiteral("error_outline"), s.error));
        mark->setAccessibleName(QStringLiteral("Not delivered"));
        mark->setToolTip(QStringLiteral("Not delivered: ") + *refused);
        footer->addWidget(mark);
    } else if (mine_ && !message.isDeleted()) {
        addReadState(footer, message, s);
    }
    layout->addLayout(footer);
}

// The tick (sending, delivered, read) and, outside two-person chats, how many read it.
void ChatBubble::addReadState(QHBoxLayout* footer, const ChatMessage& message, const ColorScheme& s)
{
    const bool pending = repo_.hasPending(message.id());
    // Empty while the message is pending, so three states are left: one grey tick for sending, two
    // grey ones for delivered, two blue ones once there is at least one reader.
    const auto readers = ChatBubbles::shownReaders(repo_, message);
    auto* tick = new QToolButton(this);
    tick->setObjectName(QStringLiteral("bubble-read"));
    tick->setAutoRaise(true);
    tick->setIconSize(QSize(14, 14));
    tick->setIcon(materialIcon(pending ? QStringLiteral("done") : QStringLiteral("done_all"),
                               readers.isEmpty() ? s.onSurfaceVariant : ScreenColours::now().readBlue));
    tick->setAccessibleName(pending ? QStringLiteral("Sending") : readers.isEmpty() ? QStringLiteral("Delivered")
                                                                                     : QStringLiteral("Read"));
    // Keeps the number of readers on the button, also in two-person chats, where no count is
    // shown.
    tick->setProperty("readers", static_cast<int>(readers.size()));
    // A pending message has no readers to list yet, so its tick does nothing when clicked.
    if (!pending) connect(tick, &QToolButton::clicked, this, [this] { showReaders(); });
    footer->addWidget(tick);
    // Between two people the blue tick already says who read it; in other chats the number is
    // added, as "Read by 3".
    if (!ChatIds::directPeople(message.chatId()) && !readers.isEmpty()) {
        auto* count = new QLabel(QStringLiteral("Read by %1").arg(readers.size()), this);
        count->setObjectName(QStringLiteral("bubble-read-count"));
        QFont tiny = count->font();
        tiny.setPixelSize(10);
        count->setFont(tiny);
        setTextColour(count, ScreenColours::now().readBlueDark);
        footer->addWidget(count);
    }
}

void ChatBubble::paintEvent(QPaintEvent* event)
{
    // The bubble's own fill, painted: a style sheet on each bubble would have Qt work out style
    // rules for every widget inside it (a mission's card holds dozens).
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background_);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
    // The painter has to be finished before the base class paints, because two painters cannot be
    // active on one widget.
    p.end();
    QFrame::paintEvent(event);
}

void ChatBubble::mousePressEvent(QMouseEvent* event)
{
    // Stores the time of the press for mouseReleaseEvent, which sets it back to -1, the mark for
    // no press waiting.
    pressedAt_ = event->timestamp();
    QFrame::mousePressEvent(event);
}

void ChatBubble::mouseReleaseEvent(QMouseEvent* event)
{
    // The length is measured on release, so the sheet opens when the finger or button is lifted,
    // not while it is held. A release with no press stored is never long.
    const bool longPress = pressedAt_ >= 0 && static_cast<qint64>(event->timestamp()) - pressedAt_ >= kBubbleLongPressMillis;
    pressedAt_ = -1;
    if (longPress && options_) openOptions();
    QFrame::mouseReleaseEvent(event);
}

// Offers Forward and, where allowed, Remove, then waits for the choice and carries it out. The
// bubble can be deleted at each wait, for example when the chat is rebuilt, so after a wait
// members may be touched only once alive has been tested.
QCoro::Task<> ChatBubble::openOptions()
{
    QPointer<ChatBubble> alive(this);
    // Read by id at this moment; if the store no longer has the message, no sheet opens.
    const std::optional<ChatMessage> message = CommsLookups::chatMessage(repo_, messageId_);
    if (!message) co_return;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* sheet = new BottomSheet(this, content, {});
    auto* forward = new QPushButton(materialIcon(QStringLiteral("forward")), QStringLiteral("Forward"), content);
    forward->setObjectName(QStringLiteral("option-forward"));
    forward->setFlat(true);
    // Each button closes the sheet with a word as its result, and the code after the wait picks
    // the action by that word. A further option needs its own word and its own branch there.
    connect(forward, &QPushButton::clicked, sheet, [sheet] { sheet->close(QStringLiteral("forward")); });
    layout->addWidget(forward);
    if (ChatBubbles::mayRemove(*message, mine_)) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove"), content);
        remove->setObjectName(QStringLiteral("option-remove"));
        remove->setFlat(true);
        connect(remove, &QPushButton::clicked, sheet, [sheet] { sheet->close(QStringLiteral("remove")); });
        layout->addWidget(remove);
    }
    const std::optional<QVariant> choice = co_await sheet->open();
    // alive is tested before anything else, as the lines below read members. An empty result means
    // the sheet was closed without a choice.
    if (!alive || !choice || !choice->isValid()) co_return;
    // Taken out of the bubble while it is known to exist; after the question below only these
    // locals are used, so the removal also works when the bubble has gone meanwhile.
    Repo& repo = repo_;
    const QString id = messageId_;
    if (choice->toString() == QLatin1String("forward")) {
        co_await forwardMessage(alive, id);
        co_return;
    }
    if (!co_await confirm(alive, QStringLiteral("Remove this message?"), QStringLiteral("It disappears for everybody in the chat."),
                          QStringLiteral("Remove")))
        co_return;
    // The message and the signed-in person are read again, since both can change while the
    // question is open. The right to remove is tested on these fresh values, and nothing is
    // written if it no longer holds.
    const std::optional<ChatMessage> now = CommsLookups::chatMessage(repo, id);
    const std::optional<Person> me = repo.signedInPerson();
    if (now && me && CommsRules::canChangeMessage(*me, *now))
        repo.patch(ChatMessage::recordType, id, FieldChanges{}.set(QStringLiteral("_deleted"), Json(true)));
}

// Lists the readers as they are at the click, which may be more than the count in the footer.
// Nothing of the bubble is used after the wait for the sheet; code added there would need a guard
// like the one in openOptions.
QCoro::Task<> ChatBubble::showReaders()
{
    const std::optional<ChatMessage> message = CommsLookups::chatMessage(repo_, messageId_);
    if (!message) co_return;
    const auto readers = ChatBubbles::shownReaders(repo_, *message);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("readers-sheet"));
    auto* layout = new QVBoxLayout(content);
    auto* title = new QLabel(readers.isEmpty() ? QStringLiteral("Delivered, not read yet") : QStringLiteral("Read by"), content);
    title->setObjectName(QStringLiteral("readers-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    for (const auto& [at, userId] : readers) {
        auto* row = new QHBoxLayout;
        // A reader whose person record is not found still gets a row, with "?" as the name and no
        // record for the avatar.
        const std::optional<Person> reader = Lookups::person(repo_, userId);
        row->addWidget(new PersonAvatar(repo_, reader ? &reader->record() : nullptr, 32, {}, content));
        auto* name = new QLabel(reader ? reader->fullName() : QStringLiteral("?"), content);
        name->setObjectName(QStringLiteral("reader-") + userId);
        row->addWidget(name, 1);
        row->addWidget(new QLabel(chatTime(at), content));
        layout->addLayout(row);
    }
    auto* sheet = new BottomSheet(this, content, {});
    co_await sheet->open();
}
