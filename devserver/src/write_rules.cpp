#include "write_rules.h"

#include "maintenance/checklists.h"
#include "maintenance/power_check.h"

#include "comms/coc_person.h"
#include "comms/fallback.h"
#include "comms/manuals.h"
#include "comms/oc_report.h"
#include "comms/comms_rules.h"
#include "duty/activity_category.h"
#include "duty/alarm.h"
#include "duty/duty_rules.h"
#include "duty/duty_testing.h"
#include "duty/tasking.h"
#include "flight/live_location.h"
#include "forms/defs/alpine_report_form.h"
#include "forms/form_catalog.h"
#include "forms/form_context.h"
#include "line/booking.h"
#include "line/line_swap.h"
#include "line/line_terminal.h"
#include "logbook/logbook_entries.h"
#include "maintenance/gear.h"
#include "maintenance/maintenance_plan.h"
#include "maintenance/mel.h"
#include "maintenance/mx_rules.h"
#include "medical/medical_rules.h"
#include "line/preset_route.h"
#include "medical/medical_sheet.h"
#include "model/access.h"
#include "model/backup_status.h"
#include "model/form_record.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/notification.h"
#include "model/people_rules.h"
#include "personnel/authority.h"
#include "personnel/paycheck.h"
#include "planning/ntc.h"
#include "roster/roster_notices.h"
#include "roster/presentation_team.h"
#include "model/sample_data.h"
#include "safety/feedback.h"
#include "safety/poll.h"
#include "safety/safety_pages.h"
#include "skills/reading.h"
#include "skills/skill_rights.h"
#include "skills/skills.h"
#include "skills/training.h"
#include "skills/training_rights.h"
#include "util/dates.h"
#include "travel/stay.h"
#include "travel/travel.h"

#include <QSet>

namespace DevServer {

namespace WriteRulesDetail {

QString quoted(const QString& text) { return u'"' + text + u'"'; }

QStringList textsOf(const SyncRecord* record, const QString& key)
{
    return record ? record->strings(key) : QStringList();
}

// The entries in one list and not in the other.
QSet<QString> changedEntries(const SyncRecord* before, const SyncRecord& after, const QString& key)
{
    const QStringList was = textsOf(before, key);
    const QStringList now = textsOf(&after, key);
    const QSet<QString> a(was.begin(), was.end());
    const QSet<QString> b(now.begin(), now.end());
    return (a - b) | (b - a);
}

// The posted patch sets key to a text that is not the writer's id.
bool namesSomeoneElse(const WriteRequest& w, const QString& key)
{
    const FieldValue* value = w.patch.field(key);
    return value && value->v.is_string() && toQString(value->v.as_string()) != w.writerId;
}

bool managesPeople(const WriteRequest& w) { return w.writer && w.writer->canManagePeople(); }
bool editsRoster(const WriteRequest& w) { return w.writer && w.writer->canManageBases(); }

QString personRule(const WriteRequest& w)
{
    const bool self = w.writerId == w.merged.id;
    for (const auto& entry : w.patch.fields()) {
        const QString& key = entry.key;
        if (key == u"roles") {
            for (const QString& changed : changedEntries(w.stored, w.merged, key))
                if (const std::optional<UserRole> role = tryParseUserRole(changed);
                    role && !PeopleRules::canGiveRole(w.writer, *role))
                    return "you may not give or take the role " + quoted(label(*role));
        } else if (key == u"accessAdd" || key == u"accessRemove") {
            if (!managesPeople(w)) return QStringLiteral("only people managers may change rights");
            for (const QString& changed : changedEntries(w.stored, w.merged, key))
                if (const std::optional<::Access> right = tryParseAccess(changed);
                    right && !PeopleRules::canGiveRight(w.writer, *right))
                    return "you may not give or take the right " + quoted(label(*right));
        } else if (key == u"rosterCategories" || key == u"terminalStaff" || key == u"rosterColor") {
            if (!managesPeople(w)) return "only people managers may change " + quoted(key);
        } else if (key == u"active") {
            if (!PeopleRules::canSetActive(w.writer, Person(w.stored ? *w.stored : w.merged)))
                return QStringLiteral("you may not switch this account on or off");
        } else if (key == u"_deleted") {
            if (!PeopleRules::canRemove(w.writer, w.merged.id)) return QStringLiteral("you may not remove this person");
        } else if (PeopleRules::isRosterWish(key)) {
            if (!PeopleRules::canSetRosterWishes(w.writer, w.merged.id))
                return QStringLiteral("only the person themself or those who edit the roster may change roster wishes");
        } else if (!self && !PeopleRules::canAdminister(w.writer)) {
            return QStringLiteral("you may not change another person's record");
        }
    }
    if (!w.stored && !PeopleRules::canAdminister(w.writer)) return QStringLiteral("you may not add people");
    return {};
}

QString settingsRule(const WriteRequest& w)
{
    for (const auto& entry : w.patch.fields()) {
        const QString& key = entry.key;
        if (key.startsWith(u"gs")) {
            if (!w.writer || !w.writer->hasRole(UserRole::creator))
                return "only a creator may change " + quoted(key);
        } else if (key == u"categorySettings") {
            if (!canEditCategorySettings(w.writer)) return QStringLiteral("you may not change the category settings");
        } else if (!w.writer || !(w.writer->canManagePeople() || w.writer->isAdmin())) {
            return "only the office may change " + quoted(key);
        }
    }
    return {};
}

QString rosterRule(const WriteRequest& w)
{
    return editsRoster(w) ? QString() : QStringLiteral("only people who may edit the roster may change it");
}

QString dayStatusRule(const WriteRequest& w)
{
    if (editsRoster(w)) return {};
    // The travel desk sets where people stay.
    const bool travel = w.writer && PersonTravel::canManageTravel(*w.writer);
    for (const auto& entry : w.patch.fields())
        if (!travel || !(entry.key == u"date" || entry.key.startsWith(u"s.")))
            return QStringLiteral("only people who may edit the roster may change day states");
    return {};
}

QString draftRule(const WriteRequest& w)
{
    return managesPeople(w) ? QString() : QStringLiteral("only people managers may change the roster draft");
}

QString dutyRule(const WriteRequest& w)
{
    return w.writer && DutyRules::canWrite(*w.writer)
               ? QString()
               : QStringLiteral("only the crews and those who edit the roster may change duties and flights");
}

// The duty a form belongs to: its own "dutyId", its leg's, or the duty on which a period form starts.
std::optional<Duty> dutyOfForm(const WriteRequest& w)
{
    const SyncRecord& form = w.merged;
    if (auto duty = Lookups::duty(w.lookup, form.str("dutyId"))) return duty;
    if (auto leg = Lookups::leg(w.lookup, form.str("legId"))) return Lookups::duty(w.lookup, leg->dutyId());
    const auto start = startDutyId(form.str("activityId"), form.str("startDate"), parseShift(form.str("shift").value_or(QString())));
    return start ? Lookups::duty(w.lookup, *start) : std::nullopt;
}

bool testSignsFor(const WriteRequest& w)
{
    const std::optional<Duty> duty = dutyOfForm(w);
    return w.writer && duty && DutyTesting::mayRun(w.lookup, *w.writer, *duty);
}

// The alpine rescue report's text and patients are the alpine rescuer's to write.
bool alpineReportOthersMayNot(const WriteRequest& w, const QString& key)
{
    static const QString prefix = QStringLiteral("form:alpine_report:");
    if (!w.merged.id.startsWith(prefix) || (key != u"f.report" && key != u"f.patients")) return false;
    return !w.writer || !AlpineReportRules::canFill(*w.writer, Lookups::duty(w.lookup, w.merged.id.mid(prefix.size())));
}

QString formRule(const WriteRequest& w)
{
    for (const auto& entry : w.patch.fields()) {
        if (!entry.key.startsWith(u"sig.")) {
            if (const QString refused = dutyRule(w); !refused.isEmpty()) return refused;
            if (alpineReportOthersMayNot(w, entry.key))
                return QStringLiteral("only the alpine rescuer of the duty may write the alpine rescue report");
            continue;
        }
        // A signature is set or cleared by its signer, or by whoever signs on the signer's
        // behalf. The test gesture's marks come only from a creator on a sample duty.
        auto signs = [&](const std::optional<SignatureMark>& mark) {
            return !mark || mark->userId == w.writerId || mark->onBehalfBy == w.writerId;
        };
        const std::optional<SignatureMark> before =
            w.stored && w.stored->field(entry.key) ? SignatureMark::fromJson(w.stored->field(entry.key)->v) : std::nullopt;
        const std::optional<SignatureMark> after = SignatureMark::fromJson(entry.value.v);
        if (after && isTestMark(entry.value.v) && !(after->onBehalfBy == w.writerId && testSignsFor(w)))
            return "only a creator may sign " + quoted(entry.key) + " for testing, and only on a duty of sample people";
        if (!signs(before) || !signs(after)) return "you may not sign or unsign " + quoted(entry.key) + " for another person";
    }
    return {};
}

// A form's overrides can rename and hide its fields for the whole company.
QString formTemplateRule(const WriteRequest& w)
{
    return w.writer && w.writer->isAdmin() ? QString() : QStringLiteral("only administrators may change the forms' templates");
}

QString logbookRule(const WriteRequest& w, const std::optional<QString>& ownerById)
{
    QSet<QString> owners;
    if (ownerById) owners.insert(*ownerById);
    for (const SyncRecord* record : {w.stored, &w.merged})
        if (record)
            if (const std::optional<QString> owner = record->str("userId"); owner && !owner->isEmpty()) owners.insert(*owner);
    if (owners.isEmpty()) owners.insert(QString());
    for (const QString& owner : owners)
        if (!w.writer || !LogbookRules::canWrite(*w.writer, owner))
            return QStringLiteral("only the person themself or a people manager may write a logbook");
    return {};
}

QString logEntryRule(const WriteRequest& w) { return logbookRule(w, LogEntry::ownerOf(w.merged.id)); }

QString logOpeningRule(const WriteRequest& w)
{
    const QString prefix = LogOpening::idOf(QString());
    return logbookRule(w, w.merged.id.startsWith(prefix) ? std::optional(w.merged.id.mid(prefix.size())) : std::nullopt);
}

QString taskingRule(const WriteRequest& w)
{
    if (!w.writer) return QStringLiteral("you may not send taskings");
    if (namesSomeoneElse(w, QStringLiteral("sentBy"))) return QStringLiteral("\"sentBy\" must name the signed-in user");
    if (!w.stored) return TaskingRules::canTask(*w.writer) ? QString() : QStringLiteral("you may not send taskings");
    return TaskingRules::canClose(*w.writer, Tasking(*w.stored), w.lookup, w.now)
               ? QString()
               : QStringLiteral("only the operations centre or the crew on duty may change this tasking");
}

QString notificationRule(const WriteRequest& w)
{
    if (!w.stored) {
        // Anyone may tell someone something, but only in their own name.
        if (namesSomeoneElse(w, QStringLiteral("by"))) return QStringLiteral("\"by\" must name the signed-in user");
        const AppNotification told(w.merged);
        if (told.kind() == NotificationKind::roster && !RosterNotices::canSendRosterNotice(w.writer, told.userId()))
            return QStringLiteral("only people who may edit the roster may tell others of roster changes");
        return {};
    }
    // Marked read or put away by the one it is addressed to.
    if (AppNotification(*w.stored).userId() != w.writerId || AppNotification(w.merged).userId() != w.writerId)
        return QStringLiteral("only its addressee may change a notification");
    return {};
}

QString ownedByIdRule(const WriteRequest& w, const QString& owner, const QString& what)
{
    if (owner != w.writerId) return "only the person themself may write their " + what;
    for (const SyncRecord* record : {w.stored, &w.merged})
        if (record)
            if (const std::optional<QString> user = record->str("userId"); user && *user != w.writerId)
                return "only the person themself may write their " + what;
    return {};
}

QString readingRule(const WriteRequest& w)
{
    // "reading:<person id>:<date>:<excerpt id>"
    const QStringList parts = w.merged.id.split(u':');
    return ownedByIdRule(w, parts.size() >= 2 && parts.front() == u"reading" ? parts[1] : QString(),
                         QStringLiteral("reading confirmations"));
}

// Reporting and closing need the right to report; the link to the MEL needs the right to assess.
QString defectRule(const WriteRequest& w)
{
    if (!w.writer || !MelRules::canReport(*w.writer))
        return QStringLiteral("only technicians, technical crew and administrators may report defects");
    for (const auto& entry : w.patch.fields())
        if (entry.key == u"melItemId" || entry.key == u"inoperative" || entry.key == u"deferredOn" || entry.key == u"measure")
            if (!MelRules::canAssess(*w.writer))
                return QStringLiteral("only technicians and administrators may compare defects with the MEL");
    return {};
}

QString melItemRule(const WriteRequest& w)
{
    return w.writer && MelRules::canAssess(*w.writer)
               ? QString()
               : QStringLiteral("only technicians and administrators may change the MEL");
}

// A signature names the writer, who holds a certifying staff authorisation valid on the date.
QString mxReleaseRule(const WriteRequest& w)
{
    if (!w.patch.field(u"signedBy")) return {};
    if (w.merged.str(u"signedBy") != w.writerId) return QStringLiteral("\"signedBy\" must name the signed-in user");
    if (!w.writer) return QStringLiteral("only certifying staff may sign a release");
    const QString refusal = MxRelease::signRefusal(*w.writer, w.merged.str(u"date").value_or(QString()));
    return refusal;
}

QString dailyCheckRule(const WriteRequest& w)
{
    if (!w.writer || !MaintenanceRules::canConfirm(*w.writer))
        return QStringLiteral("only technicians may confirm daily checks");
    if (namesSomeoneElse(w, QStringLiteral("doneBy"))) return QStringLiteral("\"doneBy\" must name the signed-in user");
    return {};
}

// Expiries, programmed work, parts and airframe hours.
QString mxDataRule(const WriteRequest& w)
{
    return w.writer && MxRules::canEdit(*w.writer) ? QString()
                                                   : QStringLiteral("only technicians and the office may change maintenance data");
}

QString mxSiteRule(const WriteRequest& w)
{
    return w.writer && MxRules::canConfigure(*w.writer) ? QString()
                                                        : QStringLiteral("only the office may change maintenance places");
}

QString gearRule(const WriteRequest& w)
{
    return w.writer && GearRules::canEdit(*w.writer) ? QString() : QStringLiteral("you may not edit equipment");
}

// A recorded flight: made in one's own name; changed afterwards by its recorder or a people
// manager (who also writes sample recordings for the crew).
QString flightLogRule(const WriteRequest& w)
{
    if (managesPeople(w)) return {};
    if (w.stored && w.stored->str(u"recordedBy").value_or(QString()) != w.writerId)
        return QStringLiteral("only its recorder or a people manager may change a recorded flight");
    if (namesSomeoneElse(w, QStringLiteral("recordedBy"))) return QStringLiteral("\"recordedBy\" must name the signed-in user");
    return {};
}

QString liveLocationRule(const WriteRequest& w)
{
    return ownedByIdRule(w, LiveLocation(w.merged).userId(), QStringLiteral("position"));
}


// A chat message: sent in one's own name into a chat one may write in; afterwards each
// field by the mission right that governs it.
QString chatMessageRule(const WriteRequest& w)
{
    if (!w.writer) return QStringLiteral("you may not write chat messages");
    const Person& writer = *w.writer;
    const auto namesWriter = [&](const QString& key) {
        const FieldValue* value = w.patch.field(key);
        return !value || value->v.is_null() || textOf(value->v) == w.writerId;
    };
    // A taking or a refusal: an object whose "userId" is the writer.
    const auto entryNamesWriter = [&](const Json& value) {
        return value.is_object() && JsonMembers::str(value.as_object(), "userId") == w.writerId;
    };
    if (!w.stored) {
        const ChatMessage sent(w.merged);
        if (!namesWriter(QStringLiteral("from"))) return QStringLiteral("\"from\" must name the signed-in user");
        std::optional<Person> behalf;
        if (const std::optional<QString> id = sent.onBehalfOf()) {
            behalf = Lookups::person(w.lookup, *id);
            if (!behalf) return QStringLiteral("you may not write for that person");
        }
        if (!CommsRules::canWrite(sent.chatId(), writer, w.lookup, w.now, behalf))
            return QStringLiteral("you may not write in this chat");
        if (sent.kind() == ChatKind::mission) {
            const std::optional<CocMission> mission = sent.mission();
            const Person& sender = behalf ? *behalf : writer;
            if (!mission || !CommsRules::canSendMission(sender, mission->baseId, w.lookup))
                return QStringLiteral("you may not send missions to this base");
        }
        return {};
    }
    const ChatMessage before(*w.stored);
    const bool sender = CommsRules::senderOf(before) == w.writerId;
    for (const auto& entry : w.patch.fields()) {
        const QString& key = entry.key;
        const bool clearing = entry.value.v.is_null();
        if (key == u"mission" || key == u"missionUpdatedBy" || key == u"missionUpdatedAt") {
            if (!CommsRules::canEditMission(writer, before, w.lookup)) return QStringLiteral("you may not change this mission");
        } else if (key == u"takenBy") {
            // Declining hands a mission back: its taker or the crew of the taking duty.
            const std::optional<Duty> taking = Lookups::duty(w.lookup, before.dutyId());
            const bool handsBack = clearing && (before.takenByUser() == w.writerId ||
                                                (taking && CrewAlarmRules::recipients(*taking).contains(w.writerId)));
            if (!handsBack && !CommsRules::canTake(writer, before, w.lookup, w.now))
                return QStringLiteral("you may not take this mission");
            if (!clearing && !entryNamesWriter(entry.value.v)) return QStringLiteral("\"takenBy\" must name the signed-in user");
        } else if (key.startsWith(u"declined.")) {
            const std::optional<Duty> duty = Lookups::duty(w.lookup, key.mid(9));
            if (!writer.canManagePeople() && !(duty && CrewAlarmRules::recipients(*duty).contains(w.writerId)))
                return QStringLiteral("only the crew of that duty may decline this mission for it");
            if (!clearing && !entryNamesWriter(entry.value.v)) return QStringLiteral("a refusal must name the signed-in user");
        } else if (key.startsWith(u"read.")) {
            if (key.mid(5) != w.writerId) return QStringLiteral("you may mark a mission read only for yourself");
        } else if (key == u"archivedAt") {
            // Archiving and unarchiving concern closed missions: whoever may reopen them.
            if (!CommsRules::canReopen(writer, before, w.lookup)) return QStringLiteral("you may not archive this mission");
        } else if (key == u"closedAt" || key == u"closedBy") {
            const bool allowed = clearing ? CommsRules::canReopen(writer, before, w.lookup)
                                          : CommsRules::canClose(writer, before, w.lookup);
            if (!allowed) return clearing ? QStringLiteral("you may not reopen this mission")
                                          : QStringLiteral("you may not close this mission");
            if (key == u"closedBy" && !clearing && !namesWriter(key))
                return QStringLiteral("\"closedBy\" must name the signed-in user");
        } else if (!sender && !writer.canManagePeople()) {
            return QStringLiteral("only its sender may change this message");
        }
    }
    return {};
}

// A person's chat marks: their own; a people manager acting for an operation centre may record
// only the centre's joins of base chats.
QString chatReadRule(const WriteRequest& w)
{
    const QString owner = w.merged.id.startsWith(u"chatRead:") ? w.merged.id.mid(9) : QString();
    if (owner == w.writerId) return {};
    const std::optional<Person> centre = Lookups::person(w.lookup, owner);
    if (!w.writer || !centre || !CocPerson::canActFor(*w.writer, *centre))
        return QStringLiteral("only the person themself may write their chat marks");
    for (const auto& entry : w.patch.fields())
        if (!entry.key.startsWith(u"j.")) return QStringLiteral("for an operation centre only the joins of base chats may be written");
    return {};
}

// The fallback checklist by people managers; a run by those who may run the fallback, started
// in their own name.
QString ocFallbackRule(const WriteRequest& w)
{
    if (!w.writer) return QStringLiteral("you may not write the phone fallback");
    if (w.merged.id == u"ocFallback:checklist")
        return w.writer->canManagePeople() ? QString() : QStringLiteral("only people managers may change the fallback steps");
    if (!w.merged.id.startsWith(u"ocFallback:run:")) return QStringLiteral("not a fallback record");
    if (!CocPerson::canUseCoc(*w.writer)) return QStringLiteral("only the operation centre may run the phone fallback");
    if (namesSomeoneElse(w, QStringLiteral("startedBy"))) return QStringLiteral("\"startedBy\" must name the signed-in user");
    if (w.stored) {
        const std::optional<QString> starter = w.stored->str("startedBy");
        if (starter && *starter != w.writerId && !w.writer->canManagePeople())
            return QStringLiteral("only who started this run may continue it");
    }
    return {};
}

QString frequencyRule(const WriteRequest& w)
{
    return managesPeople(w) ? QString() : QStringLiteral("only people managers may change the company frequencies");
}

QString pollRule(const WriteRequest& w)
{
    for (const auto& entry : w.patch.fields())
        if (entry.key == u"tally" || entry.key == u"voterCount" || entry.key == u"voters")
            return "only the server counts " + quoted(entry.key);
    return managesPeople(w) ? QString() : QStringLiteral("only people managers may change polls");
}

QString pollVoteRule(const WriteRequest& w)
{
    const auto parts = PollVote::partsOf(w.merged.id);
    if (const QString refused = ownedByIdRule(w, parts ? parts->second : QString(), QStringLiteral("votes"));
        !refused.isEmpty())
        return refused;
    if (PollVote(w.merged).pollId() != parts->first) return QStringLiteral("\"pollId\" must name the poll of the vote");
    if (!w.patch.field(QStringLiteral("choices"))) return {};
    const std::optional<Poll> poll = PollLookups::poll(w.lookup, parts->first);
    if (!poll || !w.writer || !poll->canVote(*w.writer, w.lookup) || poll->state(w.now) != PollState::open)
        return QStringLiteral("you may not vote in this poll");
    return {};
}

// Feedback: sent in one's own name; creators move it on and answer; its author changes it
// while it is still only sent.
QString feedbackRule(const WriteRequest& w)
{
    if (!w.writer) return QStringLiteral("you may not send feedback");
    if (!w.stored) {
        if (!FeedbackRules::canReport(*w.writer)) return QStringLiteral("you may not send feedback");
        return FeedbackReport(w.merged).authorId() == w.writerId ? QString()
                                                                  : QStringLiteral("\"authorId\" must name the signed-in user");
    }
    const bool creator = w.writer->hasRole(UserRole::creator);
    const bool author = FeedbackRules::canEdit(*w.writer, FeedbackReport(*w.stored));
    for (const auto& entry : w.patch.fields()) {
        if (entry.key == u"status" || entry.key == u"answer") {
            if (!creator) return "only creators may change " + quoted(entry.key);
        } else if (entry.key == u"authorId") {
            if (FeedbackReport(w.merged).authorId() != FeedbackReport(*w.stored).authorId())
                return QStringLiteral("the author of feedback cannot change");
        } else if (!author && !(creator && entry.key == u"_deleted")) {
            return QStringLiteral("only its author may change this feedback while it is still sent");
        }
    }
    return {};
}

QString medicalSheetRule(const WriteRequest& w)
{
    for (const SyncRecord* record : {w.stored, &w.merged})
        if (record && !MedicalRules::canAccess(w.writer, record->str("dutyId"), w.lookup,
                                               (w.stored ? w.stored : record)->str("createdAt"), w.now))
            return QStringLiteral("only the medical crew of the duty and the office may write this medical sheet");
    return {};
}

// A patient summary is written by the crew of its duty (the mission tab and the medical sheet
// keep it) and by the office.
QString medicalSummaryRule(const WriteRequest& w)
{
    if (!w.writer) return QStringLiteral("only the crew of the duty and the office may write this patient");
    if (w.writer->canManagePeople() || w.writer->isSecretary()) return {};
    for (const SyncRecord* record : {w.stored, &w.merged}) {
        if (!record) continue;
        const std::optional<Duty> duty = Lookups::duty(w.lookup, record->str("dutyId"));
        if (!duty || duty->isDeleted() || !duty->roleOf(w.writerId))
            return QStringLiteral("only the crew of the duty and the office may write this patient");
    }
    return {};
}

// The booking service keeps the counters and passenger lists; the check-in desk its own
// fields; the rest of a line flight is the planners'.
QString lineFlightRule(const WriteRequest& w)
{
    static const QSet<QString> bookingOnly{
        "bookedAdults", "bookedChildren", "bookedInfants", "paxMassKg",  "bookedUpdatedAt", "legSeats",
        "seatsFlag",    "seatsHeli",      "timetableValues", "baseId",   "expectedPax",     "terminalPax",
        "cancelReason", "cancelledBy",    "cancelledAt",   "cancelMailSentAt", "cancelMailCount"};
    static const QSet<QString> deskFields{"cargo", "bagHold", "terminalClosedAt", "terminalClosedBy", "legHeli"};
    const bool plans = w.writer && BookingRules::canPlan(*w.writer);
    for (const auto& entry : w.patch.fields()) {
        const QString& key = entry.key;
        if (bookingOnly.contains(key)) return "only the booking service may change " + quoted(key);
        if (deskFields.contains(key)) {
            if (!w.writer || !PersonTerminal::canWorkTerminal(*w.writer)) return "only the check-in desk may change " + quoted(key);
            continue;
        }
        if (!plans) return QStringLiteral("only those who plan the line may change line flights");
        if (key.startsWith(u"decisionHandled.")) {
            const auto* mark = entry.value.v.if_object();
            const Json* by = mark ? mark->if_contains("by") : nullptr;
            if (by && (!by->is_string() || toQString(by->as_string()) != w.writerId))
                return quoted(key) + " must name the signed-in user";
        } else if (key == u"_deleted" && entry.value.v == Json(true) && w.stored && LineFlight(*w.stored).hasBookings()) {
            // The device's counters may be stale; the stored ones are the booking service's.
            return QStringLiteral("a line flight with bookings cannot be removed: cancel it instead");
        }
    }
    return {};
}

QString terminalRule(const WriteRequest& w)
{
    return editsRoster(w) ? QString() : QStringLiteral("only those who manage the bases may change terminals");
}

} // namespace WriteRulesDetail

const WriteRules& WriteRules::standard()
{
    static const WriteRules rules = [] {
        using namespace WriteRulesDetail;
        WriteRules r;
        r.add(Person::recordType, personRule);
        r.add(QStringLiteral("settings"), settingsRule);
        for (const char* type : {"roster", "teamRoster", "rosterEvent", "rosterLabel"})
            r.add(QString::fromLatin1(type), rosterRule);
        r.add(QStringLiteral("dayStatus"), dayStatusRule);
        r.add(QStringLiteral("rosterDraft"), draftRule);
        r.add(QStringLiteral("duty"), dutyRule);
        r.add(QStringLiteral("leg"), dutyRule);
        r.add(FormRecord::recordType, formRule);
        r.add(QStringLiteral("formTemplate"), formTemplateRule);
        r.add(LogEntry::recordType, logEntryRule);
        r.add(LogOpening::recordType, logOpeningRule);
        r.add(Tasking::recordType, taskingRule);
        r.add(AppNotification::recordType, notificationRule);
        r.add(ReadingConfirm::recordType, readingRule);
        r.add(LiveLocation::recordType, liveLocationRule);
        r.add(FlightLog::recordType, flightLogRule);
        r.add(Defect::recordType, defectRule);
        r.add(MelItem::recordType, melItemRule);
        r.add(MxRelease::recordType, mxReleaseRule);
        r.add(DailyCheck::recordType, dailyCheckRule);
        for (const QString& type : {MxItem::recordType, MxPart::recordType, MxHours::recordType}) r.add(type, mxDataRule);
        r.add(MxSite::recordType, mxSiteRule);
        r.add(GearType::recordType, gearRule);
        r.add(GearItem::recordType, gearRule);
        r.add(ChatMessage::recordType, chatMessageRule);
        r.add(ChatRead::recordType, chatReadRule);
        r.add(QStringLiteral("ocFallback"), ocFallbackRule);
        r.add(QStringLiteral("frequency"), frequencyRule);
        r.add(FeedbackReport::recordType, feedbackRule);
        r.add(MedicalRules::sheetRecordType, medicalSheetRule);
        r.add(Poll::recordType, pollRule);
        r.add(PollVote::recordType, pollVoteRule);
        r.add(LineFlight::recordType, lineFlightRule);
        r.add(LineTerminal::recordType, terminalRule);
        r.add(MedicalSummary::recordType, medicalSummaryRule);
        // Fleet administration: administrators change helicopters, types and the hangar; the
        // creator alone the kits fitted and the valid combinations of optional equipment.
        const auto fleetRule = [](const char* creatorField) {
            return [field = QString::fromLatin1(creatorField)](const WriteRequest& w) -> QString {
                if (!w.writer || !w.writer->isAdmin()) return QStringLiteral("only administrators may change the fleet");
                if (field.isEmpty() || w.writer->hasRole(UserRole::creator)) return {};
                for (const auto& entry : w.patch.fields())
                    if (entry.key == field) return "only the creator may change " + quoted(entry.key);
                return {};
            };
        };
        r.add(QStringLiteral("helicopter"), fleetRule("kits"));
        r.add(QStringLiteral("heliType"), fleetRule("validCombos"));
        r.add(QStringLiteral("aircraft"), fleetRule(""));
        r.add(QStringLiteral("simulator"), fleetRule(""));
        // Roster planning: sample people of the presentation team are a people-management act
        // and keep their mark; a roster notice's author is the stamp of its fields, so it
        // carries no name of its own.
        static const auto presentationPersonRule = [](const WriteRequest& w) {
            if (w.merged.id.startsWith(PresentationTeam::idPrefix)) {
                if (!managesPeople(w)) return QStringLiteral("only people managers may make sample people");
                if (!SamplePeople::isSample(w.merged)) return QStringLiteral("a presentation person keeps the sample mark");
            }
            return personRule(w);
        };
        r.add(Person::recordType, presentationPersonRule);
        r.add(AppNotification::recordType, [](const WriteRequest& w) {
            if (!w.stored && AppNotification(w.merged).kind() == NotificationKind::roster && w.patch.field(u"byName"))
                return QStringLiteral("a roster notice names no author: its author is the one who wrote it");
            return notificationRule(w);
        });
        // Administration: the backup status is the server's own record.
        r.add(BackupStatus::recordType,
              [](const WriteRequest&) { return QStringLiteral("only the server writes the backup status"); });
        // Training flights (duty tab, training card), on top of the person rules above: the instructor and examiner roles and
        // their qualifications come from the office; a grade from a qualified grader who is
        // not a trainee of the flight, in their own name.
        r.add(Person::recordType, [](const WriteRequest& w) -> QString {
            for (const QString& skill : {TrainingRights::instructorSkill, TrainingRights::examinerSkill})
                if (w.patch.field(SkillHolding::key(skill)) && !managesPeople(w))
                    return QStringLiteral("only people managers may give instructor and examiner qualifications");
            return presentationPersonRule(w);
        });
        r.add(QStringLiteral("duty"), [](const WriteRequest& w) -> QString {
            if (const QString refused = dutyRule(w); !refused.isEmpty()) return refused;
            const SyncRecord none;
            const TrainingFlight before{Duty(w.stored ? *w.stored : none)};
            const TrainingFlight after{Duty(w.merged)};
            static const QString rolePrefix = QStringLiteral("training.role.");
            for (const auto& entry : w.patch.fields()) {
                if (entry.key.startsWith(rolePrefix)) {
                    const QString person = entry.key.mid(rolePrefix.size());
                    if (!TrainingRights::canSetRole(w.writer, before.roleOf(person), after.roleOf(person)))
                        return QStringLiteral("only people managers may make someone instructor or examiner");
                } else if (entry.key.startsWith(u"training.t.")) {
                    const QString day = TrainingRights::dayOf(after, isoDate(w.now.date()));
                    if (!TrainingRights::canGrade(w.writer, after, day))
                        return QStringLiteral("only a qualified instructor or examiner of the flight may grade it, never a trainee");
                    if (entry.value.v.is_null()) continue;
                    const std::optional<TrainingResult> result = TrainingResult::fromJson(entry.value.v);
                    if (!result || result->by != w.writerId) return QStringLiteral("a grade must name the signed-in user");
                }
            }
            return {};
        });
        // Checklists, their shared runs and power checks.
        r.add(Checklist::recordType, [](const WriteRequest& w) {
            return w.writer && w.writer->isSecretary() ? QString() : QStringLiteral("only the office may change checklists");
        });
        r.add(ChecklistRun::recordType, [](const WriteRequest& w) -> QString {
            for (const auto& entry : w.patch.fields()) {
                const QString& key = entry.key;
                const Json& value = entry.value.v;
                if (key.startsWith(u"opt.")) {
                    if (!value.is_bool()) return "\"" + key + "\" must be on or off";
                } else if (key.startsWith(u"t.")) {
                    if (value.is_null()) continue;
                    const auto tick = ChecklistTick::fromJson(value);
                    if (!tick) return "\"" + key + "\" is not a tick";
                    if (tick->by != w.writerId) return QStringLiteral("a tick must name the signed-in user");
                } else {
                    return "a checklist run holds no \"" + key + "\"";
                }
            }
            return {};
        });
        r.add(PowerCheck::recordType, [](const WriteRequest& w) -> QString {
            if (!w.writer) return QStringLiteral("only people may record power checks");
            if (w.writer->isSecretary()) return {};
            if (const FieldValue* by = w.patch.field(u"recordedBy"); by && !(by->v.is_string() && toQString(by->v.as_string()) == w.writerId))
                return QStringLiteral("\"recordedBy\" must name the signed-in user");
            // A check that names nobody is the office's to correct.
            if (w.merged.str(u"recordedBy") != w.writerId) return QStringLiteral("only who recorded a power check and the office may change it");
            return {};
        });
        // Category A: a landing site's choice of profiles per helicopter type is fleet data, set
        // by administrators; the site's other fields keep their own rules.
        r.add(LandingSite::recordType, [](const WriteRequest& w) -> QString {
            if (!w.patch.field(u"catA")) return {};
            if (!w.writer || !w.writer->isAdmin()) return QStringLiteral("only administrators may change the Category A choices");
            return {};
        });
        // Personnel: a paycheck is its owner's while draft or denied and a reviewer's until
        // accepted; status moves only as the review allows; the server's own fields never come
        // from a device. A person's own pay change is set by reviewers only.
        r.add(Paycheck::recordType, [](const WriteRequest& w) -> QString {
            if (!w.writer) return QStringLiteral("only people may write paychecks");
            const Paycheck merged(w.merged);
            const QString owner = merged.userId();
            if (w.merged.id != Paycheck::idFor(owner, merged.month()))
                return QStringLiteral("a paycheck's \"userId\" and \"month\" must match its id");
            const bool reviewer = PaycheckRules::isReviewer(w.writer);
            if (owner != w.writerId && !reviewer) return QStringLiteral("you may not write another person's paycheck");
            const PaycheckStatus from = w.stored ? Paycheck(*w.stored).status() : PaycheckStatus::draft;
            for (const auto& entry : w.patch.fields()) {
                const QString& key = entry.key;
                if (key == u"userId" || key == u"month") continue;
                if (PaycheckRules::isServerField(key)) return "only the server writes " + quoted(key);
                if (key == u"status") {
                    const QString text = merged.record().str("status").value_or(QString());
                    if (!entry.value.v.is_null() && ::key(parsePaycheckStatus(text)) != text)
                        return "no paycheck status is called " + quoted(text);
                    if (!PaycheckRules::canChangeStatus(w.writer, owner, from, merged.status()))
                        return QStringLiteral("you may not move this paycheck from ") + quoted(label(from)) + " to " +
                               quoted(label(merged.status()));
                } else if (key == u"sentSignature") {
                    if (owner != w.writerId || merged.status() != PaycheckStatus::sent)
                        return QStringLiteral("only the owner signs a paycheck, when sending it");
                } else if (key == u"reviewNote") {
                    if (!reviewer) return QStringLiteral("only reviewers write the review note");
                } else if (key == u"extraCosts" || key.startsWith(u"d.") || key.startsWith(u"rate.") ||
                           key.startsWith(u"dia.") || key.startsWith(u"tng.")) {
                    if (!PaycheckRules::canEditDays(w.writer, owner, from))
                        return QStringLiteral("you may not change the days of this paycheck now");
                } else {
                    return "a paycheck holds no " + quoted(key);
                }
            }
            return {};
        });
        // Authority requests: templates are the office's; a request is filled by those who may
        // fill it, confirmed only in the writer's own name, and sent by the server alone.
        r.add(AuthorityTemplate::recordType, [](const WriteRequest& w) {
            return managesPeople(w) ? QString() : QStringLiteral("only the office may change authority templates");
        });
        r.add(AuthorityDoc::recordType, [](const WriteRequest& w) -> QString {
            const bool office = managesPeople(w);
            // Who may fill it is decided on the request as stored, so a post cannot move it to its writer.
            const AuthorityDoc doc(w.stored ? *w.stored : w.merged);
            const bool filler = AuthorityRules::canFill(w.writer, doc, w.lookup);
            for (const auto& entry : w.patch.fields()) {
                const QString& key = entry.key;
                if (key == u"sentAt" || key == u"sentBy" || key == u"sentTo") return "only the server writes " + quoted(key);
                if (key == u"status" || key == u"received" || key == u"_deleted") {
                    // A new request starts as a draft, whoever makes it.
                    const bool newDraft = key == u"status" && !w.stored && filler && w.merged.str(u"status") == u"draft";
                    if (!office && !newDraft) return "only the office may change " + quoted(key);
                } else if (key == u"templateId" || key == u"subjectId" || key == u"trainingId" || key == u"createdAt") {
                    if (!office && (w.stored || !filler)) return "only the office may change " + quoted(key);
                } else if (key == u"confirmed") {
                    if (!filler) return QStringLiteral("you may not fill in this request");
                    const auto confirmation = AuthorityDoc(w.merged).confirmed();
                    if (!entry.value.v.is_null() && (!confirmation || confirmation->userId != w.writerId))
                        return QStringLiteral("a confirmation must name the signed-in user");
                } else if (key.startsWith(u"v.") || key.startsWith(u"a.")) {
                    if (!filler) return QStringLiteral("you may not fill in this request");
                } else {
                    return "a request holds no " + quoted(key);
                }
            }
            return {};
        });
        r.add(Person::recordType, [before = r.rule(Person::recordType)](const WriteRequest& w) -> QString {
            if (w.patch.field(u"payRates") && !PaycheckRules::isReviewer(w.writer))
                return QStringLiteral("only reviewers may change a person's pay rates");
            return before(w);
        });
        // Line boarding and preset routes: routes, sectors and trips are planned by the crews and
        // those who edit the roster (boarding sets and line-passenger corrections are duty fields).
        r.add(PresetRoute::recordType, [](const WriteRequest& w) -> QString {
            return w.writer && DutyRules::canWrite(*w.writer)
                       ? QString()
                       : QStringLiteral("only the crews and those who edit the roster may change preset routes");
        });
        // Fuel: uplifts by those who record fuel (the office corrects them), base tanks by those
        // who manage the bases, readings and deliveries by either, each in the writer's own name.
        static const auto fuelRecorder = [](const WriteRequest& w) {
            return w.writer && PersonAccess::can(w.writer->record(), ::Access::recordFuel);
        };
        r.add(QStringLiteral("fuel"), [](const WriteRequest& w) -> QString {
            if (!w.stored && !fuelRecorder(w)) return QStringLiteral("only technicians and fuel technicians record fuel uplifts");
            if (w.stored && !fuelRecorder(w) && !(w.writer && w.writer->isSecretary()))
                return QStringLiteral("only technicians, fuel technicians and the office change fuel uplifts");
            if (namesSomeoneElse(w, QStringLiteral("recordedBy"))) return QStringLiteral("\"recordedBy\" must name the signed-in user");
            return {};
        });
        r.add(QStringLiteral("fuelTank"), [](const WriteRequest& w) {
            return editsRoster(w) ? QString() : QStringLiteral("only those who manage the bases may change fuel tanks");
        });
        r.add(QStringLiteral("tankLog"), [](const WriteRequest& w) -> QString {
            if (!editsRoster(w) && !fuelRecorder(w)) return QStringLiteral("only fuel staff and base managers record tank readings");
            if (const FieldValue* gone = w.patch.field(u"_deleted"); gone && gone->v == Json(true) && !editsRoster(w))
                return QStringLiteral("only those who manage the bases may remove tank readings");
            if (namesSomeoneElse(w, QStringLiteral("recordedBy"))) return QStringLiteral("\"recordedBy\" must name the signed-in user");
            return {};
        });
        // Duty tab: a day's duty is closed only by the server's closing of the day
        // (/api/office/purge-day), which checks who may; a device may only clear the mark
        // when it reopens the day from scratch.
        r.add(Duty::recordType, [earlier = r.rule(Duty::recordType)](const WriteRequest& w) -> QString {
            if (earlier)
                if (const QString refused = earlier(w); !refused.isEmpty()) return refused;
            for (const QString& key : {QStringLiteral("closedAt"), QStringLiteral("closedBy")})
                if (const FieldValue* v = w.patch.field(key); v && !v->v.is_null())
                    return QStringLiteral("a duty is closed only through the closing of its day on the server");
            return {};
        });
        // Documents tab: a form made by hand is marked a draft, and only the office makes one.
        r.add(FormRecord::recordType, [](const WriteRequest& w) -> QString {
            const FieldValue* draft = w.patch.field(u"draft");
            if (draft && draft->v == Json(true) && !(w.writer && w.writer->isSecretary()))
                return QStringLiteral("only the office may make a document by hand");
            return formRule(w);
        });
        // Roster and base screens: activities are set up by those who manage the bases.
        r.add(QStringLiteral("activity"), [](const WriteRequest& w) -> QString {
            return editsRoster(w) ? QString() : QStringLiteral("only those who manage the bases may change activities");
        });
        // Operation-centre reports, medical sheets, fallback runs and manuals: the fields the
        // server stamps never come from a device; who confirmed or signed is the signed-in user.
        r.add(FormRecord::recordType, [earlier = r.rule(FormRecord::recordType)](const WriteRequest& w) -> QString {
            if (earlier)
                if (const QString refused = earlier(w); !refused.isEmpty()) return refused;
            for (const QString& key : {OcReport::sentAtKey, OcReport::sentForKey, OcReport::sentToKey, OcReport::errorKey})
                if (w.patch.field(key)) return "only the server sends the operation-centre report and writes " + quoted(key);
            if (namesSomeoneElse(w, OcReport::confirmedByKey))
                return QStringLiteral("\"oc.confirmedBy\" must name the signed-in user");
            return {};
        });
        r.add(MedicalRules::sheetRecordType, [earlier = r.rule(MedicalRules::sheetRecordType)](const WriteRequest& w) -> QString {
            if (earlier)
                if (const QString refused = earlier(w); !refused.isEmpty()) return refused;
            if (namesSomeoneElse(w, QStringLiteral("signedBy"))) return QStringLiteral("\"signedBy\" must name the signed-in user");
            if (const FieldValue* at = w.patch.field(u"signedAt"); at && !at->v.is_null() && !w.patch.field(u"signedBy"))
                return QStringLiteral("a medical sheet is signed by naming its signer");
            return {};
        });
        r.add(FallbackRecords::recordType, [earlier = r.rule(FallbackRecords::recordType)](const WriteRequest& w) -> QString {
            if (earlier)
                if (const QString refused = earlier(w); !refused.isEmpty()) return refused;
            if (w.stored && w.merged.id.startsWith(FallbackRecords::runPrefix) && FallbackRun(*w.stored).finishedAt())
                return QStringLiteral("a finished fallback run is no longer changed");
            return {};
        });
        r.add(ManualFile::recordType,
              [](const WriteRequest&) { return QStringLiteral("manuals are changed only through the server's manual requests"); });
        // Paychecks and notices to crew: the service types are the pay reviewers'; a notice is
        // its editors', and every other reader writes only their own read stamp on it.
        r.add(ServiceType::recordType, [](const WriteRequest& w) -> QString {
            return PaycheckRules::isReviewer(w.writer) ? QString() : QStringLiteral("only pay reviewers may change service types");
        });
        r.add(QStringLiteral("notice"), [](const WriteRequest& w) -> QString {
            if (w.writer && NtcRules::isEditor(*w.writer)) return {};
            if (!w.stored || w.stored->isDeleted()) return QStringLiteral("only notice editors may publish notices");
            for (const auto& entry : w.patch.fields())
                if (entry.key != Notice::readKey(w.writerId)) return QStringLiteral("you may only confirm that you read a notice");
            return {};
        });
        // Base and activity editors: a document folder is one folder on the server (it never
        // climbs or branches); addresses the app opens or the server fetches are web addresses;
        // the base settings that steer the crews' work are kept by those who manage bases and a
        // base is removed by administrators. Its name, phone, code, notes and order stay open as before.
        // Those who manage bases also keep the company's LID presets of the settings record.
        {
            const auto badFolder = [](const WriteRequest& w) -> QString {
                const FieldValue* f = w.patch.field(u"folder");
                if (!f || !f->v.is_string()) return {};
                const QString folder = toQString(f->v.as_string());
                if (folder.contains(u'/') || folder.contains(u'\\') || folder.contains(QStringLiteral("..")))
                    return QStringLiteral("a folder name may not hold \"/\", \"\\\" or \"..\"");
                return {};
            };
            const auto webAddress = [](const Json& v) {
                if (!v.is_string()) return false;
                const QString t = toQString(v.as_string());
                return t.startsWith(QStringLiteral("https://")) || t.startsWith(QStringLiteral("http://"));
            };
            r.add(QStringLiteral("activity"), [earlier = r.rule(QStringLiteral("activity")), badFolder](const WriteRequest& w) -> QString {
                if (const QString refused = earlier ? earlier(w) : QString(); !refused.isEmpty()) return refused;
                return badFolder(w);
            });
            r.add(Base::recordType, [badFolder, webAddress](const WriteRequest& w) -> QString {
                if (const QString refused = badFolder(w); !refused.isEmpty()) return refused;
                if (const FieldValue* url = w.patch.field(u"buildingUrl"); url && !url->v.is_null() && !webAddress(url->v))
                    return QStringLiteral("the building address must be a web address");
                if (const FieldValue* urls = w.patch.field(u"sigwxUrls"); urls && urls->v.is_array())
                    for (const Json& u : urls->v.as_array())
                        if (!webAddress(u)) return QStringLiteral("weather chart addresses must be web addresses");
                if (const FieldValue* gone = w.patch.field(u"_deleted"); gone && gone->v == Json(true) && !(w.writer && w.writer->isAdmin()))
                    return QStringLiteral("only administrators may remove a base");
                static const QSet<QString> guarded{"folder", "callsign", "buildingUrl", "lat", "lon", "ocEmail", "defaultOc", "lidStart", "active",
                                                   "logo", "cityPhoto", "cityPhotoSource", "cityPhotoLookup", "icaos", "sigwxUrls"};
                for (const auto& entry : w.patch.fields())
                    if (guarded.contains(entry.key) && !editsRoster(w)) return "only those who manage the bases may change " + quoted(entry.key);
                return {};
            });
            r.add(QStringLiteral("settings"), [earlier = r.rule(QStringLiteral("settings"))](const WriteRequest& w) -> QString {
                bool onlyLids = !w.patch.fields().empty();
                for (const auto& entry : w.patch.fields())
                    if (entry.key != u"lidPresets" && !entry.key.startsWith(u'_')) onlyLids = false;
                if (onlyLids && editsRoster(w)) return {};
                return earlier ? earlier(w) : QString();
            });
        }
        // Helicopter editor: the flight-plan preset ("fpl." fields) is also kept by people managers.
        r.add(QStringLiteral("helicopter"), [earlier = r.rule(QStringLiteral("helicopter"))](const WriteRequest& w) -> QString {
            bool onlyPreset = !w.patch.fields().empty();
            for (const auto& entry : w.patch.fields())
                if (!entry.key.startsWith(u"fpl.")) onlyPreset = false;
            if (onlyPreset && w.stored && !w.stored->isDeleted() && managesPeople(w)) return {};
            return earlier ? earlier(w) : QString();
        });
        // Safety management: reports, hazards, follow-up actions and document entries are the
        // safety managers'; who reported, wrote or completed one is the one who sent it.
        {
            const auto ownName = [](const WriteRequest& w, const char* key, bool fixed) -> QString {
                const QString k = QString::fromLatin1(key);
                const FieldValue* f = w.patch.field(k);
                if (!f) return {};
                if (fixed && w.stored && !w.stored->isDeleted() && w.stored->has(k))
                    return w.stored->str(k) == w.merged.str(k) ? QString() : quoted(k) + QStringLiteral(" cannot change");
                if (!f->v.is_null() && w.merged.str(k) != w.writerId) return quoted(k) + QStringLiteral(" must name the signed-in user");
                return {};
            };
            const auto safetyRow = [ownName](const char* what, const char* named, bool fixed) {
                return [ownName, what, named, fixed](const WriteRequest& w) -> QString {
                    if (!w.writer || !SmsRules::canManage(*w.writer))
                        return QStringLiteral("only the safety office may change ") + QString::fromLatin1(what);
                    return named ? ownName(w, named, fixed) : QString();
                };
            };
            r.add(Occurrence::recordType, safetyRow("safety reports", "reportedBy", true));
            r.add(Hazard::recordType, safetyRow("the hazard register", nullptr, false));
            r.add(SmsAction::recordType, safetyRow("follow-up actions", "doneBy", false));
            r.add(SmsEntry::recordType, safetyRow("the safety pages", "authorId", true));
        }
        // Skills and courses: holdings, access details, course tasks and licence packages of a person.
        r.add(Person::recordType, [earlier = r.rule(Person::recordType)](const WriteRequest& w) -> QString {
            if (const QString refused = earlier ? earlier(w) : QString(); !refused.isEmpty()) return refused;
            for (const auto& entry : w.patch.fields())
                if (const QString refused = SkillRights::refusal(w.writer, w.merged.id, entry.key); !refused.isEmpty()) return refused;
            return {};
        });
        // Line planning: the trip types, day plans, timetable, fares and website settings of the
        // settings record are the line planners'; so is the line's feed of a day's roster that
        // painting a day plan writes, and nothing else of that roster.
        r.add(QStringLiteral("settings"), [earlier = r.rule(QStringLiteral("settings"))](const WriteRequest& w) -> QString {
            static const QSet<QString> lineKeys{"lineTypes", "linePlans", "lineTimetable", "linePrices", "website"};
            bool anyLine = false;
            bool onlyLine = !w.patch.fields().empty();
            for (const auto& entry : w.patch.fields()) {
                if (lineKeys.contains(entry.key)) anyLine = true;
                else if (!entry.key.startsWith(u'_')) onlyLine = false;
            }
            if (!anyLine) return earlier ? earlier(w) : QString();
            const bool plans = w.writer && BookingRules::canPlan(*w.writer);
            if (!plans)
                for (const auto& entry : w.patch.fields())
                    if (lineKeys.contains(entry.key)) return "only those who plan the line may change " + quoted(entry.key);
            return onlyLine || !earlier ? QString() : earlier(w);
        });
        r.add(QStringLiteral("roster"), [earlier = r.rule(QStringLiteral("roster"))](const WriteRequest& w) -> QString {
            static const QSet<QString> feedKeys{"baseId", "activityId", "date", "shift", "routeId", "lineTrips", "lineFeed"};
            bool feeds = !w.patch.fields().empty();
            for (const auto& entry : w.patch.fields())
                if (!feedKeys.contains(entry.key) && !entry.key.startsWith(u'_')) feeds = false;
            if (const FieldValue* gone = w.patch.field(u"_deleted"); gone && gone->v == Json(true)) feeds = false;
            // A day's keys never move: a feed writes them only as they are.
            for (const char* key : {"baseId", "activityId", "date", "shift"})
                if (w.stored && w.patch.field(QLatin1String(key)) && w.stored->str(key) != w.merged.str(key)) feeds = false;
            if (feeds && w.writer && BookingRules::canPlan(*w.writer) && w.patch.field(u"lineTrips")) {
                const QString activity = w.merged.str("activityId").value_or(QString());
                for (const Activity& a : LineHelicopterLookups::lineActivities(w.lookup))
                    if (a.id() == activity) return {};
            }
            return earlier ? earlier(w) : QString();
        });
        // Travel and stays: trips are written by those who manage travel, a person proposes
        // their own and changes or withdraws them until the company answers; the travel desk
        // marks and clears travelling days; places to stay, the allowance per role and who is on
        // the desk are kept by those who manage travel and people.
        r.add(Trip::recordType, [](const WriteRequest& w) -> QString {
            if (w.writer && PersonTravel::canManageTravel(*w.writer)) return {};
            bool onlyPainted = !w.patch.fields().empty();
            for (const auto& entry : w.patch.fields())
                if (entry.key != u"painted") onlyPainted = false;
            if (onlyPainted && editsRoster(w)) return {};
            const QString owner = w.stored ? Trip(*w.stored).userId() : Trip(w.merged).userId();
            if (owner != w.writerId || Trip(w.merged).userId() != w.writerId)
                return QStringLiteral("you may propose trips only for yourself");
            if (w.stored && !w.stored->isDeleted()) {
                const TripState was = Trip(*w.stored).state();
                if (was != TripState::proposed && was != TripState::denied)
                    return QStringLiteral("the company has answered this trip: only those who manage travel may change it");
            }
            static const QSet<QString> company{"allowance", "costs", "bookings", "reviewNote", "reviewedBy", "reviewedAt", "createdBy", "painted"};
            for (const auto& entry : w.patch.fields()) {
                if (company.contains(entry.key)) return "only those who manage travel may change " + quoted(entry.key);
                if (entry.key == u"status" && entry.value.v != Json("proposed")) return QStringLiteral("only those who manage travel may answer a proposal");
            }
            if (!w.stored && w.merged.str("status") != QStringLiteral("proposed"))
                return QStringLiteral("a trip of your own is sent as a proposal");
            return {};
        });
        r.add(QStringLiteral("dayStatus"), [earlier = r.rule(QStringLiteral("dayStatus"))](const WriteRequest& w) -> QString {
            const QString refused = earlier ? earlier(w) : QString();
            if (refused.isEmpty() || !w.writer || !PersonTravel::isTravelDesk(*w.writer)) return refused;
            for (const auto& entry : w.patch.fields()) {
                if (entry.key == u"date" || entry.key.startsWith(u"s.")) continue;
                const bool travelling = entry.value.v.is_null() || entry.value.v == Json("travelling");
                const std::optional<QString> was = w.stored ? w.stored->str(entry.key) : std::nullopt;
                if (!entry.key.startsWith(u"p.") || !travelling || (was && *was != u"travelling")) return refused;
            }
            return {};
        });
        r.add(Hotel::recordType, [](const WriteRequest& w) -> QString {
            return w.writer && PersonTravel::canManageTravel(*w.writer) ? QString()
                                                                        : QStringLiteral("only those who manage travel may change places to stay");
        });
        r.add(QStringLiteral("settings"), [earlier = r.rule(QStringLiteral("settings"))](const WriteRequest& w) -> QString {
            bool onlyAllowances = !w.patch.fields().empty();
            for (const auto& entry : w.patch.fields())
                if (entry.key != u"travelAllowances") onlyAllowances = false;
            if (onlyAllowances && w.writer && PersonTravel::canManageTravel(*w.writer)) return {};
            return earlier ? earlier(w) : QString();
        });
        r.add(Person::recordType, [earlier = r.rule(Person::recordType)](const WriteRequest& w) -> QString {
            if (w.patch.field(u"travelDesk") && !managesPeople(w)) return QStringLiteral("only people managers may change the travel desk");
            return earlier ? earlier(w) : QString();
        });
        // Flight procedures: written by their editors, the people managers.
        r.add(QStringLiteral("procedure"), [](const WriteRequest& w) -> QString {
            return managesPeople(w) ? QString() : QStringLiteral("only people managers may change flight procedures");
        });
        // Landing sites: created, changed and deleted by those who manage people; the Category A
        // choices and the hospital mark keep their own rules.
        r.add(LandingSite::recordType, [earlier = r.rule(LandingSite::recordType)](const WriteRequest& w) -> QString {
            if (const QString refused = earlier ? earlier(w) : QString(); !refused.isEmpty()) return refused;
            for (const auto& entry : w.patch.fields())
                if (entry.key != u"catA" && entry.key != u"hospital" && !managesPeople(w)) return QStringLiteral("only people managers may change landing sites");
            return {};
        });
        // Places: marking a landing site as a hospital is for those who task flights; the site's
        // other fields keep their own rules.
        r.add(LandingSite::recordType, [earlier = r.rule(LandingSite::recordType)](const WriteRequest& w) -> QString {
            if (w.patch.field(u"hospital") && !(w.writer && TaskingRules::canTask(*w.writer)))
                return QStringLiteral("only those who task flights may mark hospitals");
            return earlier ? earlier(w) : QString();
        });
        // Duty tasks (mission page and For you): each person ticks only their own tasks; the
        // duty's other fields keep their own rules.
        r.add(QStringLiteral("duty"), [earlier = r.rule(QStringLiteral("duty"))](const WriteRequest& w) -> QString {
            static const QString tickPrefix = QStringLiteral("taskDone.");
            for (const auto& entry : w.patch.fields())
                if (entry.key.startsWith(tickPrefix) && !entry.key.startsWith(tickPrefix + w.writerId + u'.'))
                    return QStringLiteral("you may not tick duty tasks for another person");
            return earlier ? earlier(w) : QString();
        });
        // Form screens: the documents' PDF records and the duties' weather are written by the
        // server alone (regeneration, weather fetch); a device asks for them by request.
        r.add(QStringLiteral("document"), [](const WriteRequest&) { return QStringLiteral("only the server writes document records"); });
        r.add(QStringLiteral("meteo"), [](const WriteRequest&) { return QStringLiteral("only the server writes weather records"); });
        // People chart: only people managers move a person to another branch, themselves too;
        // the branches ("peopleChart" of the settings record) keep the office's rule.
        r.add(Person::recordType, [earlier = r.rule(Person::recordType)](const WriteRequest& w) -> QString {
            if (w.patch.field(u"chartNode") && !managesPeople(w)) return QStringLiteral("only people managers may move people in the chart");
            return earlier ? earlier(w) : QString();
        });
        // Mission tab, passengers card: where the medical crew of a duty gets on and off is
        // written by that duty's crew and the office, for the medical seats only.
        r.add(QStringLiteral("duty"), [earlier = r.rule(QStringLiteral("duty"))](const WriteRequest& w) -> QString {
            static const QString prefix = QStringLiteral("paxcrew.");
            for (const auto& entry : w.patch.fields()) {
                if (!entry.key.startsWith(prefix)) continue;
                const std::optional<CrewRole> role = tryParseCrewRole(QStringView(entry.key.text()).mid(prefix.size()));
                if (!role || (*role != CrewRole::doctor && *role != CrewRole::nurse && *role != CrewRole::alpineRescuer))
                    return quoted(entry.key) + " names no medical seat";
                const bool office = w.writer && (w.writer->canManagePeople() || w.writer->isSecretary() || w.writer->canManageBases());
                const bool crew = w.stored && Duty(*w.stored).roleOf(w.writerId);
                if (!office && !crew) return QStringLiteral("only the crew of the duty and the office may change where its medical crew boards");
            }
            return earlier ? earlier(w) : QString();
        });
        return r;
    }();
    return rules;
}

void WriteRules::add(const QString& type, WriteRule rule) { rows_.insert(type, std::move(rule)); }

QString WriteRules::refusal(const WriteRequest& request) const
{
    const auto row = rows_.constFind(request.merged.type);
    return row == rows_.constEnd() ? QString() : (*row)(request);
}

} // namespace DevServer
