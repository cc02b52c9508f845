/*
 * Shows one poll and lets the signed-in person vote on it, or manage it if the rules allow.
 * build() runs on every rebuild: it reads the poll afresh, condenses it into ViewFacts and hands
 * those to the helpers that make the cards, answers and buttons. A selection not yet sent lives in
 * picked_, outside the built widgets, so it survives rebuilds. Taps change picked_ and ask for a
 * rebuild; vote() writes the choices and clears it. Menu actions patch or remove the poll record
 * instead.
 */
#include "ui/voting/poll_screen.h"

#include "model/lookups.h"
#include "model/person.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/built_page.h"
#include "ui/theme/hud.h"
#include "ui/voting/poll_texts.h"
#include "ui/voting/poll_time_label.h"
#include "ui/voting/poll_editor.h"
#include "ui/voting/poll_result_chart.h"
#include "ui/voting/voting_parts.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/status_chip.h"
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
    // The person may be missing, so the name and record fall back to "Someone" and null.
    const std::optional<Person> p = Lookups::person(repo, userId);
    auto* tap = new TapArea;
    tap->setObjectName(QStringLiteral("poll-voter-") + userId);
    tap->setToolTip(p ? p->fullName() : QStringLiteral("Someone"));
    auto* l = new QHBoxLayout(tap);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new PersonAvatar(repo, p ? &p->record() : nullptr, 32, p ? p->fullName() : QStringLiteral("Someone")));
    // The person is looked up again at the tap, since the record may have changed or gone since
    // the avatar was built.
    QObject::connect(tap, &TapArea::tapped, tap, [tap, &repo, userId] {
        const std::optional<Person> person = Lookups::person(repo, userId);
        auto* menu = new QMenu(tap);
        menu->setObjectName(QStringLiteral("poll-voter-menu"));
        // Each tap makes a new menu, so a closed one must delete itself or they would pile up
        // under the avatar.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        auto* entry = new TapArea;
        entry->setObjectName(QStringLiteral("poll-voter-entry"));
        // Somebody who left still gets a menu with "Someone who left", but the entry cannot be
        // tapped, as there is no page to open.
        entry->setEnabled(person.has_value());
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(new PersonAvatar(repo, person ? &person->record() : nullptr, 44, person ? person->fullName() : QString()));
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(person ? person->fullName() : QStringLiteral("Someone who left")));
        QStringList roles;
        // The role "other" is left out, so the line stays empty for a person with no further role.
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
            // The menu closes first so that the popup does not stay over the person's page.
            // WA_DeleteOnClose deletes it later through the event loop, so this handler can still
            // finish.
            menu->close();
            QPointer<TapArea> still(tap);
            if (still && still->isVisible()) openPerson(still, repo, userId);
        });
        // Opens 4 pixels below the avatar's lower left corner.
        menu->popup(tap->mapToGlobal(QPoint(0, tap->height() + 4)));
    });
    return tap;
}

} // namespace

PollScreen::PollScreen(Repo& repo, const QString& pollId, QWidget* parent) : QWidget(parent), repo_(repo), pollId_(pollId)
{
    setObjectName(QStringLiteral("poll-screen"));
    // The page calls back into build() for its content, so this screen must hold whatever has to
    // outlast a rebuild.
    page_ = new BuiltPage(repo, QStringLiteral("Poll"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    // Whether a poll is open depends on the clock as well as on its record. Rebuilding every two
    // seconds lets the page follow a start or end that passes while it is showing.
    tick_.setInterval(2000);
    connect(&tick_, &QTimer::timeout, page_->builder(), &RepoBuilder::scheduleRebuild);
    tick_.start();
}

void PollScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Writing waits until the show event is over. With this as the context object, the call is
    // dropped if the screen is destroyed first.
    if (!seenWritten_) QTimer::singleShot(0, this, &PollScreen::markSeen);
}

void PollScreen::markSeen()
{
    if (seenWritten_) return;
    // Set before the checks, so one screen tries this once, even if the poll turns out to be
    // missing or not visible.
    seenWritten_ = true;
    const std::optional<Person> me = repo_.signedInPerson();
    const std::optional<Poll> poll = PollLookups::poll(repo_, pollId_);
    // The same test as in build(): a person who gets the "not available" hint is not recorded as
    // having seen the poll.
    if (!me || !poll || !poll->visibleFor(*me, repo_)) return;
    const std::optional<PollVote> vote = PollLookups::pollVote(repo_, pollId_, me->id());
    // Keeps the first time seen when the poll is opened again.
    if (vote && vote->seen()) return;
    // The seen mark goes into the same record as the vote, under an id made from poll and person.
    // It names no choices, so a vote record can exist for somebody who has not voted.
    repo_.patch(PollVote::recordType, PollVote::idFor(pollId_, me->id()),
                 {{QStringLiteral("pollId"), toJson(pollId_)},
                  {QStringLiteral("userId"), toJson(me->id())},
                  {QStringLiteral("seenAt"), toJson(pollNow(repo_).toUTC().toString(Qt::ISODateWithMs))}});
}

// Stores the choices as the person's vote; an empty list takes the vote back. Both cases write the
// same record, because its id depends only on the poll and the person.
void PollScreen::vote(const QStringList& choices)
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me) return;
    JsonArray list;
    for (const QString& c : choices) list.push_back(toJson(c));
    repo_.patch(PollVote::recordType, PollVote::idFor(pollId_, me->id()),
                 {{QStringLiteral("pollId"), toJson(pollId_)}, {QStringLiteral("userId"), toJson(me->id())}, {QStringLiteral("choices"), Json(list)}});
    // With picked_ empty, the next build leaves the choosing mode and marks the saved answers
    // instead.
    picked_.reset();
    showMessage(this, choices.isEmpty() ? QStringLiteral("Your vote was taken back.") : QStringLiteral("Thank you, your vote is in."));
    page_->builder()->scheduleRebuild();
}

QCoro::Task<> PollScreen::takeBack()
{
    // The screen can be destroyed while the dialog waits. The guard is tested after the co_await
    // and before any member is touched.
    QPointer<PollScreen> self(this);
    if (!co_await confirm(this, QStringLiteral("Take back your vote?"),
                          QStringLiteral("Your vote no longer counts. You can vote again while the poll is open."), QStringLiteral("Take back")) ||
        !self)
        co_return;
    vote({});
}

// Carries out one entry of the menu made in menuButton(), whose values must match the strings
// compared here; an unknown one does nothing. The action is taken by value so that the coroutine
// owns it across its waits.
QCoro::Task<> PollScreen::menu(QString action)
{
    QPointer<PollScreen> self(this);
    const QDateTime now = pollNow(repo_);
    if (action == QLatin1String("edit")) {
        pushPage(this, new PollEditor(repo_, pollId_));
    } else if (action == QLatin1String("close")) {
        // Closing and removing ask first and then check that the screen still exists. Reopening,
        // hiding and showing again can be undone from the same menu, so they act at once.
        if (!co_await confirm(this, QStringLiteral("Close the poll now?"),
                              QStringLiteral("Nobody can vote any more. The results stay on the Voting page for a week."), QStringLiteral("Close")) ||
            !self)
            co_return;
        repo_.patch(Poll::recordType, pollId_, {{QStringLiteral("closedAt"), toJson(now.toUTC().toString(Qt::ISODateWithMs))}});
    } else if (action == QLatin1String("reopen")) {
        // An empty value replaces the closing time, so the state again follows the poll's other
        // times.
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
        // Leaves the page once the record is gone; a rebuild here would show just the "not
        // available" hint.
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
    // A reference to the poll held by build(), so these facts must not outlive that call. Handlers
    // connected by the helpers copy the values they need instead of capturing the struct.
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
    const std::optional<Person> me = repo_.signedInPerson();
    const std::optional<Poll> poll = PollLookups::poll(repo_, pollId_);
    // A poll can vanish or be hidden from this person while the page is open, so this is tested on
    // every build. The title and the actions belong to the lasting page and must be cleared, or
    // the old menu would stay.
    if (!me || !poll || !poll->visibleFor(*me, repo_)) {
        page->scaffold()->setTitle(QString());
        page->setActions({});
        return new EmptyHint(QStringLiteral("how_to_vote"), QStringLiteral("This poll is not available any more."));
    }
    page->scaffold()->setTitle(QStringLiteral("Poll"));
    // The facts refer to the local poll, which lives until the end of this method.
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
    // Tally and voters are matched by option id, not by position. An option absent from them shows
    // a count of 0 and no faces.
    for (const PollOption& option : options) {
        qint64 count = 0;
        for (const auto& [id, n] : tally)
            if (id == option.id) count = n;
        QStringList who;
        for (const auto& [id, list] : voters)
            if (id == option.id) who = list;
        body->addWidget(optionTile(f, option, count, who));
    }

    // While results are withheld, an open poll says when they will show; a poll in another state
    // gets neither line.
    if (f.results) {
        auto* count = new QLabel(votingPeople(f.voterCount) + QStringLiteral(" voted"));
        count->setObjectName(QStringLiteral("poll-voter-count"));
        count->setStyleSheet(QStringLiteral("font-weight: 600;"));
        body->addWidget(count);
    } else if (f.open) {
        pollScreenNote(body, QStringLiteral("poll-results-later"), QStringLiteral("The results show once you voted, and to everybody when the poll ends."));
    }
    // Somebody who sees the poll but may not vote gets the note above in place of buttons.
    if (f.open && f.mayVote) body->addWidget(voteButtons(f, options));
    return body;
}

// Works out the facts in order, as later ones build on earlier ones: open needs the state,
// choosing needs open and voted, and names needs results. The clock is read once so that they all
// judge the same moment.
PollScreen::ViewFacts PollScreen::viewFacts(const Person& me, const Poll& poll) const
{
    ViewFacts f{.poll = poll};
    f.now = pollNow(repo_);
    f.state = poll.state(f.now);
    f.managing = PollRules::canManage(me);
    f.mayVote = poll.canVote(me, repo_);
    f.open = f.state == PollState::open;
    const std::optional<PollVote> saved = PollLookups::pollVote(repo_, pollId_, me.id());
    // The record alone proves nothing, since markSeen() also creates one; hasVoted() tells a vote
    // from a mere visit.
    f.voted = saved && saved->hasVoted();
    const QStringList savedList = saved ? saved->choices() : QStringList();
    f.savedChoices = QSet<QString>(savedList.begin(), savedList.end());
    // A first vote starts in choosing mode. After voting, the mode returns only while picked_
    // holds a value, which "Change my vote" sets.
    f.choosing = f.open && f.mayVote && (!f.voted || picked_.has_value());
    // The unsent selection wins over the saved vote. With A saved and B just tapped in a single
    // choice poll, B is marked although A is still the stored vote.
    f.current = picked_ ? *picked_ : f.voted ? f.savedChoices : QSet<QString>();
    // Managers see results at any time, voters once their vote is in, and everybody else when the
    // poll has ended.
    f.results = f.managing || f.state == PollState::closed || f.state == PollState::archived || f.voted;
    f.names = f.results && poll.votersVisibleFor(me);
    // True when the poll was closed by hand before its end, or has no end at all. Closed at 18:00
    // with an end at 20:00 counts as early; closed at exactly 20:00 does not.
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
    // setMenu() does not take ownership, so the button is made the menu's parent and deletes it
    // along with itself.
    auto* m = new QMenu(menuButton);
    // The value names the action object and is also what menu() compares, so a new entry needs a
    // branch there too.
    const auto item = [&](const QString& text, const QString& value) {
        QAction* a = m->addAction(text);
        a->setObjectName(QStringLiteral("poll-menu-") + value);
        connect(a, &QAction::triggered, this, [this, value] { menu(value); });
    };
    item(QStringLiteral("Edit"), QStringLiteral("edit"));
    if (f.open) item(QStringLiteral("Close now"), QStringLiteral("close"));
    // Opening again is offered only if the end is unset or still ahead. After the end, clearing
    // the closing time would not bring the poll back.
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
    // The parts are joined with spaces into one line, such as "From … until … · closed by … on …".
    // The start is left out when none is set, and the closing part appears only for an early
    // close.
    QStringList when;
    if (poll.startAt()) when << QStringLiteral("From ") + pollTime(*poll.startAt());
    when << (poll.endAt() ? QStringLiteral("until ") + pollTime(*poll.endAt()) : QStringLiteral("until closed by the office"));
    if (f.closedEarly) {
        // The closer may be unknown or gone, in which case the line names the office.
        const std::optional<Person> closer = Lookups::person(repo_, poll.closedBy());
        when << QStringLiteral("· closed by ") + (closer ? closer->fullName() : QStringLiteral("the office")) + QStringLiteral(" on ") +
                    pollTime(*poll.closedAt());
    }
    auto* whenLabel = new QLabel(when.join(u' '));
    whenLabel->setObjectName(QStringLiteral("poll-when"));
    whenLabel->setWordWrap(true);
    cl->addWidget(whenLabel);
    // The audience and the rule on names are shown to managers only.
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
    // Marks the saved vote, while selected follows the current pick. During a change the two can
    // sit on different answers.
    const bool mine = f.voted && f.savedChoices.contains(option.id);
    const bool choosing = f.choosing;
    auto* tile = new TapArea;
    tile->setObjectName(QStringLiteral("poll-option-") + option.id);
    tile->setProperty("selected", selected);
    tile->setProperty("mine", mine);
    auto* tl = new QVBoxLayout(tile);
    auto* top = new QHBoxLayout;
    // While choosing, a box or a radio mark shows the pick; otherwise a green check marks the
    // person's saved answers, and other tiles have no icon.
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
        // The share is of voters, not of answers picked as in the result chart. If 10 people pick
        // 15 answers and 6 of those are this one, the tile says 60% and the chart's legend 40%.
        // Without voters the share is 0 instead of a division by zero.
        const double share = f.voterCount ? static_cast<double>(count) / static_cast<double>(f.voterCount) : 0;
        auto* figure = new QLabel(QString::number(count) + QStringLiteral(" · ") + QString::number(qRound(share * 100)) + u'%');
        figure->setObjectName(QStringLiteral("poll-option-count"));
        figure->setStyleSheet(QStringLiteral("font-weight: 700;"));
        top->addWidget(figure);
        tl->addLayout(top);
        auto* bar = new QProgressBar;
        // A thousand steps let the bar move finer than the rounded figure: 1 of 3 voters fills 333
        // steps beside "33%".
        bar->setRange(0, 1000);
        bar->setValue(static_cast<int>(share * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        tl->addWidget(bar);
    } else {
        tl->addLayout(top);
    }
    // Names need both the right to see them and somebody who picked this answer, so no empty row
    // is added.
    if (f.names && !who.isEmpty()) {
        auto* people = new QWidget;
        people->setObjectName(QStringLiteral("poll-option-voters"));
        auto* pf = new FlowLayout(people, 4, 4);
        for (const QString& userId : who) pf->addWidget(votingScreenVoterAvatar(repo_, userId));
        tl->addWidget(people);
    }
    tile->setTappable(choosing);
    // The tap starts from the selection this tile was built with, copied into the handler.
    // Multiple choice adds or removes the answer; single choice replaces the set, so tapping the
    // chosen answer again keeps it.
    if (choosing)
        connect(tile, &TapArea::tapped, this, [this, id = option.id, current = f.current, multiple = f.poll.multiple()] {
            QSet<QString> next = current;
            if (multiple) {
                if (next.contains(id)) next.remove(id);
                else next.insert(id);
            } else {
                next = {id};
            }
            // Nothing is stored yet. The rebuild redraws the marks from picked_, and the vote
            // button picks up the new selection.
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
    // Cancel needs a saved vote to go back to, so it is missing on a first vote. Clearing picked_
    // drops the change and leaves the record as it was.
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
        // An empty selection cannot be sent here, because an empty list means taking the vote
        // back, which has its own button and question.
        go->setEnabled(!f.current.isEmpty());
        // Goes through the options because a QSet has no fixed order. The stored list follows the
        // poll's order, and picked ids that are no longer options fall out.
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
        // Changing starts with the saved answers already marked. Setting picked_ is what switches
        // the next build into choosing mode.
        connect(change, &QPushButton::clicked, this, [this, savedChoices = f.savedChoices] {
            picked_ = savedChoices;
            page_->builder()->scheduleRebuild();
        });
        bl->addWidget(back);
        bl->addWidget(change);
    }
    return buttons;
}
