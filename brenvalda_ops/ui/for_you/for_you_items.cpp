/*
 * Gathers what waits for the signed-in person into one flat list of items, and counts it for the
 * badges. forYouItems settles the person and one time for the whole run, then calls a helper per
 * section, each of which appends to the same list; the order of the calls and appends is the order
 * of the list. The helpers stop early for people a later part does not concern, so the place of an
 * item within a helper decides who gets it. Actions run long after the list was built and
 * therefore hold ids and pointers and look records up again.
 */
#include "ui/for_you/for_you_items.h"

#include "personnel/codice_fiscale.h"
#include "services/card_cache.h"

#include "comms/coc_person.h"
#include "comms/comms_lookups.h"
#include "duty/duty_start.h"
#include "line/booking.h"
#include "line/line_swap.h"
#include "model/lookups.h"
#include "model/notification.h"
#include "model/settings.h"
#include "model/shift.h"
#include "operations/duty_actions.h"
#include "personnel/paycheck.h"
#include "planning/ntc.h"
#include "roster/roster_planner.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "skills/skills.h"
#include "ui/for_you/hidden_items.h"
#include "ui/ntc/notice_page.h"
#include "ui/shared/forms/form_signing.h"
#include "ui/shared/forms/oc_report_card.h"
#include "ui/profile/change_password.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QCoroTask>
#include <QPointer>

namespace {

QDateTime forYouNow(const Repo& repo, const ForYouInputs& inputs)
{
    // A time given by the caller wins; otherwise it is the repo's wall clock, in UTC.
    return inputs.now ? *inputs.now : QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC);
}

QString forYouDutyLabel(const Duty& duty)
{
    if (duty.isExtra()) {
        // An extra duty shows its own name, and the general words only when the field is absent. A
        // field that is there but holds no text gives an empty label.
        const QString name = duty.record().str("extraName").value_or(QString());
        return duty.record().has("extraName") ? name : QStringLiteral("Extra duty");
    }
    return label(duty.shift());
}

void forYouAssignedDuties(Repo& repo, const Person& person, const ForYouInputs& inputs, const QDateTime& now,
                          QList<ForYouItem>& out)
{
    // The day comes from the user's preferences when there are any, otherwise from the global
    // settings.
    const QDate day = inputs.prefs ? inputs.prefs->dateFor(repo, now) : QDate::fromString(GlobalSettings::dutyDate(repo, now), Qt::ISODate);
    // This clock is frozen at now and serves the listing; the button gets one of its own further
    // down.
    const DutyActions actions(repo, [now] { return now; });
    for (const Roster& roster : actions.assignedRosters(isoDate(day), person.id())) {
        // The duty's id follows from the roster, so a live duty under it means this roster was
        // already started. A deleted one does not count, and the roster is offered again.
        const SyncRecord* existing = repo.get(DutyStart::dutyIdOf(roster));
        if (existing && existing->type == u"duty" && !existing->isDeleted()) continue;
        const std::optional<QDateTime> start = DutyStart::startTime(repo, roster);
        // At the start minute itself the duty is no longer upcoming. A roster without a start time
        // counts as assigned and urgent too, but gets no subtitle.
        const bool upcoming = start && now < *start;
        const std::optional<Activity> activity = Lookups::activity(repo, roster.activityId());
        const QString name = activity ? activity->displayName() : QString();
        ForYouItem item{.section = QStringLiteral("Mission"), .icon = QStringLiteral("play_circle_outline"),
                        .title = (upcoming ? QStringLiteral("Upcoming duty") : QStringLiteral("Assigned duty")) + ": " + name +
                                 " · " + roster.shiftLabel(),
                        .tab = QStringLiteral("today")};
        if (upcoming) item.subtitle = "Starts by itself at " + hhmm(*start);
        else if (start) item.subtitle = "Due since " + hhmm(*start);
        item.urgent = !upcoming;
        item.actionLabel = upcoming ? QStringLiteral("Start upcoming duty now") : QStringLiteral("Start assigned duty");
        const QString rosterId = roster.id();
        const QString personId = person.id();
        UiPrefs* prefs = inputs.prefs;
        Repo* store = &repo;
        // Stamped when pressed, not when the list was built: the list may have waited a while.
        const DutyActions::Clock clock = [store] { return QDateTime::fromMSecsSinceEpoch(store->wallMillis(), Qt::UTC); };
        // Holds the ids and reads the roster and the person afresh, so the press works on the
        // records as they are then; if either is gone, nothing happens. The repo and the
        // preferences are bare pointers and must outlive the item.
        item.action = [store, prefs, rosterId, personId, clock](QWidget* page) {
            const SyncRecord* r = store->get(rosterId);
            const std::optional<Person> me = Lookups::person(*store, personId);
            if (!r || !me) return;
            const Roster roster(*r);
            DutyActions(*store, clock).startAssigned(roster, *me);
            // Points the preferences at the duty just started: its activity, no chosen date, and
            // then either the id of an extra roster or the regular shift.
            if (prefs) {
                prefs->setActivity(roster.activityId());
                prefs->setMissionDate(std::nullopt);
                if (roster.isExtra()) prefs->setMissionExtra(roster.id());
                else prefs->setMissionShift(roster.shift());
            }
            const std::optional<Activity> a = Lookups::activity(*store, roster.activityId());
            showMessage(page, (a ? a->displayName() : QStringLiteral("Duty")) + " · " + roster.shiftLabel() +
                                  " started with the crew of the roster");
        };
        out.append(item);
    }
}

QCoro::Task<> forYouSign(QPointer<QWidget> page, Repo* repo, FormContext context, QList<FieldDef> fields)
{
    // The parameters are taken by value because they must survive in the coroutine after the
    // caller's closure returns. The QPointer turns null if the page is destroyed, and then there
    // is nothing to sign on.
    if (!page) co_return;
    co_await signSlots(page, *repo, std::move(context), std::move(fields));
}

void forYouDocumentTasks(Repo& repo, const Person& person, const QDateTime& now, QList<ForYouItem>& out)
{
    // Three days back by the local calendar: on 10 May the cut-off is 7 May, and duties of that
    // day still count. ISO dates sort as text in date order, so plain string comparison is enough.
    const QString cutOff = isoDate(toLocal(now).date().addDays(-3));
    // Only the duties from the cut-off on, through the store's index by date: the years of
    // duties before it are never read.
    static const QString afterAnyDate = QString::fromUcs4(U"\U0010FFFF");
    // The upper bound is the highest code point there is, which sorts after any date text.
    QList<Duty> duties;
    // Keeps duties that are still open and include this person. A duty without a date reads as
    // empty text, sorts before the cut-off and is dropped.
    for (const Duty& d : Lookups::dutiesBetween(repo, cutOff, afterAnyDate, false))
        if (!d.isDeleted() && !d.isClosed() && !d.isFinished() && d.includes(person.id()) &&
            d.record().str("date").value_or(QString()) >= cutOff)
            duties.append(d);
    // Newest duty first; duties of the same date keep the order in which they were found.
    std::stable_sort(duties.begin(), duties.end(), [](const Duty& a, const Duty& b) { return a.date() > b.date(); });
    for (const Duty& duty : duties) {
        const std::optional<Activity> activity = Lookups::activity(repo, duty.activityId());
        const QString subtitle = QStringList{activity ? activity->displayName() : QString(), formDate(duty.date()),
                                             forYouDutyLabel(duty)}
                                     .join(QStringLiteral(" · "));
        // One item for each document task of the duty. A report takes precedence over signatures
        // in the icon, the button and the action.
        for (const DocTask& task : dutyTasks(repo, duty, person, repo.creatorActsAsAllRoles())) {
            const bool signs = !task.pending.isEmpty();
            const bool report = task.reportFormId.has_value();
            ForYouItem item{.section = QStringLiteral("Mission"),
                            .icon = report ? QStringLiteral("outgoing_mail") : signs ? QStringLiteral("draw") : QStringLiteral("edit_note"),
                            .title = task.title,
                            .subtitle = subtitle,
                            .tab = QStringLiteral("today")};
            item.actionLabel = report ? QStringLiteral("Review") : signs ? QStringLiteral("Sign") : QStringLiteral("Open");
            Repo* store = &repo;
            // A task that is neither a report nor waiting for a signature gets no action here,
            // although its button says "Open"; it carries the tab "today".
            if (report) {
                const QString formId = *task.reportFormId;
                item.action = [store, formId](QWidget* page) { reviewOcReport(page, *store, formId); };
            } else if (signs) {
                // The returned task is not awaited: a QCoro coroutine starts at once and runs on
                // by itself. The document task is captured as a copy, so its context and pending
                // fields are still there at the press.
                item.action = [store, task](QWidget* page) { forYouSign(page, store, task.context, task.pending); };
            }
            item.urgent = signs || report;
            if (task.missing >= 1) item.badge = QString::number(task.missing) + " missing";
            // The item keeps the whole document task, so code that gets the list can reach its
            // details.
            item.task = task;
            out.append(item);
        }
    }
}

void forYouMessages(Repo& repo, const Person& person, const QDateTime& now, QList<ForYouItem>& out)
{
    // Unread missions share one urgent item that carries their number, apart from the ordinary
    // unread messages below.
    const auto missions = CommsLookups::unreadMissions(repo, person).size();
    if (missions >= 1)
        out.append({.section = QStringLiteral("Messages"), .icon = QStringLiteral("emergency"),
                    .title = counted(missions, QStringLiteral("mission not read yet"), QStringLiteral("missions not read yet")),
                    .tab = QStringLiteral("comms"), .urgent = true});
    const int unread = CommsLookups::unreadCount(repo, person, now);
    if (unread > 0)
        out.append({.section = QStringLiteral("Messages"), .icon = QStringLiteral("forum"),
                    .title = counted(unread, QStringLiteral("unread message")),
                    .tab = QStringLiteral("comms")});
    // Polls and notices get an item apiece, unlike the messages, which are summed up in one.
    for (const Poll& poll : PollLookups::unvotedPolls(repo, person, now))
        out.append({.section = QStringLiteral("Messages"), .icon = QStringLiteral("how_to_vote"),
                    .title = "Vote: " + poll.question(), .tab = QStringLiteral("voting")});
    for (const Notice& notice : NtcLookups::unreadNotices(repo, person, todayIso(now))) {
        const QString title = notice.title().trimmed();
        Repo* store = &repo;
        const QString noticeId = notice.id();
        out.append({.section = QStringLiteral("Messages"), .icon = QStringLiteral("campaign"),
                    .title = "Read the notice: " + (title.isEmpty() ? QStringLiteral("Untitled notice") : title),
                    .tab = QStringLiteral("ntc"), .actionLabel = QStringLiteral("Read"),
                    .action = [store, noticeId](QWidget* page) {
                        if (pushPage(page, new NoticePage(*store, noticeId))) return;
                        // Outside a page stack the notice gets a window of its own.
                        auto* own = new NoticePage(*store, noticeId);
                        // This window has no parent to delete it, so it deletes itself when
                        // closed.
                        own->setAttribute(Qt::WA_DeleteOnClose);
                        // Takes the size of the window it was opened from, or 700 by 900 without a
                        // page.
                        own->resize(page ? page->window()->size() : QSize(700, 900));
                        own->show();
                    },
                    .urgent = true, .tapRunsAction = true});
    }
}

void forYouCompany(Repo& repo, const Person& person, const QDateTime& now, QList<ForYouItem>& out)
{
    // Last month's own statement while it waits to be sent or corrected.
    const QString lastMonth = Paycheck::monthOf(isoDate(toLocal(now).date().addMonths(-1)));
    // addMonths shortens to the last day of a shorter month, so 31 March gives the end of February
    // and not March again. A statement that does not exist yields no item, nor does one in a
    // status other than draft or denied; denied is the urgent case.
    if (const std::optional<Paycheck> own = PaycheckLookups::paycheck(repo, person.id(), lastMonth);
        own && !own->record().isDeleted() && (own->status() == PaycheckStatus::draft || own->status() == PaycheckStatus::denied)) {
        const bool denied = own->status() == PaycheckStatus::denied;
        out.append({.section = QStringLiteral("Company"), .icon = QStringLiteral("receipt_long"),
                    .title = denied ? "Paycheck " + Paycheck::monthLabel(lastMonth) + " was sent back: correct and send it"
                                    : "Send your paycheck for " + Paycheck::monthLabel(lastMonth),
                    .tab = QStringLiteral("paychecks"), .urgent = denied});
    }
    if (PaycheckRules::isReviewer(person)) {
        // Sent statements are counted over all persons and months, as the filter names only the
        // status.
        const int toReview = static_cast<int>(PaycheckLookups::paychecks(repo, {.status = PaycheckStatus::sent}).size());
        if (toReview > 0)
            out.append({.section = QStringLiteral("Company"), .icon = QStringLiteral("fact_check"),
                        .title = counted(toReview, QStringLiteral("paycheck to review"), QStringLiteral("paychecks to review")),
                        .tab = QStringLiteral("paychecks")});
    }
    if (RosterDraftRules::canReview(person) && RosterDraft::current(repo))
        out.append({.section = QStringLiteral("Company"), .icon = QStringLiteral("calendar_month"),
                    .title = QStringLiteral("The automatic roster waits for your review"), .tab = QStringLiteral("roster")});
    // From here on the items are for planners. Anything meant for other people has to be added
    // above this line.
    if (!BookingRules::canPlan(person)) return;
    for (const SwapIssue& issue : LineSwapLookups::swapIssues(repo, now)) {
        const std::optional<QDateTime> at = issue.flight.departAt();
        // Left invalid when the flight has no departure time; the title reads it only when there
        // is one.
        const QDateTime local = at ? toLocal(*at) : QDateTime();
        out.append({.section = QStringLiteral("Company"), .icon = QStringLiteral("event_seat"),
                    .title = "Booking: " + issue.flight.routeLabel() + ", " +
                             (at ? formDate(isoDate(local)) + " " + hhmm(local) : QString()),
                    .subtitle = issue.text(), .tab = QStringLiteral("line"), .urgent = issue.overbooked > 0});
    }
}

void forYouYou(Repo& repo, const Person& person, const QDateTime& now, const ForYouInputs& inputs, QList<ForYouItem>& out)
{
    const QString today = todayIso(now);
    const SkillTree courses = SkillTree::coursesOf(Lookups::settingsRecord(repo));
    for (const CourseTask& task : CourseTasksOfPerson::courseTasks(person)) {
        // Finished tasks are skipped, and so are tasks whose course is not in the settings' course
        // tree, as there would be no name to show.
        if (task.done) continue;
        const std::optional<SkillNode> course = courses.node(task.courseId);
        if (!course) continue;
        ForYouItem item{.section = QStringLiteral("You"), .icon = QStringLiteral("school"),
                        .title = "Course to do: " + course->name,
                        .subtitle = task.due ? "Due by " + formDate(*task.due) : QStringLiteral("No due date"),
                        .tab = QStringLiteral("courses")};
        // The due date is what puts an item on the expiry timeline; without one it appears in the
        // list alone.
        item.due = task.due;
        // Compared as ISO text and strictly: a course due today is not yet urgent, one due
        // yesterday is.
        item.urgent = task.due && *task.due < today;
        out.append(item);
    }
    // The tree is narrowed to this person first, so skills outside it raise no item even if the
    // person holds them.
    const SkillTree tree = SkillLookups::skillTree(repo).forPerson(person, repo);
    for (const SkillNode& node : tree.courses()) {
        const std::optional<SkillHolding> held = tree.holding(person, node.id);
        if (!held) continue;
        const SkillStatus status = held->status(today);
        // Of the statuses a held skill can have, two are reported: expiring, and critical, which
        // is also urgent.
        if (status != SkillStatus::expiring && status != SkillStatus::critical) continue;
        ForYouItem item{.section = QStringLiteral("You"), .icon = QStringLiteral("school"),
                        .title = node.name + (status == SkillStatus::critical ? QStringLiteral(": critical") : QStringLiteral(": expiring")),
                        .tab = QStringLiteral("skills")};
        // A skill may be reported without an expiry date; it then has no subtitle and no place on
        // the timeline.
        if (held->expires) {
            item.subtitle = "Valid until " + formDate(*held->expires);
            item.due = held->expires;
        }
        item.urgent = status == SkillStatus::critical;
        out.append(item);
    }
    // Stands before the check on seats, so a person without a seat is asked as well.
    if (person.mustChangePassword()) {
        ForYouItem item{.section = QStringLiteral("You"), .icon = QStringLiteral("password"),
                        .title = QStringLiteral("Choose your own password"), .tab = QStringLiteral("me"),
                        .actionLabel = QStringLiteral("Change"), .urgent = true};
        item.action = [](QWidget* page) { changePassword(page); };
        out.append(item);
    }
    // The signature, the weight and the items after them concern people with a seat. The repo's
    // setting for the creator is passed along, as it can affect which seats a person has.
    if (person.seats(repo.creatorActsAsAllRoles()).isEmpty()) return;
    if (!person.signatureId())
        out.append({.section = QStringLiteral("You"), .icon = QStringLiteral("draw"),
                    .title = QStringLiteral("Add your signature (printed on the documents)"), .tab = QStringLiteral("me")});
    if (!person.weight())
        out.append({.section = QStringLiteral("You"), .icon = QStringLiteral("monitor_weight"),
                    .title = QStringLiteral("Add your weight (for the loadsheets)"), .tab = QStringLiteral("me")});
    // People who pass this test are still asked for signature and weight above, but not for the
    // profile details and cards below.
    if (CocPerson::isCocOnly(person)) return;
    // The gaps are collected into one item instead of one each. A missing street, city or postcode
    // counts once as "home address", so a person without postcode and phone gets "Missing: home
    // address, phone" and the badge "2 missing".
    QStringList missing;
    if (CodiceFiscale::taxCodeOf(person).isEmpty()) missing.append(QStringLiteral("tax code"));
    if (person.personal("birthDate").isEmpty()) missing.append(QStringLiteral("date of birth"));
    if (person.personal("birthPlace").isEmpty()) missing.append(QStringLiteral("place of birth"));
    if (person.personal("address.street").isEmpty() || person.personal("address.city").isEmpty() ||
        person.personal("address.postcode").isEmpty())
        missing.append(QStringLiteral("home address"));
    if (person.phone().trimmed().isEmpty()) missing.append(QStringLiteral("phone"));
    if (!missing.isEmpty()) {
        ForYouItem item{.section = QStringLiteral("You"), .icon = QStringLiteral("badge"),
                        .title = QStringLiteral("Complete your profile for ENAC requests"),
                        .subtitle = "Missing: " + missing.join(QStringLiteral(", ")), .tab = QStringLiteral("me")};
        item.badge = QString::number(missing.size()) + " missing";
        out.append(item);
    }
    // The card items need the cache; a caller that passes none gets the list without them.
    if (!inputs.cards) return;
    // Comes before the two questions below, which are put to the same cache.
    inputs.cards->ensure(inputs.client);
    if (inputs.cards->haveHealthCard() == false)
        out.append({.section = QStringLiteral("You"), .icon = QStringLiteral("health_and_safety"),
                    .title = QStringLiteral("Add your health card (tessera sanitaria photo, in your profile)"), .tab = QStringLiteral("me")});
    if (inputs.cards->haveIdCard() == false)
        out.append({.section = QStringLiteral("You"), .icon = QStringLiteral("credit_card"),
                    .title = QStringLiteral("Add your ID card (front and rear photo, in your profile)"), .tab = QStringLiteral("me")});
}

} // namespace

QList<ForYouItem> forYouItems(Repo& repo, const ForYouInputs& inputs)
{
    // Stays empty when nobody is signed in.
    QList<ForYouItem> out;
    const std::optional<Person> person = repo.signedInPerson();
    if (!person) return out;
    // One time for all sections, so that items of the same list cannot disagree about what is due.
    const QDateTime now = forYouNow(repo, inputs);
    // Duties and documents need both: a person who sees crew work and who is not restricted to the
    // COC. The other sections are built for everyone signed in and do their own checks.
    if (person->seesCrewWork(repo.creatorActsAsAllRoles()) && !CocPerson::isCocOnly(*person)) {
        forYouAssignedDuties(repo, *person, inputs, now, out);
        forYouDocumentTasks(repo, *person, now, out);
    }
    forYouMessages(repo, *person, now, out);
    forYouCompany(repo, *person, now, out);
    forYouYou(repo, *person, now, inputs, out);
    return out;
}

int ForYouCounts::count(Repo& repo, const ForYouInputs& inputs)
{
    const std::optional<Person> person = repo.signedInPerson();
    if (!person) return 0;
    // Hidden items are left out of the number but not out of forYouItems, so code that shows the
    // list has to filter it itself.
    const QSet<QString> hidden = HiddenItems::of(person);
    int n = 0;
    // Builds the complete list with its lookups just to count it, so calling this often has a
    // price.
    for (const ForYouItem& item : forYouItems(repo, inputs))
        if (!HiddenItems::isHidden(hidden, item)) ++n;
    // Unread notifications are not among the items and are added here. With 6 items, 2 of them
    // hidden, and 3 unread notifications the count is 7.
    return n + NotificationLookups::unreadNotifications(repo, person->id());
}

int ForYouCounts::warningCount(const Repo& repo)
{
    const std::optional<Person> person = repo.signedInPerson();
    // Counts the person's warnings alone, without building the items or looking at the hidden
    // ones; 0 when nobody is signed in.
    return person ? int(NotificationLookups::warningsOf(repo, person->id()).size()) : 0;
}
