#include "ui/voting/voting_screen.h"

#include "model/lookups.h"
#include "model/person.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/list_parts.h"
#include "ui/theme/hud.h"
#include "ui/voting/poll_editor.h"
#include "ui/voting/poll_result_chart.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/sync_badge.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/repo_builder.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A voter's face; a tap opens a menu under it with the person's entry, which opens their page.
QWidget* votingScreenVoterAvatar(Repo& repo, const QString& userId)
{
    const std::optional<Person> p = Lookups::person(repo, userId);
    auto* tap = new TapArea;
    tap->setObjectName(QStringLiteral("poll-voter-") + userId);
    tap->setToolTip(p ? p->fullName() : QStringLiteral("Someone"));
    auto* l = new QHBoxLayout(tap);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new PersonAvatar(repo, p ? &p->record() : nullptr, 32, p ? p->fullName() : QStringLiteral("Someone")));
    QObject::connect(tap, &TapArea::tapped, tap, [tap, &repo, userId] {
        const std::optional<Person> person = Lookups::person(repo, userId);
        auto* menu = new QMenu(tap);
        menu->setObjectName(QStringLiteral("poll-voter-menu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        auto* entry = new TapArea;
        entry->setObjectName(QStringLiteral("poll-voter-entry"));
        entry->setEnabled(person.has_value());
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(new PersonAvatar(repo, person ? &person->record() : nullptr, 44, person ? person->fullName() : QString()));
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(person ? person->fullName() : QStringLiteral("Someone who left")));
        QStringList roles;
        if (person)
            for (UserRole r : person->roles())
                if (r != UserRole::other) roles << label(r);
        auto* roleLine = new QLabel(roles.join(QStringLiteral(", ")));
        roleLine->setObjectName(QStringLiteral("poll-voter-roles"));
        roleLine->setProperty("muted", true);
        texts->addWidget(roleLine);
        row->addLayout(texts, 1);
        auto* chevron = new QLabel;
        chevron->setPixmap(materialIcon(QStringLiteral("chevron_right")).pixmap(20, 20));
        row->addWidget(chevron);
        auto* action = new QWidgetAction(menu);
        action->setDefaultWidget(entry);
        action->setEnabled(person.has_value());
        menu->addAction(action);
        QObject::connect(entry, &TapArea::tapped, menu, [menu, tap, &repo, userId] {
            menu->close();
            QPointer<TapArea> still(tap);
            if (still && still->isVisible()) openPerson(still, repo, userId);
        });
        menu->popup(tap->mapToGlobal(QPoint(0, tap->height() + 4)));
    });
    return tap;
}

QString votingPeople(qint64 n) { return counted(n, QStringLiteral("person"), QStringLiteral("people")); }

std::optional<Person> votingMe(const Repo& repo) { return Lookups::person(repo, repo.userId()); }

QList<Poll> votingVisible(const Repo& repo, const std::optional<Person>& me)
{
    QList<Poll> out;
    if (!me) return out;
    for (const Poll& p : PollLookups::polls(repo))
        if (p.visibleFor(*me, repo)) out.append(p);
    return out;
}

QDateTime votingEndKey(const Poll& p)
{
    return p.endAt().value_or(QDateTime(QDate(9999, 12, 31), QTime(0, 0), QTimeZone::utc()));
}

QDateTime votingEnded(const Poll& p, const QDateTime& now)
{
    return p.endedAt(now).value_or(QDateTime());
}

QWidget* votingHeading(const QString& title, const QString& subtitle = {})
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 8, 0, 4);
    auto* t = new QLabel(title);
    t->setObjectName(QStringLiteral("voting-heading"));
    t->setStyleSheet(QStringLiteral("font-weight: 700;"));
    l->addWidget(t);
    if (!subtitle.isEmpty()) {
        auto* s = new QLabel(subtitle);
        s->setProperty("textStyle", QStringLiteral("bodySmall"));
        l->addWidget(s);
    }
    return w;
}

} // namespace

QString pollCountdown(std::chrono::milliseconds remaining)
{
    const qint64 total = std::max<qint64>(0, remaining.count()) / 1000;
    const qint64 days = total / 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg((total / 3600) % 24, 2, 10, QLatin1Char('0'))
                              .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(total % 60, 2, 10, QLatin1Char('0'));
    return days >= 1 ? QString::number(days) + QStringLiteral(" d ") + clock : clock;
}

QString pollTime(const QDateTime& instant)
{
    const QDateTime local = toLocal(instant);
    return formDate(isoDate(local)) + u' ' + hhmm(local);
}

PollStateLook pollStateLook(PollState state)
{
    switch (state) {
    case PollState::upcoming:
        return {ScreenColours::now().orange, QStringLiteral("schedule")};
    case PollState::open:
        return {ScreenColours::now().green, QStringLiteral("how_to_vote")};
    case PollState::closed:
        return {ScreenColours::now().brand, QStringLiteral("bar_chart")};
    case PollState::archived:
        return {ScreenColours::now().idle, QStringLiteral("inventory_2")};
    }
    return {};
}

PollTimeLabel::PollTimeLabel(Repo& repo, const QString& pollId, bool large, QWidget* parent)
    : QWidget(parent), repo_(repo), pollId_(pollId), icon_(new IconLabel(QStringLiteral("schedule"), large ? 22 : 15)),
      text_(new QLabel)
{
    setObjectName(QStringLiteral("poll-time"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(icon_);
    l->addWidget(text_);
    l->addStretch();
    text_->setStyleSheet(large ? QStringLiteral("font-weight: 700; font-size: 16px;") : QStringLiteral("font-weight: 600; font-size: 12px;"));
    refresh();
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &PollTimeLabel::refresh);
    tick_.start();
}

QString PollTimeLabel::text() const { return text_->text(); }

void PollTimeLabel::refresh()
{
    const std::optional<Poll> poll = PollLookups::poll(repo_, pollId_);
    if (!poll) return;
    const QDateTime now = pollNow(repo_);
    const auto until = [&now](const QDateTime& t) { return std::chrono::milliseconds(now.msecsTo(t)); };
    QString icon, text;
    switch (poll->state(now)) {
    case PollState::upcoming:
        icon = QStringLiteral("schedule");
        text = QStringLiteral("Starts in ") + pollCountdown(until(poll->startAt().value_or(now)));
        break;
    case PollState::open:
        if (const std::optional<QDateTime> end = poll->endAt()) {
            icon = QStringLiteral("timer");
            text = pollCountdown(until(*end)) + QStringLiteral(" left");
        } else {
            icon = QStringLiteral("all_inclusive");
            text = QStringLiteral("Open until closed");
        }
        break;
    case PollState::closed:
    case PollState::archived:
        icon = QStringLiteral("event_available");
        text = QStringLiteral("Ended ") + pollTime(votingEnded(*poll, now));
        break;
    }
    icon_->setIcon(icon);
    text_->setText(text);
}

PollCard::PollCard(Repo& repo, const Poll& poll, const Person& person, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("poll-card-") + poll.id());
    const QDateTime now = pollNow(repo);
    const PollState state = poll.state(now);
    const PollStateLook look = pollStateLook(state);
    const std::optional<PollVote> vote = PollLookups::pollVote(repo, poll.id(), person.id());
    const bool voted = vote && vote->hasVoted();
    const bool mayVote = poll.canVote(person, repo);

    auto* tap = new TapArea;
    tap->setObjectName(QStringLiteral("poll-card-tap"));
    auto* row = new QHBoxLayout(tap);
    if (poll.questionImage()) {
        auto* pic = new BlobImage(repo, poll.questionImage(), {.width = 64, .height = 64});
        pic->setFixedSize(64, 64);
        row->addWidget(pic);
        row->addSpacing(12);
    }
    auto* middle = new QVBoxLayout;
    auto* question = new QLabel(poll.question().isEmpty() ? QStringLiteral("Poll") : poll.question());
    question->setObjectName(QStringLiteral("poll-card-question"));
    question->setStyleSheet(QStringLiteral("font-weight: 600;"));
    question->setWordWrap(true);
    middle->addWidget(question);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    flow->addWidget(new StatusChip(look.colour, label(state), look.icon));
    if (poll.hidden()) flow->addWidget(new StatusChip(ScreenColours::now().idle, QStringLiteral("Hidden"), QStringLiteral("visibility_off")));
    if (state == PollState::open && mayVote)
        flow->addWidget(voted ? new StatusChip(ScreenColours::now().green, QStringLiteral("You voted"), QStringLiteral("check_circle"))
                              : new StatusChip(ScreenColours::now().orange, QStringLiteral("Not voted yet"), QStringLiteral("radio_button_unchecked")));
    flow->addWidget(new PollTimeLabel(repo, poll.id(), false));
    middle->addWidget(chips);
    auto* count = new QLabel(votingPeople(poll.voterCount()) + QStringLiteral(" voted · ") +
                             (poll.multiple() ? QStringLiteral("Multiple choice") : QStringLiteral("Single choice")));
    count->setObjectName(QStringLiteral("poll-card-count"));
    count->setProperty("textStyle", QStringLiteral("bodySmall"));
    middle->addWidget(count);
    row->addLayout(middle, 1);
    row->addWidget(new IconLabel(QStringLiteral("chevron_right"), 20));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 8);
    l->addWidget(tap);
    connect(tap, &TapArea::tapped, this, [this, &repo, id = poll.id()] { pushPage(this, new PollScreen(repo, id)); });
}

bool VotingScreen::attentionDot(const Repo& repo)
{
    const std::optional<Person> me = votingMe(repo);
    return me && !PollLookups::unvotedPolls(repo, *me, pollNow(repo)).isEmpty();
}

VotingScreen::VotingScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("voting-screen"));
    page_ = new BuiltPage(repo, QStringLiteral("Voting"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    // Polls move between the groups when a start or an end passes.
    tick_.setInterval(5000);
    connect(&tick_, &QTimer::timeout, page_->builder(), &RepoBuilder::scheduleRebuild);
    tick_.start();
}

QWidget* VotingScreen::build(BuiltPage* page)
{
    const std::optional<Person> me = votingMe(repo_);
    const bool managing = PollRules::canManage(me);
    const QDateTime now = pollNow(repo_);
    const QList<Poll> visible = votingVisible(repo_, me);
    QList<Poll> open, soon, results;
    int archived = 0;
    for (const Poll& p : visible) {
        switch (p.state(now)) {
        case PollState::open: open.append(p); break;
        case PollState::upcoming: soon.append(p); break;
        case PollState::closed: results.append(p); break;
        case PollState::archived: ++archived; break;
        }
    }
    std::stable_sort(open.begin(), open.end(), [](const Poll& a, const Poll& b) { return votingEndKey(a) < votingEndKey(b); });
    std::stable_sort(soon.begin(), soon.end(), [&now](const Poll& a, const Poll& b) { return a.startAt().value_or(now) < b.startAt().value_or(now); });
    std::stable_sort(results.begin(), results.end(), [&now](const Poll& a, const Poll& b) { return votingEnded(a, now) > votingEnded(b, now); });

    auto* archive = new QToolButton;
    archive->setObjectName(QStringLiteral("voting-archive"));
    archive->setIcon(materialIcon(QStringLiteral("inventory_2")));
    archive->setToolTip(QStringLiteral("Archived polls"));
    archive->setText(archived > 0 ? QString::number(archived) : QString());
    archive->setToolButtonStyle(archived > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    archive->setProperty("badge", archived);
    connect(archive, &QToolButton::clicked, this, [this] { pushPage(this, new PollArchiveScreen(repo_)); });
    page->setActions({archive, new NarrowSyncBadge(this)});
    if (managing) page->setFab(QStringLiteral("add"), QStringLiteral("New poll"), QStringLiteral("voting-new"), [this] {
        pushPage(this, new PollEditor(repo_, std::nullopt));
    });
    else page->setFab(QString(), QString(), QString(), {});

    if (!me) return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
    if (open.isEmpty() && soon.isEmpty() && results.isEmpty())
        return new EmptyHint(QStringLiteral("how_to_vote"), managing ? QStringLiteral("No polls right now. Make one with \"New poll\".")
                                                                     : QStringLiteral("No polls right now. The office, management and creators make them."));
    auto* body = new PageBody(900, {12, 12, 12, 88});
    const auto group = [&](const QString& title, const QList<Poll>& polls, const QString& subtitle = {}) {
        if (polls.isEmpty()) return;
        body->addWidget(votingHeading(title, subtitle));
        for (const Poll& p : polls) body->addWidget(new PollCard(repo_, p, *me));
    };
    group(QStringLiteral("Open"), open);
    group(QStringLiteral("Starting soon"), soon);
    group(QStringLiteral("Results"), results, QStringLiteral("Shown here for a week after the end, then in the archive."));
    return body;
}

PollArchiveScreen::PollArchiveScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("poll-archive-screen"));
    auto* page = new BuiltPage(repo, QStringLiteral("Archived polls"), [&repo](BuiltPage*) -> QWidget* {
        const std::optional<Person> me = votingMe(repo);
        const QDateTime now = pollNow(repo);
        QList<Poll> archived;
        for (const Poll& p : votingVisible(repo, me))
            if (p.state(now) == PollState::archived) archived.append(p);
        std::stable_sort(archived.begin(), archived.end(), [&now](const Poll& a, const Poll& b) { return votingEnded(a, now) > votingEnded(b, now); });
        if (archived.isEmpty())
            return new EmptyHint(QStringLiteral("inventory_2"), QStringLiteral("No archived polls yet. Polls come here a week after they end."));
        auto* body = new PageBody(900);
        for (const Poll& p : archived) body->addWidget(new PollCard(repo, p, *me));
        return body;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

PollScreen::PollScreen(Repo& repo, const QString& pollId, QWidget* parent) : QWidget(parent), repo_(repo), pollId_(pollId)
{
    setObjectName(QStringLiteral("poll-screen"));
    page_ = new BuiltPage(repo, QStringLiteral("Poll"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    tick_.setInterval(2000);
    connect(&tick_, &QTimer::timeout, page_->builder(), &RepoBuilder::scheduleRebuild);
    tick_.start();
}

void PollScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!seenWritten_) QTimer::singleShot(0, this, &PollScreen::markSeen);
}

void PollScreen::markSeen()
{
    if (seenWritten_) return;
    seenWritten_ = true;
    const std::optional<Person> me = votingMe(repo_);
    const std::optional<Poll> poll = PollLookups::poll(repo_, pollId_);
    if (!me || !poll || !poll->visibleFor(*me, repo_)) return;
    const std::optional<PollVote> vote = PollLookups::pollVote(repo_, pollId_, me->id());
    if (vote && vote->seen()) return;
    repo_.patch(PollVote::recordType, PollVote::idFor(pollId_, me->id()),
                 {{QStringLiteral("pollId"), toJson(pollId_)},
                  {QStringLiteral("userId"), toJson(me->id())},
                  {QStringLiteral("seenAt"), toJson(pollNow(repo_).toUTC().toString(Qt::ISODateWithMs))}});
}

void PollScreen::vote(const QStringList& choices)
{
    const std::optional<Person> me = votingMe(repo_);
    if (!me) return;
    JsonArray list;
    for (const QString& c : choices) list.push_back(toJson(c));
    repo_.patch(PollVote::recordType, PollVote::idFor(pollId_, me->id()),
                 {{QStringLiteral("pollId"), toJson(pollId_)}, {QStringLiteral("userId"), toJson(me->id())}, {QStringLiteral("choices"), Json(list)}});
    picked_.reset();
    showMessage(this, choices.isEmpty() ? QStringLiteral("Your vote was taken back.") : QStringLiteral("Thank you, your vote is in."));
    page_->builder()->scheduleRebuild();
}

QCoro::Task<> PollScreen::takeBack()
{
    QPointer<PollScreen> self(this);
    if (!co_await confirm(this, QStringLiteral("Take back your vote?"),
                          QStringLiteral("Your vote no longer counts. You can vote again while the poll is open."), QStringLiteral("Take back")) ||
        !self)
        co_return;
    vote({});
}

QCoro::Task<> PollScreen::menu(QString action)
{
    QPointer<PollScreen> self(this);
    const QDateTime now = pollNow(repo_);
    if (action == QLatin1String("edit")) {
        pushPage(this, new PollEditor(repo_, pollId_));
    } else if (action == QLatin1String("close")) {
        if (!co_await confirm(this, QStringLiteral("Close the poll now?"),
                              QStringLiteral("Nobody can vote any more. The results stay on the Voting page for a week."), QStringLiteral("Close")) ||
            !self)
            co_return;
        repo_.patch(Poll::recordType, pollId_, {{QStringLiteral("closedAt"), toJson(now.toUTC().toString(Qt::ISODateWithMs))}});
    } else if (action == QLatin1String("reopen")) {
        repo_.patch(Poll::recordType, pollId_, {{QStringLiteral("closedAt"), Json()}});
    } else if (action == QLatin1String("hide")) {
        repo_.patch(Poll::recordType, pollId_, {{QStringLiteral("hidden"), Json(true)}});
        showMessage(this, QStringLiteral("Hidden. Only the office, management and creators see it now."));
    } else if (action == QLatin1String("unhide")) {
        repo_.patch(Poll::recordType, pollId_, {{QStringLiteral("hidden"), Json(false)}});
    } else if (action == QLatin1String("remove")) {
        if (!co_await confirm(this, QStringLiteral("Remove the poll?"),
                              QStringLiteral("The poll and its results are deleted for everybody. This cannot be undone."), QStringLiteral("Remove")) ||
            !self)
            co_return;
        repo_.remove(Poll::recordType, pollId_);
        popPage(this);
    }
}

namespace {

// One line of text under the poll's head.
void pollScreenNote(PageBody* body, const QString& key, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(key);
    l->setWordWrap(true);
    body->addWidget(l);
}

} // namespace

// What the poll page shows and who may do what on it, read once before building.
struct PollScreen::ViewFacts {
    const Poll& poll;
    QDateTime now;
    PollState state;
    bool managing = false;
    bool mayVote = false;
    bool open = false;
    bool voted = false;
    QSet<QString> savedChoices;
    bool choosing = false;
    QSet<QString> current;
    bool results = false;
    bool names = false;
    bool closedEarly = false;
    qint64 voterCount = 0;
};

QWidget* PollScreen::build(BuiltPage* page)
{
    const std::optional<Person> me = votingMe(repo_);
    const std::optional<Poll> poll = PollLookups::poll(repo_, pollId_);
    if (!me || !poll || !poll->visibleFor(*me, repo_)) {
        page->scaffold()->setTitle(QString());
        page->setActions({});
        return new EmptyHint(QStringLiteral("how_to_vote"), QStringLiteral("This poll is not available any more."));
    }
    page->scaffold()->setTitle(QStringLiteral("Poll"));
    const ViewFacts f = viewFacts(*me, *poll);
    page->setActions(f.managing ? QList<QWidget*>{menuButton(f)} : QList<QWidget*>{});

    auto* body = new PageBody(760);
    body->addWidget(headCard(f));
    if (f.open && !f.mayVote) pollScreenNote(body, QStringLiteral("poll-not-yours"), QStringLiteral("You can see this poll, but it is not for your group to vote on."));
    if (f.choosing)
        pollScreenNote(body, QStringLiteral("poll-pick"), f.poll.multiple() ? QStringLiteral("Pick one or more answers.") : QStringLiteral("Pick one answer."));
    if (f.state == PollState::closed || f.state == PollState::archived) body->addWidget(new PollResultChart(f.poll));

    const QList<std::pair<QString, qint64>> tally = f.poll.tally();
    const QList<std::pair<QString, QStringList>> voters = f.poll.voters();
    const QList<PollOption> options = f.poll.options();
    for (const PollOption& option : options) {
        qint64 count = 0;
        for (const auto& [id, n] : tally)
            if (id == option.id) count = n;
        QStringList who;
        for (const auto& [id, list] : voters)
            if (id == option.id) who = list;
        body->addWidget(optionTile(f, option, count, who));
    }

    if (f.results) {
        auto* count = new QLabel(votingPeople(f.voterCount) + QStringLiteral(" voted"));
        count->setObjectName(QStringLiteral("poll-voter-count"));
        count->setStyleSheet(QStringLiteral("font-weight: 600;"));
        body->addWidget(count);
    } else if (f.open) {
        pollScreenNote(body, QStringLiteral("poll-results-later"), QStringLiteral("The results show once you voted, and to everybody when the poll ends."));
    }
    if (f.open && f.mayVote) body->addWidget(voteButtons(f, options));
    return body;
}

PollScreen::ViewFacts PollScreen::viewFacts(const Person& me, const Poll& poll) const
{
    ViewFacts f{.poll = poll};
    f.now = pollNow(repo_);
    f.state = poll.state(f.now);
    f.managing = PollRules::canManage(me);
    f.mayVote = poll.canVote(me, repo_);
    f.open = f.state == PollState::open;
    const std::optional<PollVote> saved = PollLookups::pollVote(repo_, pollId_, me.id());
    f.voted = saved && saved->hasVoted();
    const QStringList savedList = saved ? saved->choices() : QStringList();
    f.savedChoices = QSet<QString>(savedList.begin(), savedList.end());
    f.choosing = f.open && f.mayVote && (!f.voted || picked_.has_value());
    f.current = picked_ ? *picked_ : f.voted ? f.savedChoices : QSet<QString>();
    f.results = f.managing || f.state == PollState::closed || f.state == PollState::archived || f.voted;
    f.names = f.results && poll.votersVisibleFor(me);
    f.closedEarly = poll.closedAt() && (!poll.endAt() || *poll.closedAt() < *poll.endAt());
    f.voterCount = poll.voterCount();
    return f;
}

// The office's menu: edit, close or open again, hide or show, remove.
QToolButton* PollScreen::menuButton(const ViewFacts& f)
{
    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("poll-menu"));
    menuButton->setIcon(materialIcon(QStringLiteral("more_vert")));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* m = new QMenu(menuButton);
    const auto item = [&](const QString& text, const QString& value) {
        QAction* a = m->addAction(text);
        a->setObjectName(QStringLiteral("poll-menu-") + value);
        connect(a, &QAction::triggered, this, [this, value] { menu(value); });
    };
    item(QStringLiteral("Edit"), QStringLiteral("edit"));
    if (f.open) item(QStringLiteral("Close now"), QStringLiteral("close"));
    if (f.closedEarly && (!f.poll.endAt() || *f.poll.endAt() > f.now)) item(QStringLiteral("Open again"), QStringLiteral("reopen"));
    if (f.poll.hidden()) item(QStringLiteral("Show again"), QStringLiteral("unhide"));
    else item(QStringLiteral("Hide"), QStringLiteral("hide"));
    item(QStringLiteral("Remove"), QStringLiteral("remove"));
    menuButton->setMenu(m);
    return menuButton;
}

// The question, its picture, the state chips, the time and, for the office, who sees and votes.
QFrame* PollScreen::headCard(const ViewFacts& f)
{
    const Poll& poll = f.poll;
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("poll-head"));
    auto* cl = new QVBoxLayout(card);
    if (poll.questionImage()) {
        auto* pic = new BlobImage(repo_, poll.questionImage(), {.fit = ImageFit::contain, .height = 320});
        cl->addWidget(pic);
    }
    auto* question = new QLabel(poll.question());
    question->setObjectName(QStringLiteral("poll-question"));
    question->setWordWrap(true);
    question->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 20px;"));
    cl->addWidget(question);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    const PollStateLook look = pollStateLook(f.state);
    auto* stateChip = new StatusChip(look.colour, label(f.state), look.icon);
    stateChip->setObjectName(QStringLiteral("poll-state"));
    flow->addWidget(stateChip);
    if (poll.hidden()) flow->addWidget(new StatusChip(ScreenColours::now().idle, QStringLiteral("Hidden"), QStringLiteral("visibility_off")));
    flow->addWidget(new StatusChip(Hud::s().primary, poll.multiple() ? QStringLiteral("Multiple choice") : QStringLiteral("Single choice"),
                                   poll.multiple() ? QStringLiteral("checklist") : QStringLiteral("radio_button_checked")));
    cl->addWidget(chips);
    cl->addWidget(new PollTimeLabel(repo_, pollId_, true));
    QStringList when;
    if (poll.startAt()) when << QStringLiteral("From ") + pollTime(*poll.startAt());
    when << (poll.endAt() ? QStringLiteral("until ") + pollTime(*poll.endAt()) : QStringLiteral("until closed by the office"));
    if (f.closedEarly) {
        const std::optional<Person> closer = Lookups::person(repo_, poll.closedBy());
        when << QStringLiteral("· closed by ") + (closer ? closer->fullName() : QStringLiteral("the office")) + QStringLiteral(" on ") +
                    pollTime(*poll.closedAt());
    }
    auto* whenLabel = new QLabel(when.join(u' '));
    whenLabel->setObjectName(QStringLiteral("poll-when"));
    whenLabel->setWordWrap(true);
    cl->addWidget(whenLabel);
    if (f.managing) {
        cl->addWidget(new QLabel(QStringLiteral("Seen by: ") + PollAudience::describe(poll.visibleTo(), repo_) + QStringLiteral(" · Votes: ") +
                                 PollAudience::describe(poll.votableBy(), repo_)));
        cl->addWidget(new QLabel(poll.showVoters() ? QStringLiteral("Everybody who sees the poll sees who voted.")
                                                   : QStringLiteral("Only the office, management and creators see who voted.")));
    }
    return card;
}

// One answer: its mark, picture and text, the count and bar once results show, and who picked it.
TapArea* PollScreen::optionTile(const ViewFacts& f, const PollOption& option, qint64 count, const QStringList& who)
{
    const bool selected = f.current.contains(option.id);
    const bool mine = f.voted && f.savedChoices.contains(option.id);
    const bool choosing = f.choosing;
    auto* tile = new TapArea;
    tile->setObjectName(QStringLiteral("poll-option-") + option.id);
    tile->setProperty("selected", selected);
    tile->setProperty("mine", mine);
    auto* tl = new QVBoxLayout(tile);
    auto* top = new QHBoxLayout;
    QString lead;
    if (choosing) lead = f.poll.multiple() ? (selected ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"))
                                           : (selected ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"));
    else if (mine) lead = QStringLiteral("check_circle");
    if (!lead.isEmpty()) top->addWidget(new IconLabel(lead, 22, choosing ? (selected ? Hud::s().primary : Hud::s().outline) : ScreenColours::now().green));
    if (option.image) {
        auto* pic = new BlobImage(repo_, option.image, {.width = 72, .height = 72});
        pic->setFixedSize(72, 72);
        top->addWidget(pic);
    }
    auto* text = new QLabel(option.text.isEmpty() ? QStringLiteral("Answer") : option.text);
    text->setWordWrap(true);
    top->addWidget(text, 1);
    if (f.results) {
        const double share = f.voterCount ? static_cast<double>(count) / static_cast<double>(f.voterCount) : 0;
        auto* figure = new QLabel(QString::number(count) + QStringLiteral(" · ") + QString::number(qRound(share * 100)) + u'%');
        figure->setObjectName(QStringLiteral("poll-option-count"));
        figure->setStyleSheet(QStringLiteral("font-weight: 700;"));
        top->addWidget(figure);
        tl->addLayout(top);
        auto* bar = new QProgressBar;
        bar->setRange(0, 1000);
        bar->setValue(static_cast<int>(share * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        tl->addWidget(bar);
    } else {
        tl->addLayout(top);
    }
    if (f.names && !who.isEmpty()) {
        auto* people = new QWidget;
        people->setObjectName(QStringLiteral("poll-option-voters"));
        auto* pf = new FlowLayout(people, 4, 4);
        for (const QString& userId : who) pf->addWidget(votingScreenVoterAvatar(repo_, userId));
        tl->addWidget(people);
    }
    tile->setTappable(choosing);
    if (choosing)
        connect(tile, &TapArea::tapped, this, [this, id = option.id, current = f.current, multiple = f.poll.multiple()] {
            QSet<QString> next = current;
            if (multiple) {
                if (next.contains(id)) next.remove(id);
                else next.insert(id);
            } else {
                next = {id};
            }
            picked_ = next;
            page_->builder()->scheduleRebuild();
        });
    return tile;
}

// Vote, or cancel a change; once voted, take back or change the vote.
QWidget* PollScreen::voteButtons(const ViewFacts& f, const QList<PollOption>& options)
{
    auto* buttons = new QWidget;
    auto* bl = new QHBoxLayout(buttons);
    bl->addStretch();
    if (f.choosing && f.voted) {
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        cancel->setObjectName(QStringLiteral("poll-cancel"));
        cancel->setFlat(true);
        connect(cancel, &QPushButton::clicked, this, [this] {
            picked_.reset();
            page_->builder()->scheduleRebuild();
        });
        bl->addWidget(cancel);
    }
    if (f.choosing) {
        auto* go = new QPushButton(materialIcon(QStringLiteral("how_to_vote")), f.voted ? QStringLiteral("Save my new vote") : QStringLiteral("Vote"));
        go->setObjectName(QStringLiteral("poll-vote"));
        go->setProperty("filled", true);
        go->setEnabled(!f.current.isEmpty());
        QStringList ordered;
        for (const PollOption& o : options)
            if (f.current.contains(o.id)) ordered << o.id;
        connect(go, &QPushButton::clicked, this, [this, ordered] { vote(ordered); });
        bl->addWidget(go);
    } else if (f.voted) {
        auto* back = new QPushButton(materialIcon(QStringLiteral("undo")), QStringLiteral("Take back my vote"));
        back->setObjectName(QStringLiteral("poll-take-back"));
        connect(back, &QPushButton::clicked, this, [this] { takeBack(); });
        auto* change = new QPushButton(materialIcon(QStringLiteral("edit")), QStringLiteral("Change my vote"));
        change->setObjectName(QStringLiteral("poll-change"));
        connect(change, &QPushButton::clicked, this, [this, savedChoices = f.savedChoices] {
            picked_ = savedChoices;
            page_->builder()->scheduleRebuild();
        });
        bl->addWidget(back);
        bl->addWidget(change);
    }
    return buttons;
}
