/*
 * Shows one chat as a header, the message list and a composer for text, photos, positions and
 * voice messages. buildHeader collects its facts through headerFacts, lays out icon, titles and
 * buttons from them, and also decides whether the composer is visible. What is typed or picked
 * ends in sendChatMessage, which applies the write rule again and returns nothing when it refuses.
 * The message list reports changes to markRead, which writes the read mark a moment later. Photo,
 * position and delete wait for the person in coroutines, during which the view can be destroyed,
 * so what follows the wait must not rely on its members unchecked.
 */
#include "ui/comms/chat_view.h"
#include "ui/comms/position_card.h"

#include "comms/coc_person.h"
#include "comms/comms_lookups.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/comms/chat_message_list.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/fallback_signal.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/round_icon.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/repo_builder.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget* chatRoundIcon(const QString& icon, const QColor& background, const QColor& foreground, QWidget* parent)
{
    return new RoundIcon(icon, 40, 22, background, foreground, parent);
}

// The people of the chat's region's bases, by name.
QString regionBaseNames(const Repo& repo, const CocRegion& region)
{
    QStringList names;
    // Bases that are not found or have no name are left out, so the joined text has no empty
    // places between commas.
    for (const QString& id : region.baseIds())
        if (const std::optional<Base> base = Lookups::base(repo, id); base && !base->name().isEmpty()) names << base->name();
    return names.join(QStringLiteral(", "));
}

} // namespace

ChatView::ChatView(Repo& repo, QString chatId, std::optional<QString> onBehalfOf, std::function<void()> onChatDeleted,
                   QWidget* parent)
    : QWidget(parent), repo_(repo), chatId_(std::move(chatId)), onBehalfOf_(std::move(onBehalfOf)),
      onChatDeleted_(std::move(onChatDeleted))
{
    setObjectName(QStringLiteral("chat-view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new RepoBuilder(repo_, [this] { return buildHeader(); }, this);
    // From here on the members are used, since the parameters of the same meaning were moved into
    // them.
    messages_ = new ChatMessageList(repo_, chatId_, onBehalfOf_, this);
    connect(messages_, &ChatMessageList::messagesChanged, this, &ChatView::markRead);
    layout->addWidget(header_);
    layout->addWidget(messages_, 1);

    composerBox_ = new QWidget(this);
    composerBox_->setObjectName(QStringLiteral("chat-composer"));
    auto* row = new QHBoxLayout(composerBox_);
    row->setContentsMargins(8, 4, 8, 8);
    auto* attachButton = iconButton(QStringLiteral("chat-attach"), QStringLiteral("add"), QStringLiteral("Attach"), composerBox_,
                                    {.iconSize = 24, .autoRaise = true});
    connect(attachButton, &QToolButton::clicked, this, [this] { attach(); });
    text_ = new QPlainTextEdit(composerBox_);
    text_->setObjectName(QStringLiteral("chat-text"));
    text_->setPlaceholderText(QStringLiteral("Message"));
    text_->setAccessibleName(text_->placeholderText());
    // The field grows between one and three lines, with 14 pixels added for its frame: at a line
    // spacing of 16 that is 30 to 62 pixels.
    text_->setMaximumHeight(3 * text_->fontMetrics().lineSpacing() + 14);
    text_->setMinimumHeight(text_->fontMetrics().lineSpacing() + 14);
    // Key presses reach eventFilter before the field handles them, which lets Enter send instead
    // of breaking the line.
    text_->installEventFilter(this);
    auto* voice = iconButton(QStringLiteral("chat-voice"), QStringLiteral("mic"), QStringLiteral("Voice message"), composerBox_,
                             {.iconSize = 24, .autoRaise = true});
    connect(voice, &QToolButton::clicked, this, [this] {
        // The hook and the centre are checked at the click as well, because calling an empty
        // std::function throws.
        if (ChatHooks::voiceRecorder(repo_) && !onBehalfOf_) ChatHooks::voiceRecorder(repo_)(this, chatId_);
    });
    voiceButton_ = voice;
    voiceButton_->setVisible(ChatHooks::voiceRecorder(repo_) && !onBehalfOf_);
    auto* sendButton = iconButton(QStringLiteral("chat-send"), QStringLiteral("send"), QStringLiteral("Send"), composerBox_,
                                  {.iconSize = 24, .autoRaise = true});
    connect(sendButton, &QToolButton::clicked, this, &ChatView::send);
    row->addWidget(attachButton);
    row->addWidget(text_, 1);
    row->addWidget(voice);
    row->addWidget(sendButton);
    layout->addWidget(composerBox_);
    // Built last because buildHeader sets the visibility of the composer and the voice button,
    // which have to exist by then.
    header_->rebuild();
    // Messages present at the start were loaded before the signal was connected, so they are
    // marked here.
    markRead();
}

bool ChatView::eventFilter(QObject* watched, QEvent* event)
{
    // Enter sends; Shift+Enter makes a new line.
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the number pad; both send.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            // The key press ends here even when send had nothing to write, so Enter on an empty
            // field adds no line.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The focus is taken at the first showing and not again when the person comes back to the
    // view.
    if (focusedOnce_) return;
    focusedOnce_ = true;
    // After the page's own focus handling of this showing.
    QMetaObject::invokeMethod(this, [this] {
        // The field is hidden in a chat the person may not write in, and then the focus stays
        // where it is.
        if (text_->isVisible() && text_->isEnabled()) text_->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

QString ChatView::cutText(const QString& text)
{
    // The limit counts UTF-16 units, not characters.
    if (text.size() <= maxTextUnits) return text;
    qsizetype end = maxTextUnits;
    // A character outside the basic plane takes two units, and a cut between them would leave half
    // of it. With a limit of 10 and such a pair in units 10 and 11, the unit at index 9 is a high
    // surrogate, so 9 units are kept.
    if (text.at(end - 1).isHighSurrogate()) --end;
    return text.left(end);
}

// The field that makes a message count as the centre's, or no field when the person writes as
// themselves. Each kind of message sent from this view adds it, and sendChatMessage reads it for
// the write rule.
FieldChanges ChatView::behalf() const
{
    FieldChanges out;
    if (onBehalfOf_) out.set(QStringLiteral("onBehalfOf"), *onBehalfOf_);
    return out;
}

void ChatView::send()
{
    const QString text = text_->toPlainText().trimmed();
    // Text of nothing but spaces and line breaks is empty after trimming and is not sent.
    if (text.isEmpty()) return;
    FieldChanges fields;
    fields.set(QStringLiteral("text"), cutText(text));
    for (const auto& [key, value] : behalf()) fields.set(key, value);
    // When the message is refused the field is not cleared, so the person keeps the draft.
    if (!sendChatMessage(repo_, chatId_, ChatKind::text, fields)) return;
    text_->clear();
    text_->setFocus();
}

QCoro::Task<> ChatView::attach()
{
    QPointer<ChatView> alive(this);
    // Has no parent because it lives in the coroutine's frame: a parent destroyed while the menu
    // is open would delete it a second time.
    QMenu menu;
    QAction* photo = menu.addAction(materialIcon(QStringLiteral("photo_camera")), QStringLiteral("Photo"));
    menu.addAction(materialIcon(QStringLiteral("place")), QStringLiteral("Position"));
    QAction* chosen = menu.exec(QCursor::pos());
    // exec runs its own event loop, so the view can be gone once it returns. A menu closed without
    // a choice gives null.
    if (!chosen || !alive) co_return;
    if (chosen == photo) {
        PhotoPickOptions labels;
        labels.cameraLabel = QStringLiteral("Take a photo");
        labels.galleryLabel = QStringLiteral("Choose a photo");
        QCoro::Task<std::optional<QString>> picking = pickAndStorePhoto(this, repo_, labels);
        const std::optional<QString> blob = co_await std::move(picking);
        // The view is checked before its members are used again, since it can close while the
        // picker is open. No photo means the person cancelled or none was stored, and nothing is
        // sent.
        if (!alive || !blob) co_return;
        FieldChanges fields;
        fields.set(QStringLiteral("image"), *blob);
        fields.set(QStringLiteral("text"), text_->toPlainText().trimmed());
        for (const auto& [key, value] : behalf()) fields.set(key, value);
        if (sendChatMessage(repo_, chatId_, ChatKind::image, fields)) text_->clear();
        co_return;
    }
    QCoro::Task<std::optional<ChatPosition>> picking = pickPosition(this, repo_);
    const std::optional<ChatPosition> position = co_await std::move(picking);
    // Same rule as for the photo: without the view or a position nothing is written. The text
    // field is left alone on this path, so a draft stays for the next message.
    if (!alive || !position) co_return;
    FieldChanges fields;
    fields.set(QStringLiteral("position"), Json(position->toJson()));
    for (const auto& [key, value] : behalf()) fields.set(key, value);
    sendChatMessage(repo_, chatId_, ChatKind::position, fields);
}

QCoro::Task<> ChatView::chatMenu()
{
    QPointer<ChatView> alive(this);
    // Copied before the wait, so that the callback can still run if the view is destroyed while
    // the question is open.
    const std::function<void()> deleted = onChatDeleted_;
    if (co_await deleteChatForMe(this, repo_, chatId_)) {
        if (deleted) deleted();
    }
}

// What the chat's header shows and offers, read once before building.
struct ChatView::HeaderFacts {
    // A reference: the person must outlive these facts. buildHeader holds the person in a local
    // for its whole run, which covers them.
    const Person& me;
    // One moment for every rule asked, so that crew, membership and the right to write are judged
    // at the same time.
    QDateTime now;
    std::optional<QString> alpineRegion;
    std::optional<CocRegion> region;
    std::optional<QString> baseId;
    bool company = false;
    std::optional<Person> other;
    bool canWrite = false;
    bool isMember = false;
};

QWidget* ChatView::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("chat-header"));
    const std::optional<Person> me = repo_.signedInPerson();
    // With nobody signed in the header stays bare, and the visibility of the composer is left as
    // it was.
    if (!me) return header;
    const ColorScheme& s = displayThemeOf(this).scheme;
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("QWidget#chat-header { background: %1; }").arg(s.surfaceContainer.name()));
    const HeaderFacts f = headerFacts(*me);
    // The right to write is asked at each build of the header, so the composer appears or goes
    // with it. The null checks allow a build before the composer exists.
    if (composerBox_) composerBox_->setVisible(f.canWrite);
    // Repeated from the constructor because the hook may be filled or emptied after the view was
    // made.
    if (voiceButton_) voiceButton_->setVisible(ChatHooks::voiceRecorder(repo_) && !onBehalfOf_);

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 8, 8);
    const auto [title, subtitle] = addHeaderLead(row, header, f, s);
    auto* texts = new QVBoxLayout;
    auto* titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("chat-title"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto* subLabel = new QLabel(subtitle, header);
    subLabel->setObjectName(QStringLiteral("chat-subtitle"));
    subLabel->setWordWrap(true);
    subLabel->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    texts->addWidget(titleLabel);
    texts->addWidget(subLabel);
    row->addLayout(texts, 1);
    row->addWidget(new FallbackButton(f.baseId, true, header));
    addHeaderActions(row, header, f);
    return header;
}

ChatView::HeaderFacts ChatView::headerFacts(const Person& me) const
{
    HeaderFacts f{.me = me};
    f.now = commsNow(repo_);
    f.alpineRegion = ChatIds::alpineOf(chatId_);
    // An alpine chat's id carries the region's id inside it, while for other chats the chat id
    // itself is tried as a region's.
    f.region = CommsLookups::cocRegion(repo_, f.alpineRegion.value_or(chatId_));
    f.baseId = ChatIds::baseOf(chatId_);
    f.company = ChatIds::isCompany(chatId_);
    const auto pair = ChatIds::directPeople(chatId_);
    const std::optional<Person> acting = Lookups::person(repo_, onBehalfOf_);
    if (pair) {
        // While acting for a centre, the centre is the own side of a direct chat, so the header
        // shows the person it talks with and not the centre.
        const QString own = acting ? acting->id() : me.id();
        // Takes the side that is not the own one: with the pair (a, b), own a gives b and own b
        // gives a.
        f.other = Lookups::person(repo_, pair->first == own ? pair->second : pair->first);
    }
    f.canWrite = CommsRules::canWrite(chatId_, me, repo_, f.now, acting);
    // Membership is judged for the signed-in person, while the right to write above also takes the
    // centre into account.
    f.isMember = CommsRules::isMember(chatId_, me, repo_, f.now);
    return f;
}

// The chat's round icon or the other person's face; returns its title and subtitle.
std::pair<QString, QString> ChatView::addHeaderLead(QHBoxLayout* row, QWidget* header, const HeaderFacts& f, const ColorScheme& s)
{
    QString title;
    QString subtitle;
    // The cases are tried in this order, company, base, region, and whatever remains is shown as a
    // direct chat.
    if (f.company) {
        row->addWidget(chatRoundIcon(QStringLiteral("business"), s.primaryContainer, s.onPrimaryContainer, header));
        title = QStringLiteral("Brenvalda");
        subtitle = f.canWrite ? QStringLiteral("Everyone in the company")
                              : QStringLiteral("Everyone in the company. Management and the office write here.");
    } else if (f.baseId) {
        row->addWidget(chatRoundIcon(QStringLiteral("warehouse"), s.errorContainer, s.onErrorContainer, header));
        const std::optional<Base> base = Lookups::base(repo_, *f.baseId);
        title = QStringLiteral("Base ") + (base ? base->name() : QString());
        const QStringList crew = CommsRules::baseCrew(*f.baseId, repo_, f.now);
        subtitle = QStringLiteral("Brenvalda Operation Center and the crew of the day (%1 people)").arg(crew.size());
        // The line about joining is for someone outside the crew of the day whose joining has not
        // ended yet; the end is shown in local time.
        if (!crew.contains(f.me.id()))
            if (const std::optional<QDateTime> ends = CommsRules::joinEnds(f.me.id(), *f.baseId, repo_); ends && *ends > f.now)
                subtitle += QStringLiteral(". You joined until ") + toLocal(*ends).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    } else if (f.region) {
        row->addWidget(chatRoundIcon(QStringLiteral("support_agent"), s.errorContainer, s.onErrorContainer, header));
        // The operations centre and the alpine chat of a region find the same region record, so
        // alpineRegion decides between the two wordings.
        title = (f.alpineRegion ? QStringLiteral("Alpine ") : QStringLiteral("OC ")) + f.region->displayName();
        subtitle = (f.alpineRegion ? QStringLiteral("Alpine rescue centre and crews of ") : QStringLiteral("Operations centre and crews of ")) +
                   regionBaseNames(repo_, *f.region);
    } else {
        // When the other person is not found, the avatar gets no record, the title falls back to
        // "Chat" and the subtitle stays empty.
        row->addWidget(new PersonAvatar(repo_, f.other ? &f.other->record() : nullptr, 40, {}, header));
        title = f.other ? f.other->fullName() : QStringLiteral("Chat");
        QStringList roles;
        if (f.other)
            for (UserRole role : f.other->roles()) roles << label(role);
        subtitle = roles.join(QStringLiteral(", "));
    }
    return {title, subtitle};
}

// Call and video call where a call can reach the chat, and the chat's menu.
void ChatView::addHeaderActions(QHBoxLayout* row, QWidget* header, const HeaderFacts& f)
{
    // Base, company and alpine chats get no call buttons. A direct chat gets them when the person
    // is a member and a call hook is set; a region's chat asks in addition that the person is not
    // a centre by CocPerson::isCoc.
    const bool callable = ChatHooks::callStarter(repo_) && f.isMember && !f.baseId && !f.company && !f.alpineRegion &&
                          (!f.region || !CocPerson::isCoc(f.me));
    if (callable) {
        auto* call = iconButton(QStringLiteral("chat-call"), QStringLiteral("call"), QStringLiteral("Call"), header,
                                {.iconSize = 24, .autoRaise = true});
        auto* video = iconButton(QStringLiteral("chat-video"), QStringLiteral("videocam"), QStringLiteral("Video call"), header,
                                 {.iconSize = 24, .autoRaise = true});
        // The hook is looked up at the click, so the one set at that moment places the call. The
        // last argument tells a plain call from a video call.
        connect(call, &QToolButton::clicked, this, [this] { ChatHooks::callStarter(repo_)(this, chatId_, false); });
        connect(video, &QToolButton::clicked, this, [this] { ChatHooks::callStarter(repo_)(this, chatId_, true); });
        row->addWidget(call);
        row->addWidget(video);
    }
    auto* menu = iconButton(QStringLiteral("chat-menu"), QStringLiteral("more_vert"), QStringLiteral("Chat options"), header,
                            {.iconSize = 24, .autoRaise = true});
    menu->setPopupMode(QToolButton::InstantPopup);
    // Belongs to the button and so goes with the header when that is replaced, while the action
    // below runs on the view.
    auto* options = new QMenu(menu);
    QAction* remove = options->addAction(materialIcon(QStringLiteral("delete")), QStringLiteral("Delete chat"));
    remove->setObjectName(QStringLiteral("chat-delete"));
    connect(remove, &QAction::triggered, this, [this] { chatMenu(); });
    menu->setMenu(options);
    row->addWidget(menu);
}

void ChatView::markRead()
{
    const std::optional<QString> me = repo_.userId();
    // A user id without a person record gets no read mark.
    if (!me || !Lookups::person(repo_, me)) return;
    const std::optional<QDateTime> readAt = CommsLookups::chatReadAt(repo_, *me, chatId_);
    // Nothing is written unless someone else's message is newer than the mark, and a call with the
    // same number of messages as last time is skipped.
    if (!messages_->hasUnreadFor(*me, readAt) || messages_->messageCount() == lastMarkedCount_) return;
    // Set before the timer runs, so that further calls until then with the same count do not queue
    // a second write.
    lastMarkedCount_ = messages_->messageCount();
    // After this frame, and only while the view is still there.
    QTimer::singleShot(0, this, [this] {
        // The user is asked for again because the person may have signed out between the queueing
        // and this call.
        if (repo_.userId()) markChatRead(repo_, chatId_);
    });
}
