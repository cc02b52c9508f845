/*
 * Works out where a chat message may be passed on, writes the copy, and finds the label of the
 * seat a person holds. forwardMessage runs the dialogue: it takes the list from targets, waits for
 * a choice in a bottom sheet, reads person and message again and hands both to send, whose text it
 * shows after one sync. In send, a target's missionBaseId decides whether a mission travels on as
 * a mission to that base's crew; otherwise the content is copied into the target chat. crewLabel
 * stands apart and shares no state with the forwarding.
 */
#include "ui/comms/chat_forward.h"

#include "comms/coc_person.h"
#include "comms/comms_lookups.h"
#include "model/lookups.h"
#include "model/roles.h"
#include "model/roster.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/comms/chat_messages.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ChatForward {

// The bases added for a mission skip canWrite, because a mission sent on to a crew is not written
// into the base's own chat; send checks canSendMission for them instead.
QList<ForwardTarget> targets(const Repo& repo, const Person& person, const ChatMessage& message, const QDateTime& now)
{
    QList<ForwardTarget> out;
    for (const ChatInfo& chat : CommsLookups::chatsOf(repo, person, now)) {
        if (chat.chatId == message.chatId()) continue;
        if (!CommsRules::canWrite(chat.chatId, person, repo, now)) continue;
        out.push_back({chat.chatId, chat.title, chat.baseId});
    }
    if (message.kind() == ChatKind::mission) {
        for (const Base& base : CommsRules::missionBases(person, repo)) {
            const QString chatId = ChatIds::base(base.id());
            if (chatId == message.chatId()) continue;
            // A base chat may already have come from the chat list, and must not show up as a
            // second row.
            if (std::any_of(out.begin(), out.end(), [&](const ForwardTarget& t) { return t.chatId == chatId; })) continue;
            out.push_back({chatId, QStringLiteral("Base ") + base.name(), base.id()});
        }
    }
    return out;
}

// Tries the mission route first and falls through to a plain copy when the sheet, the region or
// the right to send is lacking. Rights are checked again here because targets ran before the user
// chose.
QString send(Repo& repo, const Person& person, const ChatMessage& message, const ForwardTarget& target, const QDateTime& now)
{
    const ChatKind kind = message.kind();
    if (kind == ChatKind::mission && target.missionBaseId) {
        const std::optional<CocMission> mission = message.mission();
        const std::optional<CocRegion> region = CommsRules::regionOf(*target.missionBaseId, repo);
        if (mission && region && CommsRules::canSendMission(person, *target.missionBaseId, repo)) {
            JsonObject sheet = mission->toJson();
            sheet["baseId"] = toJson(*target.missionBaseId);
            // The copy keeps the other fields of the source sheet but not its number; baseId has
            // just been changed to the new base.
            sheet.erase("schedaNumber");
            JsonArray recipients;
            for (const QString& id : CommsRules::crewOnDuty(*target.missionBaseId, repo, now)) recipients.push_back(toJson(id));
            // Written into the region's chat, not into target.chatId; the recipients name the crew
            // on duty at the chosen base at this moment.
            sendChatMessage(repo, region->id(), ChatKind::mission,
                            FieldChanges{}.set(QStringLiteral("mission"), Json(sheet)).set(QStringLiteral("recipients"), Json(recipients)));
            const std::optional<Base> base = Lookups::base(repo, *target.missionBaseId);
            return QStringLiteral("Mission sent to the crew of ") + (base ? base->name() : QStringLiteral("the base"));
        }
    }
    // A mission that could not go on as a mission also arrives here, possibly with a base chat in
    // which the person may not write.
    if (!CommsRules::canWrite(target.chatId, person, repo, now)) return QStringLiteral("You cannot write in ") + target.label;
    FieldChanges fields;
    ChatKind written = kind;
    switch (kind) {
    case ChatKind::text:
        fields.set(QStringLiteral("text"), QStringLiteral("Forwarded: ") + message.text());
        break;
    case ChatKind::image:
        if (message.image()) fields.set(QStringLiteral("image"), *message.image());
        if (!message.text().isEmpty()) fields.set(QStringLiteral("text"), message.text());
        break;
    case ChatKind::voice:
        if (message.voice()) fields.set(QStringLiteral("voice"), *message.voice());
        fields.set(QStringLiteral("voiceMs"), Json(message.voiceMs()));
        break;
    case ChatKind::position:
        if (const std::optional<ChatPosition> position = message.position())
            fields.set(QStringLiteral("position"), Json(position->toJson()));
        break;
    case ChatKind::mission:
        // Only the preview travels in this case, so the kind has to become text along with it.
        fields.set(QStringLiteral("text"), QStringLiteral("Forwarded: ") + message.preview(repo));
        written = ChatKind::text;
        break;
    case ChatKind::call:
        break;
    }
    // Empty for a call, for a missing position, and for an image with neither picture nor text.
    if (fields.empty()) return QStringLiteral("This message cannot be forwarded");
    if (!sendChatMessage(repo, target.chatId, written, fields)) return QStringLiteral("Not forwarded");
    return QStringLiteral("Forwarded to ") + target.label;
}

} // namespace ChatForward

// messageId is taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> forwardMessage(QWidget* context, QString messageId)
{
    AppServices* services = AppScope::of(context);
    if (!services) co_return;
    Repo& repo = services->repo();
    const std::optional<Person> person = repo.signedInPerson();
    const std::optional<ChatMessage> message = CommsLookups::chatMessage(repo, messageId);
    if (!person || !message || message->isDeleted()) co_return;
    const QDateTime now = commsNow(repo);
    const QList<ForwardTarget> targets = ChatForward::targets(repo, *person, *message, now);
    // The widget can be destroyed during either wait; the pointer is then null and nothing more is
    // shown.
    QPointer<QWidget> alive(context);
    if (targets.isEmpty()) {
        showMessage(context, QStringLiteral("There is no other chat to forward to"));
        co_return;
    }
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* title = new QLabel(QStringLiteral("Forward to"), content);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* sheet = new BottomSheet(context, content, {.maxHeightFraction = 0.7});
    for (int i = 0; i < targets.size(); ++i) {
        auto* row = new QPushButton(materialIcon(QStringLiteral("forward")), targets[i].label, content);
        row->setObjectName(QStringLiteral("forward-") + targets[i].chatId);
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        // The sheet's result is the row's index into targets, which lives in the coroutine frame
        // and stays unchanged during the wait.
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, i] { sheet->close(i); });
        layout->addWidget(row);
    }
    const std::optional<QVariant> chosen = co_await sheet->open();
    if (!chosen || !chosen->isValid() || !alive) co_return;
    // Person and message may have changed while the sheet was open, so the earlier copies are not
    // used for sending.
    const std::optional<Person> stillMe = repo.signedInPerson();
    const std::optional<ChatMessage> source = CommsLookups::chatMessage(repo, messageId);
    if (!stillMe || !source) co_return;
    const QString report = ChatForward::send(repo, *stillMe, *source, targets[chosen->toInt()], commsNow(repo));
    co_await services->sync().syncNow();
    if (alive) showMessage(alive, report);
}

// Returns at the first hit, from the most current source to the most general: a seat on a running
// duty wins over a different slot on the roster.
std::optional<QString> crewLabel(const Repo& repo, const QString& userId, const std::optional<QString>& baseId,
                                 const QDateTime& now)
{
    const std::optional<Person> person = Lookups::person(repo, userId);
    if (!person) return std::nullopt;
    if (CocPerson::isCoc(*person)) return QStringLiteral("Operation Center");
    for (const Duty& duty : CommsRules::activeDuties(repo, {.time = now, .baseId = baseId}))
        for (CrewRole role : allCrewRoles)
            if (const std::optional<CrewSlot> slot = duty.slot(role); slot && slot->userId == userId) return title(role);
    // Someone rostered only in the slot other is passed over, and the label then comes from the
    // roles.
    for (const auto& [date, shift] : CommsRules::shiftsAt(now))
        for (const Roster& roster : Lookups::rostersOn(repo, date, {.baseId = baseId, .shift = shift}))
            for (const TeamMember& member : roster.team())
                if (member.slot != TeamSlot::other && member.personId == userId) return label(member.slot);
    const QList<UserRole> roles = person->roles();
    // The first role with a seat wins even if a role without one stands before it; a role's own
    // label is used only when none has a seat.
    for (UserRole role : roles)
        if (const QList<CrewRole> s = seats(role); !s.isEmpty()) return title(s.front());
    for (UserRole role : roles)
        if (!isPrivileged(role)) return label(role);
    return std::nullopt;
}
