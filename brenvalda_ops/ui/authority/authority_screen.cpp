/*
 * Builds the page that lists the requests a person may see, and the two ways a new one begins: the
 * due card's Start button, or a pair of sheets that ask for template and subject. Each build reads
 * the store afresh into one list of rows, and the counts, the due card and the cards below all
 * work from that list, so they agree with each other. Both ways of starting end in the same
 * function, which writes a draft and opens its page. The status filter is the page's own state and
 * not in the store, so changing it has to schedule a rebuild.
 */
#include "ui/authority/authority_screen.h"

#include "duty/generic_mission.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "personnel/authority.h"
#include "personnel/authority_fill.h"
#include "services/repo.h"
#include "skills/skills.h"
#include "skills/training.h"
#include "ui/authority/authority_loop.h"
#include "ui/authority/authority_package.h"
#include "ui/authority/request_screen.h"
#include "ui/authority/template_editor.h"
#include "ui/authority/templates_screen.h"
#include "ui/widgets/built_page.h"
#include "ui/theme/hud.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// A request with the template it was made from. A row is made only when the template was found, so
// code given a row need not check for it. It stands outside the unnamed namespace because the
// header forward-declares it for dueCard.
struct AuthorityScreenRow {
    AuthorityDoc doc;
    AuthorityTemplate tpl;
};

namespace {

// One renewal to start. The same person can appear several times, once for each template that
// renews something of theirs.
struct AuthorityScreenDue {
    Person person;
    AuthorityTemplate tpl;
    SkillStatus status;
};

// Lower-case word for use inside a line, after the item's name and a colon. The switch has no
// default, so the compiler can warn when a status is added; the empty text after it serves a value
// outside the enum.
QString authorityScreenStatusWord(SkillStatus s)
{
    switch (s) {
    case SkillStatus::none: return QStringLiteral("none");
    case SkillStatus::valid: return QStringLiteral("valid");
    case SkillStatus::expiring: return QStringLiteral("expiring");
    case SkillStatus::critical: return QStringLiteral("critical");
    case SkillStatus::expired: return QStringLiteral("expired");
    }
    return {};
}

// Open means not sent yet. The badge count, the progress bar and the search for due renewals all
// rest on this one test.
bool authorityScreenOpen(AuthorityStatus s) { return s == AuthorityStatus::draft || s == AuthorityStatus::ready; }

// Keeps the order of the lookup. Managers get every request that still has its template, others
// those that canFill accepts for them.
QList<AuthorityScreenRow> authorityScreenRows(const Repo& repo, const Person& me, bool manage)
{
    QList<AuthorityScreenRow> rows;
    for (const AuthorityDoc& doc : AuthorityLookups::authorityDocs(repo)) {
        const auto tpl = AuthorityLookups::authorityTemplate(repo, doc.templateId());
        // Name, fields and attachments on the card come from the template, so a request without
        // one has nothing to show and is left out for managers too.
        if (!tpl) continue;
        if (manage || AuthorityRules::canFill(me, doc, repo)) rows.append({doc, *tpl});
    }
    return rows;
}

// Tries each template that renews an item against each person. It needs a manager's rows: with a
// list cut down to one person's requests, an open request of somebody else would be missing and
// that person would be listed by mistake.
QList<AuthorityScreenDue> authorityScreenDue(const Repo& repo, const QList<AuthorityScreenRow>& rows)
{
    // One day for the whole pass, so all holdings are judged against the same date.
    const QString today = AuthorityPackage::todayOf(repo);
    const SkillTree tree = SkillLookups::skillTree(repo);
    QList<AuthorityScreenDue> due;
    const QList<Person> people = Lookups::people(repo);
    for (const AuthorityTemplate& tpl : AuthorityLookups::authorityTemplates(repo)) {
        const QString returns = tpl.record().str("returns").value_or(QString());
        // Without "returns" there is no item to look up, and when the subject is not a person
        // there is no holding to compare.
        if (returns.isEmpty() || tpl.subject() != AuthoritySubject::person) continue;
        for (const Person& person : people) {
            const auto holding = tree.holding(person, returns);
            // Somebody who has no holding of the item is not due: the card is about renewing, not
            // about a first issue.
            if (!holding) continue;
            const SkillStatus status = holding->status(today);
            if (status != SkillStatus::expiring && status != SkillStatus::critical && status != SkillStatus::expired) continue;
            // Template and person must both match. If two templates renew the same item, an open
            // request of the first leaves the second still listed. Sent and received requests do
            // not count as open, so a person stays listed after sending until the holding itself
            // is renewed.
            const bool open = std::any_of(rows.begin(), rows.end(), [&](const AuthorityScreenRow& r) {
                return r.doc.templateId() == tpl.id() && r.doc.subjectId() == person.id() && authorityScreenOpen(r.doc.status());
            });
            if (!open) due.append({person, tpl, status});
        }
    }
    return due;
}

// Falls back to the id when the tree does not know the node, so the line still says which item is
// meant.
QString authorityScreenNodeName(const SkillTree& tree, const QString& id)
{
    const auto node = tree.node(id);
    return node ? node->name : id;
}

// Round icon on a faint ground of the same colour. The name must be HexArgb, since the plain form
// drops the alpha. For a size of 36 the radius is 18 and the icon 36 * 5 / 9 = 20; multiplying
// first matters, because 5 / 9 alone is 0 in integers.
QWidget* authorityScreenBadge(const QColor& colour, const QString& icon, int size)
{
    auto* badge = new QLabel;
    badge->setFixedSize(size, size);
    QColor fill = colour;
    fill.setAlphaF(0.15);
    badge->setStyleSheet(QStringLiteral("background:%1; border-radius:%2px;").arg(fill.name(QColor::HexArgb)).arg(size / 2));
    auto* l = new QHBoxLayout(badge);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new IconLabel(icon, size * 5 / 9, colour), 0, Qt::AlignCenter);
    return badge;
}

// One request in the list: status badge, title, progress while it is open and a line saying what
// holds it up. The evaluation is made anew for every card.
QWidget* authorityScreenCard(Repo& repo, QWidget* screen, const AuthorityScreenRow& row)
{
    const AuthorityEvaluation fill(repo, row.doc, row.tpl, AuthorityPackage::todayOf(repo));
    const AuthorityStatus status = row.doc.status();
    const bool open = authorityScreenOpen(status);
    int total = 0;
    // The total is what must be there: required fields, required attachments and every
    // prerequisite. What is missing is counted over the same three kinds. With 6 fields, 2
    // attachments and 2 prerequisites of which 3 are lacking, progress is (10 - 3) / 10 = 0.7.
    for (const AuthorityField& f : row.tpl.fields()) total += f.required ? 1 : 0;
    for (const AuthorityAttachmentDef& a : row.tpl.attachments()) total += a.required ? 1 : 0;
    total += int(row.tpl.requires_().size());
    const int missing = int(fill.missing().size() + fill.missingAttachments().size() + fill.unmet().size());
    // A template that requires nothing counts as done, which also avoids dividing by zero.
    const double progress = total == 0 ? 1.0 : double(total - missing) / total;

    auto* under = new QWidget;
    auto* ul = new QVBoxLayout(under);
    ul->setContentsMargins(0, 2, 0, 0);
    ul->setSpacing(3);
    if (open) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("authority-progress"));
        bar->setRange(0, 1000);
        // The cast cuts off decimals, so the half rounds to nearest: 2 of 3 gives 666.7 and the
        // bar is set to 667.
        bar->setValue(int(progress * 1000 + 0.5));
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        ul->addWidget(bar);
    }
    // Sent and received requests show just the status. An open one adds its first blocker and the
    // number of the others, so three blockers end in "(+2)"; with no blocker the whole line is
    // replaced.
    QString line = label(status);
    if (open) {
        const QStringList blockers = fill.blockers();
        if (blockers.isEmpty())
            line = QStringLiteral("Everything is there");
        else
            line += QStringLiteral(" · ") + blockers.first() +
                    (blockers.size() >= 2 ? QStringLiteral(" (+%1)").arg(blockers.size() - 1) : QString());
    }
    auto* status_line = new QLabel(line);
    status_line->setObjectName(QStringLiteral("authority-status-line"));
    status_line->setWordWrap(true);
    ul->addWidget(status_line);

    auto* entry = new ListEntry(row.tpl.name() + QStringLiteral(" · ") + fill.subjectLabel(),
                                {.subtitleView = under, .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
    entry->setObjectName(QStringLiteral("authority-request-") + row.doc.id());
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("authority-card"));
    auto* cl = new QHBoxLayout(card);
    cl->setContentsMargins(8, 6, 0, 6);
    cl->addWidget(authorityScreenBadge(statusColor(status), QStringLiteral("gavel"), 36), 0, Qt::AlignTop);
    cl->addWidget(entry, 1);
    // The row is a reference that may be gone by the time of a tap, so the handler keeps its own
    // copy of the id. The store is held by reference and has to outlive the screen.
    const QString id = row.doc.id();
    QObject::connect(entry, &TapArea::tapped, screen, [screen, &repo, id] { pushPage(screen, new RequestScreen(repo, id)); });
    return card;
}

// A sheet of rows; each row closes it with its value.
QCoro::Task<std::optional<QString>> authorityScreenSheet(QWidget* anchor, const QString& name,
                                                         QList<std::pair<QString, ListEntry*>> rows,
                                                         const QString& emptyText)
{
    auto* content = new QWidget;
    content->setObjectName(name);
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 8, 0, 8);
    if (rows.isEmpty()) l->addWidget(new QLabel(emptyText));
    // The sheet is made before the rows are connected, because each tap closes it with that row's
    // value.
    auto* sheet = new BottomSheet(anchor, content, {});
    for (auto& [value, entry] : rows) {
        l->addWidget(entry);
        const QString v = value;
        QObject::connect(entry, &TapArea::tapped, sheet, [sheet, v] { sheet->close(v); });
    }
    const std::optional<QVariant> picked = co_await sheet->open();
    // Closing without a choice and closing with an invalid value both come back as none, so
    // callers have a single case for cancelling.
    if (!picked || !picked->isValid()) co_return std::nullopt;
    co_return picked->toString();
}

} // namespace

QColor statusColor(AuthorityStatus status)
{
    switch (status) {
    case AuthorityStatus::draft: return Hud::s().outline;
    case AuthorityStatus::ready: return Hud::amber();
    case AuthorityStatus::sent: return Hud::cyan();
    case AuthorityStatus::received: return Hud::green();
    }
    return Hud::s().outline;
}

namespace AuthorityScreens {

// The two tests are independent, so one request can add two. A manager with a ready request of
// their own still to confirm, and a ready one about somebody else, gets 2 + 1 = 3.
int authorityAttention(const Repo& repo, const std::optional<Person>& person)
{
    if (!person) return 0;
    const bool manage = AuthorityRules::canManage(person);
    int n = 0;
    for (const AuthorityDoc& doc : AuthorityLookups::authorityDocs(repo)) {
        const AuthorityStatus s = doc.status();
        if (!authorityScreenOpen(s)) continue;
        // A request about a training mission has the mission's id as its subject, so it does not
        // match a person here.
        if (doc.subjectId() == person->id() && !doc.confirmed()) ++n;
        if (manage && s == AuthorityStatus::ready) ++n;
    }
    return n;
}

// Writes the draft first and opens the page second: the page reads the request from the store, and
// would otherwise find none and say it was deleted.
QString start(QWidget* context, Repo& repo, const QString& templateId, const QString& subjectId)
{
    const QString id = QStringLiteral("authorityDoc:") + newId();
    // The lists sort by "createdAt": a request made here carries it, or its place would be arbitrary.
    repo.patch(AuthorityDoc::recordType, id,
                {{"templateId", toJson(templateId)},
                 {"subjectId", toJson(subjectId)},
                 {"status", "draft"},
                 {"createdAt", toJson(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc())
                                          .toString(Qt::ISODateWithMs))}});
    pushPage(context, new RequestScreen(repo, id));
    return id;
}

// Asks twice and writes only at the end, so cancelling either sheet leaves no empty draft behind.
QCoro::Task<> newRequest(QWidget* context, Repo& repo)
{
    // The widget can be destroyed while a sheet is open. The guarded pointer turns null then, and
    // is tested after each wait before the widget is used.
    QPointer<QWidget> self(context);
    const QList<AuthorityTemplate> templates = AuthorityLookups::authorityTemplates(repo);
    if (templates.isEmpty()) {
        showMessage(context, QStringLiteral("Make a template first (Templates > Add from ENAC)."), {.error = true});
        co_return;
    }
    QList<std::pair<QString, ListEntry*>> rows;
    // Remembers what each template is about, so the second sheet knows whether to list missions or
    // people without reading the templates again.
    QHash<QString, AuthoritySubject> subjects;
    for (const AuthorityTemplate& t : templates) {
        auto* e = new ListEntry(t.name(), {.icon = QStringLiteral("description"), .subtitle = label(t.subject())});
        e->setObjectName(QStringLiteral("new-request-") + t.id());
        rows.append({t.id(), e});
        subjects.insert(t.id(), t.subject());
    }
    const std::optional<QString> templateId =
        co_await authorityScreenSheet(context, QStringLiteral("new-request-templates"), rows, QString());
    if (!templateId || !self) co_return;
    QList<std::pair<QString, ListEntry*>> subjectRows;
    QString emptyText;
    // For a training template the row's value is the mission's id, otherwise the person's. Both
    // end up in the same "subjectId", and the template tells which kind it is.
    if (subjects.value(*templateId) == AuthoritySubject::training) {
        emptyText = QStringLiteral("No Training missions yet.");
        for (const Duty& duty : GenericMissionLookups::genericMissions(repo, {.type = GenericMission::training})) {
            const TrainingFlight training(duty);
            QString title = formDate(duty.date());
            if (!training.kind().isEmpty()) title += QStringLiteral(" · ") + training.kind();
            QStringList names;
            for (const QString& id : training.withRole(QStringLiteral("trainee"))) {
                const auto p = Lookups::person(repo, id);
                names.append(p ? p->fullName() : QString());
            }
            auto* e = new ListEntry(title, {.icon = QStringLiteral("school"), .subtitle = names.join(QStringLiteral(", "))});
            e->setObjectName(QStringLiteral("new-request-duty-") + duty.id());
            subjectRows.append({duty.id(), e});
        }
    } else {
        for (const Person& p : Lookups::people(repo)) {
            // People for whom seats(true) gives nothing are not offered as a subject.
            if (p.seats(true).isEmpty()) continue;
            auto* avatar = new PersonAvatar(repo, &p.record(), 32);
            auto* e = new ListEntry(p.fullName(), {.trailing = nullptr});
            e->addTitleView(avatar);
            e->setObjectName(QStringLiteral("new-request-person-") + p.id());
            subjectRows.append({p.id(), e});
        }
    }
    const std::optional<QString> subjectId =
        co_await authorityScreenSheet(context, QStringLiteral("new-request-subjects"), subjectRows, emptyText);
    if (!subjectId || !self) co_return;
    start(context, repo, *templateId, *subjectId);
}

} // namespace AuthorityScreens

// The layout makes the page a child of the screen, so the build callback, which captures this
// screen, does not outlive it.
AuthorityScreen::AuthorityScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("authority-screen"));
    auto* page = new BuiltPage(repo, QStringLiteral("Authority"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// Runs for every rebuild and returns a fresh body. The page itself stays, so its actions and
// floating button must be set or cleared in each case, or those of an earlier build would remain.
QWidget* AuthorityScreen::build(BuiltPage* page)
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me) {
        page->setFab(QString(), QString(), QString(), {});
        page->setActions({});
        return new EmptyHint(QStringLiteral("gavel"), QStringLiteral("Sign in to see the requests to the authority."));
    }
    const bool manage = AuthorityRules::canManage(me);
    const QList<AuthorityScreenRow> rows = authorityScreenRows(repo_, *me, manage);
    QMap<AuthorityStatus, int> counts;
    // Counted before the filter is applied: the chips and the loop keep showing the full numbers
    // whichever status is chosen.
    for (const AuthorityScreenRow& r : rows) counts[r.doc.status()] += 1;
    setPageActions(page, manage);
    auto* body = new PageBody(900);
    body->addWidget(new AuthorityLoop(std::nullopt, counts, true));
    if (manage)
        if (QWidget* due = dueCard(rows)) body->addWidget(due);
    body->addWidget(filterChips(page, int(rows.size()), counts));
    // Counts the cards left after filtering, so the hint also appears when there are requests but
    // none with the chosen status.
    int shown = 0;
    for (const AuthorityScreenRow& r : rows) {
        if (filter_ && r.doc.status() != *filter_) continue;
        body->addWidget(authorityScreenCard(repo_, this, r));
        ++shown;
    }
    if (shown == 0) {
        // Somebody who is not a manager cannot start a request and is told so in neutral words. A
        // manager is sent to the templates first when there are none, since a request needs one.
        const QString text = !manage ? QStringLiteral("No requests to the authority about you.")
                             : AuthorityLookups::authorityTemplates(repo_).isEmpty()
                                 ? QStringLiteral("Start with a template: Templates > Add from ENAC.")
                                 : QStringLiteral("No requests here. New request starts one.");
        auto* hint = new EmptyHint(QStringLiteral("gavel"), text);
        hint->setObjectName(QStringLiteral("authority-empty"));
        body->addWidget(hint);
    }
    // Takes up the spare height, so that a short list stays at the top.
    body->columnLayout()->addStretch();
    return body;
}

// People managers get the templates and a new request; the others nothing.
void AuthorityScreen::setPageActions(BuiltPage* page, bool manage)
{
    if (!manage) {
        page->setActions({});
        page->setFab(QString(), QString(), QString(), {});
        return;
    }
    auto* templatesButton = new QPushButton(QStringLiteral("Templates"));
    templatesButton->setObjectName(QStringLiteral("authority-templates"));
    templatesButton->setFlat(true);
    connect(templatesButton, &QPushButton::clicked, this, [this] { pushPage(this, new TemplatesScreen(repo_)); });
    page->setActions({templatesButton});
    // The request flow is a coroutine that is started here and not awaited; it goes on by itself
    // as the sheets are answered.
    page->setFab(QStringLiteral("add"), QStringLiteral("New request"), QStringLiteral("authority-new"),
                 [this] { AuthorityScreens::newRequest(this, repo_); });
}

// The people with an item a template renews expiring and no open request; none when nobody.
QWidget* AuthorityScreen::dueCard(const QList<AuthorityScreenRow>& rows)
{
    const QList<AuthorityScreenDue> due = authorityScreenDue(repo_, rows);
    // No card at all when nobody is due, which is why the caller tests for null before adding it.
    if (due.isEmpty()) return nullptr;
    auto* card = new SectionCard(QStringLiteral("Due again soon"),
                                 {.subtitle = QStringLiteral("From Skills: items a template renews that are expiring and have no open request"),
                                  .icon = QStringLiteral("event_repeat")});
    const SkillTree tree = SkillLookups::skillTree(repo_);
    for (const AuthorityScreenDue& d : due) {
        auto* startButton = new QPushButton(QStringLiteral("Start"));
        startButton->setFlat(true);
        const QString item = authorityScreenNodeName(tree, d.tpl.record().str("returns").value_or(QString()));
        auto* e = new ListEntry(d.person.fullName(),
                                {.subtitle = item + QStringLiteral(": ") + authorityScreenStatusWord(d.status) + QStringLiteral(" · ") + d.tpl.name(),
                                 .trailing = startButton});
        // Person and template together, because one person can have several entries and each needs
        // a name of its own.
        e->setObjectName(QStringLiteral("authority-due-") + d.person.id() + u'-' + d.tpl.id());
        // Ids are captured by value, since the list of due people ends with this method and the
        // tap comes later.
        connect(startButton, &QPushButton::clicked, this,
                [this, tid = d.tpl.id(), pid = d.person.id()] { AuthorityScreens::start(this, repo_, tid, pid); });
        card->addWidget(e);
    }
    return card;
}

// All, or the requests of one status; a second tap on a status shows all again.
QWidget* AuthorityScreen::filterChips(BuiltPage* page, int total, const QMap<AuthorityStatus, int>& counts)
{
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    auto chip = [this, page, flow](const QString& key, const QString& text, bool selected, std::optional<AuthorityStatus> value) {
        auto* b = new QPushButton(text);
        b->setObjectName(key);
        b->setCheckable(true);
        b->setChecked(selected);
        connect(b, &QPushButton::clicked, this, [this, page, value] {
            // With the filter on ready, tapping ready clears it and tapping draft switches to
            // draft. The All chip passes no value and so clears it in any case.
            filter_ = value && filter_ != value ? value : std::nullopt;
            // A checkable button flips only itself when clicked. The rebuild sets all the chips
            // from the filter again and draws the matching list.
            page->builder()->scheduleRebuild();
        });
        flow->addWidget(b);
    };
    chip(QStringLiteral("authority-filter-all"), QStringLiteral("All %1").arg(total), !filter_, std::nullopt);
    // A status without requests is not in the map and shows 0.
    for (AuthorityStatus s : {AuthorityStatus::draft, AuthorityStatus::ready, AuthorityStatus::sent, AuthorityStatus::received})
        chip(QStringLiteral("authority-filter-") + key(s), label(s) + QStringLiteral(" %1").arg(counts.value(s, 0)), filter_ == s, s);
    return chips;
}
