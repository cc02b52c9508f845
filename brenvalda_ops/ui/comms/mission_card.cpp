/*
 * Builds the card of one mission message in a single pass of the constructor, and holds the
 * actions that change a mission. The card is a snapshot: it connects to no signal of the store, so
 * newer data needs a new card. Its sections append rows to one vertical layout in the order they
 * are called and mostly leave out what has no data. The buttons keep the message's id; at a click
 * the message is looked up again, the rule is checked against the store as it then is, and the
 * change goes out as one patch.
 */
#include "ui/comms/mission_card.h"

#include "services/alarm_service.h"
#include "services/repo.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/mission_contact_tile.h"
#include "ui/comms/position_card.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/status_chip.h"

#include "comms/comms_lookups.h"
#include "comms/comms_rules.h"
#include "duty/pre_mission.h"
#include "model/base.h"
#include "model/duty.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "comms/coc_person.h"
#include "model/json_members.h"
#include "flight/flight_log.h"
#include "util/counted.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The fallback covers no id, an empty id and an id without a person in the store, so the sentence
// around the name still reads well.
QString missionCardName(const Repo& repo, const std::optional<QString>& id, const QString& fallback)
{
    if (!id || id->isEmpty()) return fallback;
    const std::optional<Person> person = Lookups::person(repo, *id);
    return person ? person->fullName() : fallback;
}

// Taking and declining both count as an answer to whatever rings; where no alarm service runs this
// does nothing.
void missionCardAnswerAlarms(const Repo& repo)
{
    if (AlarmService* service = AlarmService::current(repo)) service->answerAll();
}

} // namespace

MissionCard::MissionCard(Repo& repo, const ChatMessage& message, MissionCardOptions options, QWidget* parent)
    : QFrame(parent), repo_(repo), messageId_(message.id()), options_(options)
{
    setObjectName(QStringLiteral("mission-card-") + message.id());
    const ColorScheme& s = displayThemeOf(this).scheme;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(options_.large ? 8 : 4);
    const std::optional<CocMission> mission = message.mission();
    // Without mission data the card ends here with one label: no rows and no actions, as the
    // sections below all build on a mission or its state.
    if (!mission) {
        auto* missing = new QLabel(QStringLiteral("Mission data missing"), this);
        missing->setObjectName(QStringLiteral("mission-missing"));
        // texts_ gathers the wording beside the widgets, in the order shown; the header's chips
        // are not part of it.
        texts_ << missing->text();
        layout->addWidget(missing);
        return;
    }
    const bool open = message.isOpenMission();
    addHeader(layout, message, *mission, s, open);
    addPlaceLines(layout, *mission);
    addRecordLines(layout, message, *mission);
    addCrewLines(layout, message);
    addReadBy(layout, message);
    addEndLines(layout, message, open);
    // Comes last because it appends its row to the end of the layout, below all the lines.
    addActions(message);
}

// Header: icon, "type · base", priority while open, "Closed"/"Archived" once closed.
void MissionCard::addHeader(QVBoxLayout* layout, const ChatMessage& message, const CocMission& mission, const ColorScheme& s, bool open)
{
    // Matters for a closed mission alone, where it picks the chip's word and icon; an open one
    // shows no state chip.
    const bool archived = message.record().has("archivedAt");
    auto* header = new QHBoxLayout;
    header->addWidget(new IconLabel(QStringLiteral("emergency"), options_.large ? 32 : 22, open ? s.error : s.outline, this));
    const std::optional<Base> base = Lookups::base(repo_, mission.baseId);
    // A base missing from the store leaves the title readable, as the type followed by "Base".
    const QString baseName = base ? base->name() : QStringLiteral("Base");
    auto* title = new QLabel(mission.type + QStringLiteral(" · ") + baseName, this);
    title->setObjectName(QStringLiteral("mission-title"));
    title->setWordWrap(true);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(options_.large ? 26 : 17);
    title->setFont(tf);
    texts_ << title->text();
    header->addWidget(title, 1);
    if (open && !mission.priority.isEmpty()) {
        // A priority without a colour gets the outline grey. fromRgba() takes the alpha from the
        // top byte, so a colour value with that byte at zero would give an invisible chip.
        const std::optional<quint32> colour = mission.priorityColor();
        auto* chip = new StatusChip(colour ? QColor::fromRgba(*colour) : s.outline, mission.priorityLabel(),
                                    QStringLiteral("circle"), this);
        chip->setObjectName(QStringLiteral("mission-priority"));
        header->addWidget(chip);
    }
    if (!open) {
        auto* chip = new StatusChip(s.outline, archived ? QStringLiteral("Archived") : QStringLiteral("Closed"),
                                    archived ? QStringLiteral("archive") : QStringLiteral("check"), this);
        chip->setObjectName(QStringLiteral("mission-state"));
        header->addWidget(chip);
    }
    layout->addLayout(header);
}

// What happened and where: kind, patients, town and place, the map's marks, landing site, hospital.
void MissionCard::addPlaceLines(QVBoxLayout* layout, const CocMission& mission)
{
    if (!mission.kind.isEmpty()) layout->addWidget(line(QStringLiteral("flag"), CocMission::kindLabelOf(mission.kind)));
    // Unset gives no row, but a count of 0 is a value and is shown.
    if (mission.patients)
        layout->addWidget(line(QStringLiteral("personal_injury"),
                               counted(*mission.patients, QStringLiteral("patient"))));
    // Joining a list keeps the separator out when just one of the two is filled in.
    QStringList where;
    if (!mission.town.isEmpty()) where << mission.town;
    if (!mission.place.isEmpty()) where << mission.place;
    if (!where.isEmpty()) layout->addWidget(line(QStringLiteral("place"), where.join(QStringLiteral(" · "))));
    if (!mission.marks.isEmpty()) {
        QStringList names;
        for (const MapMark& mark : mission.marks) {
            const QString name = MapMark::nameOf(mark.kind);
            // Compares names, not marks, and keeps the order of first appearance: marks named X,
            // Y, X give "X, Y".
            if (!names.contains(name)) names << name;
        }
        layout->addWidget(line(QStringLiteral("map"), QStringLiteral("On the map: ") + names.join(QStringLiteral(", "))));
    }
    if (!mission.landingSite.isEmpty())
        layout->addWidget(line(QStringLiteral("flight_land"), QStringLiteral("Landing site: ") + mission.landingSite));
    if (!mission.hospital.isEmpty())
        layout->addWidget(line(QStringLiteral("local_hospital"), QStringLiteral("Hospital: ") + mission.hospital));
}

// The contacts, the merged pre-mission, the centre's numbers, the notes, the last change and the position.
void MissionCard::addRecordLines(QVBoxLayout* layout, const ChatMessage& message, const CocMission& mission)
{
    for (const MissionContact& contact : mission.allContacts()) {
        auto* tile = new MissionContactTile(contact, options_.large, this);
        // The tile draws its own labels, so its entry in the text list is made here, with the name
        // alone.
        texts_ << (contact.name.isEmpty() ? QStringLiteral("Contact") : QStringLiteral("Contact: ") + contact.name);
        layout->addWidget(tile);
    }
    // No row when the message has no pre-mission or its record can't be found.
    if (const std::optional<PreMission> pre = PreMissionLookups::preMission(repo_, message.preMissionId())) {
        const QString creator = missionCardName(repo_, pre->createdBy(), QStringLiteral("an operation centre"));
        layout->addWidget(line(QStringLiteral("merge"), QStringLiteral("Pre-mission merged: ") +
                                                           pre->record().str("title").value_or(QString()) +
                                                           QStringLiteral(" (from ") + creator + QLatin1Char(')')));
    }
    // Each number brings its own label, so the row stays clear when some are absent: scheda 12 and
    // reference 7 give "N. scheda 12 · N. progr. C.O. 7".
    QStringList numbers;
    if (!mission.schedaNumber.isEmpty()) numbers << QStringLiteral("N. scheda ") + mission.schedaNumber;
    if (!mission.reference.isEmpty()) numbers << QStringLiteral("N. progr. C.O. ") + mission.reference;
    if (!mission.ocDoctor.isEmpty()) numbers << QStringLiteral("MED. C.O. ") + mission.ocDoctor;
    if (!numbers.isEmpty()) layout->addWidget(line(QStringLiteral("tag"), numbers.join(QStringLiteral(" · "))));
    if (!mission.notes.isEmpty()) layout->addWidget(line(QStringLiteral("notes"), mission.notes));
    // The time field decides whether there is a row; an unknown editor still gets one, as "the
    // centre".
    if (message.record().has("missionUpdatedAt"))
        layout->addWidget(line(QStringLiteral("edit"), QStringLiteral("Changed by ") +
                                                          missionCardName(repo_, message.missionUpdatedBy(), QStringLiteral("the centre")) +
                                                          QStringLiteral(" · ") + chatTime(message.missionUpdatedAt())));
    if (mission.position) {
        auto* card = new PositionCard(&repo_, *mission.position, false, this);
        texts_ << card->texts();
        layout->addWidget(card);
    }
}

// The helicopter (and who took the mission over) and whom it came from.
void MissionCard::addCrewLines(QVBoxLayout* layout, const ChatMessage& message)
{
    const std::optional<Helicopter> helicopter = Lookups::helicopter(repo_, message.helicopterId());
    // This wording stays whenever the helicopter can't be found, even if somebody has taken the
    // mission; who took it over is added to a registration only.
    QString heli = QStringLiteral("No helicopter on the base duty yet");
    if (helicopter) {
        heli = helicopter->registration();
        if (const std::optional<QString> taker = message.takenByUser())
            if (const std::optional<Person> who = Lookups::person(repo_, *taker))
                heli += QStringLiteral(" (taken over by ") + who->fullName() + QLatin1Char(')');
    }
    layout->addWidget(line(QStringLiteral("flight"), heli, QStringLiteral("mission-helicopter")));

    // "From" reads the stamp's author, not the self-declared field, and names a centre only
    // when that author may act for it.
    const QString senderId = CommsRules::senderOf(message);
    QString from = QStringLiteral("From ") + missionCardName(repo_, senderId, QStringLiteral("operations centre"));
    // Both people must be known, and the author must be the centre itself or be allowed to act for
    // it. Otherwise the claim is left out without a word: author A claiming centre C without that
    // right reads "From A" and the time.
    if (const std::optional<QString> behalf = message.onBehalfOf()) {
        const std::optional<Person> author = Lookups::person(repo_, senderId);
        const std::optional<Person> centre = Lookups::person(repo_, *behalf);
        const bool trusted = author && centre && (author->id() == centre->id() || CocPerson::canActFor(*author, *centre));
        if (trusted) from += QStringLiteral(" for ") + centre->fullName();
    }
    from += QStringLiteral(" · ") + chatTime(message.at());
    layout->addWidget(line(QStringLiteral("support_agent"), from, QStringLiteral("mission-from")));
}

// Who of the crew on duty has read it, or that nobody was on duty.
void MissionCard::addReadBy(QVBoxLayout* layout, const ChatMessage& message)
{
    // An empty list is worth a warning row of its own, since "Read by 0 of 0" would hide that the
    // mission reached nobody.
    const QStringList recipients = message.recipients();
    if (recipients.isEmpty()) {
        layout->addWidget(line(QStringLiteral("warning"), QStringLiteral("Nobody was on duty at the base when it was sent"),
                               QStringLiteral("mission-nobody")));
        return;
    }
    // With recipients A and B, and A as the one reader, the row says "Read by 1 of 2: A ✓, B".
    const QStringList readers = message.readers();
    QStringList names;
    for (const QString& id : recipients) {
        // The record's type is checked before it is wrapped as a person. An id that is unknown or
        // of another type shows as "?", so the list still has one entry for each recipient.
        const SyncRecord* rec = repo_.get(id);
        QString name = rec && rec->type == QLatin1String("user") ? Person(*rec).fullName() : QStringLiteral("?");
        if (readers.contains(id)) name += QStringLiteral(" ✓");
        names << name;
    }
    layout->addWidget(line(QStringLiteral("done_all"),
                           QStringLiteral("Read by %1 of %2: ").arg(readers.size()).arg(recipients.size()) +
                               names.join(QStringLiteral(", ")),
                           QStringLiteral("mission-read-by")));
}

// The crews that declined, and who closed it.
void MissionCard::addEndLines(QVBoxLayout* layout, const ChatMessage& message, bool open)
{
    // Declines are separate fields with a common prefix, one for each duty, so several crews can
    // decline the same mission and each gets a row.
    const JsonObject declines = message.record().withPrefix(u"declined.");
    for (const auto& entry : declines) {
        // A value that is no object is read as an empty one and shows as "a crew". The conditional
        // makes a temporary, which the const reference keeps alive until the end of this pass; the
        // pointer to "at" taken below relies on that.
        const JsonObject& d = entry.value().is_object() ? entry.value().as_object() : JsonObject();
        const std::optional<QString> userId = JsonMembers::str(d, "userId");
        const SyncRecord* rec = userId ? repo_.get(*userId) : nullptr;
        const QString name = rec && rec->type == QLatin1String("user") ? Person(*rec).fullName() : QStringLiteral("a crew");
        const Json* at = d.if_contains("at");
        layout->addWidget(line(QStringLiteral("block"), QStringLiteral("Declined by ") + name + QStringLiteral(" · ") +
                                                           chatTime(at ? FlightTime::parse(*at) : std::nullopt)));
    }
    // A closed mission without a readable closing time gets no row here; the header's chip still
    // tells its state.
    if (!open && message.closedAt()) {
        layout->addWidget(line(QStringLiteral("check_circle"),
                               QStringLiteral("Closed by ") +
                                   missionCardName(repo_, message.record().str("closedBy"), QStringLiteral("?")) +
                                   QStringLiteral(" · ") + chatTime(message.closedAt())));
    }
}

// Makes one icon and text row and records its text, but does not place it: the caller adds it to
// the layout. Rows without a name of their own share the object name "mission-line".
QWidget* MissionCard::line(const QString& icon, const QString& text, const QString& name)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    auto* row = new QWidget(this);
    row->setObjectName(name.isEmpty() ? QStringLiteral("mission-line") : name);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // Aligned to the top, so the icon stays beside the first line when the text wraps.
    h->addWidget(new IconLabel(icon, options_.large ? 22 : 16, s.onSurfaceVariant, row), 0, Qt::AlignTop);
    auto* label = new QLabel(text, row);
    label->setObjectName(QStringLiteral("mission-line-text"));
    label->setWordWrap(true);
    if (options_.large) {
        QFont f = label->font();
        f.setPixelSize(18);
        label->setFont(f);
    }
    h->addWidget(label, 1);
    texts_ << text;
    return row;
}

// Offers what the rules allow the signed-in person at this moment. Each action checks its rule
// again when it runs, so a card that has grown old can't push through a change that is no longer
// allowed.
void MissionCard::addActions(const ChatMessage& message)
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me || options_.large || !options_.actions) return;
    const bool take = CommsRules::canTake(*me, message, repo_, commsNow(repo_));
    const bool close = CommsRules::canClose(*me, message, repo_);
    const bool reopen = CommsRules::canReopen(*me, message, repo_);
    if (!take && !close && !reopen) return;
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("mission-actions"));
    auto* flow = new FlowLayout(row, 8, 8);
    // Copied because the click handlers run long after this function has returned, when the
    // message reference may be gone. For the same reason they capture by value, while the helper
    // below, used just within this function, may capture by reference.
    const QString id = message.id();
    const auto add = [&](const QString& label, const QString& name, auto action) {
        auto* button = new QPushButton(label, row);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, action);
        flow->addWidget(button);
        actions_ << button;
    };
    // "Change mission" belongs to the mission editor of the mission screens, not built here.
    if (take && message.takenByUser() != me->id())
        add(QStringLiteral("Take this mission"), QStringLiteral("mission-take"),
            [this, id] { MissionActions::takeMission(this, repo_, id); });
    // The right to reopen also covers archiving; archiveMission() asks the same rule.
    if (reopen) {
        add(QStringLiteral("Reopen mission"), QStringLiteral("mission-reopen"),
            [this, id] { MissionActions::reopenMission(this, repo_, id); });
        const bool archived = message.record().has("archivedAt");
        // Label and direction are fixed together when the card is built: a button that says
        // "Unarchive" clears the mark, even if the store has changed meanwhile.
        add(archived ? QStringLiteral("Unarchive") : QStringLiteral("Archive"), QStringLiteral("mission-archive"),
            [this, id, archived] {
                if (const std::optional<ChatMessage> m = CommsLookups::chatMessage(repo_, id))
                    MissionActions::archiveMission(repo_, *m, !archived);
            });
    }
    if (close)
        add(QStringLiteral("Close mission"), QStringLiteral("mission-close"),
            [this, id] { MissionActions::closeMission(this, repo_, id); });
    // Reached when taking is the sole right and this person has the mission already: the check
    // above passes, yet no button is made. The row is not in the layout yet, so it can be deleted
    // on the spot instead of leaving a gap.
    if (actions_.isEmpty()) {
        delete row;
        return;
    }
    layout()->addWidget(row);
}

QStringList MissionCard::actionLabels() const
{
    QStringList out;
    for (const QPushButton* b : actions_) out << b->text();
    return out;
}

namespace MissionActions {

// Writes the taker, the read mark and, for a given duty, the withdrawn decline. The ask option
// governs both the question and the rule check; without it the caller has to know that taking is
// allowed. The id comes by value because the coroutine goes on after its caller has returned; the
// store is a reference and must outlive the dialog.
QCoro::Task<> takeMission(QWidget* context, Repo& repo, QString messageId, TakeOptions options)
{
    const std::optional<Person> me = repo.signedInPerson();
    if (!me) co_return;
    // Turns null if the widget is destroyed while the question is open; the mission is then left
    // as it was.
    QPointer<QWidget> alive(context);
    if (options.ask) {
        QCoro::Task<bool> asking = confirm(context, QStringLiteral("Take this mission?"),
                                           QStringLiteral("Your helicopter becomes the one flying it. The operations centre and the other crew see it."),
                                           QStringLiteral("Take it"));
        const bool yes = co_await std::move(asking);
        if (!yes || !alive) co_return;
    }
    // Looked up after the answer, since the message may have changed or gone while the dialog
    // stood open.
    const std::optional<ChatMessage> message = CommsLookups::chatMessage(repo, messageId);
    // The card offered it by this rule; checked again as the store is now.
    if (!message || (options.ask && !CommsRules::canTake(*me, *message, repo, commsNow(repo)))) co_return;
    JsonObject taken;
    taken["userId"] = toJson(me->id());
    FieldChanges patch;
    if (options.dutyId) {
        taken["dutyId"] = toJson(*options.dutyId);
        // A null value clears this duty's earlier decline in the same patch, so the duty is not
        // left as both taker and decliner.
        patch.set(ChatMessage::declinedKey(*options.dutyId), Json());
    }
    patch.set(QStringLiteral("takenBy"), Json(std::move(taken)));
    // Taking a mission counts as reading it, so it also leaves this person's unread list.
    patch.set(ChatMessage::readKey(me->id()), commsTimeText(commsNow(repo)));
    repo.patch(ChatMessage::recordType, messageId, patch);
    missionCardAnswerAlarms(repo);
}

// With on set, records that the duty's crew declines; otherwise withdraws that decline by writing
// null to the same key. Withdrawing leaves the alarms alone.
void declineMission(Repo& repo, const ChatMessage& message, const Duty& duty, bool on)
{
    const std::optional<Person> me = repo.signedInPerson();
    if (!me) return;
    FieldChanges patch;
    // Declining gives a taken mission back only if the message carries this very duty. If it is
    // with duty 1 and duty 2 declines, the taker stays and just the decline is added.
    if (on && message.takenByUser() && message.dutyId() == duty.id()) patch.set(QStringLiteral("takenBy"), Json());
    if (on) {
        JsonObject declined;
        declined["userId"] = toJson(me->id());
        declined["at"] = toJson(commsTimeText(commsNow(repo)));
        patch.set(ChatMessage::declinedKey(duty.id()), Json(std::move(declined)));
    } else {
        patch.set(ChatMessage::declinedKey(duty.id()), Json());
    }
    repo.patch(ChatMessage::recordType, message.id(), patch);
    if (on) missionCardAnswerAlarms(repo);
}

QCoro::Task<> closeMission(QWidget* context, Repo& repo, QString messageId)
{
    QPointer<QWidget> alive(context);
    QCoro::Task<bool> asking =
        confirm(context, QStringLiteral("Close the mission?"), QStringLiteral("It leaves the map for everybody."), QStringLiteral("Close"));
    const bool yes = co_await std::move(asking);
    if (!yes) co_return;
    // The person, the message and the rule are read after the answer: another device may have
    // closed the mission, or the user signed out, while the question was open.
    const std::optional<Person> me = repo.signedInPerson();
    const std::optional<ChatMessage> message = CommsLookups::chatMessage(repo, messageId);
    if (!me || !message || !CommsRules::canClose(*me, *message, repo)) co_return;
    // Time and closer go into one patch, so the card's "Closed by" row finds both together.
    repo.patch(ChatMessage::recordType, messageId,
               FieldChanges{}.set(QStringLiteral("closedAt"), commsTimeText(commsNow(repo))).set(QStringLiteral("closedBy"), me->id()));
}

QCoro::Task<> reopenMission(QWidget* context, Repo& repo, QString messageId)
{
    QPointer<QWidget> alive(context);
    QCoro::Task<bool> asking = confirm(context, QStringLiteral("Reopen the mission?"),
                                       QStringLiteral("It is back on the map and open for changes."), QStringLiteral("Reopen"));
    const bool yes = co_await std::move(asking);
    if (!yes) co_return;
    const std::optional<Person> me = repo.signedInPerson();
    const std::optional<ChatMessage> message = CommsLookups::chatMessage(repo, messageId);
    // Checked after the question, as in closeMission(), so a mission reopened elsewhere in the
    // meantime is judged by its present state.
    if (!me || !message || !CommsRules::canReopen(*me, *message, repo)) co_return;
    // The archive mark has to go along with the closing fields. If it stayed, the header would
    // call the mission "Archived" as soon as it was closed again.
    repo.patch(ChatMessage::recordType, messageId,
               FieldChanges{}.set(QStringLiteral("closedAt"), Json()).set(QStringLiteral("closedBy"), Json()).set(QStringLiteral("archivedAt"), Json()));
}

// Sets or clears the archive mark without a question, and returns silently when the person may not
// reopen the mission.
void archiveMission(Repo& repo, const ChatMessage& message, bool archive)
{
    const std::optional<Person> me = repo.signedInPerson();
    if (!me || !CommsRules::canReopen(*me, message, repo)) return;
    // Null clears the mark. The time is wrapped by toJson() so that both branches of the
    // conditional have the same type.
    repo.patch(ChatMessage::recordType, message.id(),
               FieldChanges{}.set(QStringLiteral("archivedAt"), archive ? toJson(commsTimeText(commsNow(repo))) : Json()));
}

} // namespace MissionActions

// Returns nullptr when nobody is signed in or the person may not edit the mission, so callers must
// test the result before adding it to a layout.
QWidget* editMissionButton(Repo& repo, const ChatMessage& message, QWidget* parent)
{
    const SyncRecord* me = repo.me();
    if (!me || !CommsRules::canEditMission(Person(*me), message, repo)) return nullptr;
    auto* button = new QPushButton(materialIcon(QStringLiteral("edit")), QStringLiteral("Change mission"), parent);
    button->setObjectName(QStringLiteral("change-mission"));
    // The handler keeps the id and looks the message up at the click, so the editor opens on the
    // present state. The store is captured by reference and must outlive the button.
    const QString id = message.id();
    QObject::connect(button, &QPushButton::clicked, button, [&repo, id, button] {
        const std::optional<ChatMessage> m = CommsLookups::chatMessage(repo, id);
        // A message that is gone, or an editor that has not been registered, makes the click do
        // nothing.
        if (m && pageOpeners().missionEditor) pageOpeners().missionEditor(button, repo, *m);
    });
    return button;
}
