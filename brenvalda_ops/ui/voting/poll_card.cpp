/*
 * Draws one poll as a tappable row, worked out once in the constructor from the poll, the given
 * person and their stored vote. The state, read at a single moment, picks the first chip, and
 * state, voting right and vote together decide whether a vote chip follows. The card keeps no copy
 * of the poll: a tap opens the poll's own page by id.
 */
#include "ui/voting/poll_card.h"

#include "model/lookups.h"
#include "model/person.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/theme/screen_colours.h"
#include "ui/voting/poll_screen.h"
#include "ui/voting/poll_texts.h"
#include "ui/voting/poll_time_label.h"
#include "ui/voting/voting_parts.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PollCard::PollCard(Repo& repo, const Poll& poll, const Person& person, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("poll-card-") + poll.id());
    const QDateTime now = pollNow(repo);
    const PollState state = poll.state(now);
    const PollStateLook look = pollStateLook(state);
    const std::optional<PollVote> vote = PollLookups::pollVote(repo, poll.id(), person.id());
    // Finding a vote record is not enough to count as voted; hasVoted() must hold as well.
    const bool voted = vote && vote->hasVoted();
    const bool mayVote = poll.canVote(person, repo);

    auto* tap = new TapArea;
    tap->setObjectName(QStringLiteral("poll-card-tap"));
    auto* row = new QHBoxLayout(tap);
    // Without a picture the row starts directly with the text, with no gap left for one.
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
    // The vote chip appears only while the person can still act on it. Someone who voted in a poll
    // that is no longer open gets no "You voted" chip here.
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
    // The id is copied because poll is only a reference and need not live until the tap. The repo
    // is held by reference and must outlive the card.
    connect(tap, &TapArea::tapped, this, [this, &repo, id = poll.id()] { pushPage(this, new PollScreen(repo, id)); });
}
