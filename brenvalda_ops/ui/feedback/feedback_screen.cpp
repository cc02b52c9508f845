/*
 * Lists the reports the signed-in person may see, open ones first and closed ones after, and
 * offers a button for a new report to those allowed to send one. BuiltPage calls build for the
 * content; it fetches the reports, sorts them into two lists and turns each into a row that opens
 * its FeedbackPage. The same build serves the person who answers reports and the senders, with
 * different wording and with author names for the former only.
 */
#include "ui/feedback/feedback_screen.h"

#include "model/lookups.h"
#include "model/person.h"
#include "safety/feedback.h"
#include "services/repo.h"
#include "ui/feedback/feedback_page.h"
#include "ui/feedback/feedback_parts.h"
#include "ui/feedback/new_feedback_page.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QLabel>
#include <QVBoxLayout>

// Needs no screen, only the repo, so the count can be asked for before one exists; it is 0 while
// nobody is signed in.
int FeedbackScreen::attention(const Repo& repo)
{
    const std::optional<Person> me = repo.signedInPerson();
    return me ? FeedbackLookups::newFeedback(repo, *me) : 0;
}

FeedbackScreen::FeedbackScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("feedback-screen"));
    auto* page = new BuiltPage(repo, QStringLiteral("Feedback"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QWidget* FeedbackScreen::build(BuiltPage* page)
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me) {
        // Each path through build sets the action, an empty one included, so a button from an
        // earlier build does not stay for someone who may not report.
        page->setFab(QString(), QString(), QString(), {});
        return new QWidget;
    }
    const bool creator = FeedbackParts::creator(me);
    if (FeedbackRules::canReport(*me))
        page->setFab(QStringLiteral("add"), QStringLiteral("New report"), QStringLiteral("feedback-new"),
                     [this] { pushPage(this, new NewFeedbackPage(repo_)); });
    else page->setFab(QString(), QString(), QString(), {});
    auto* body = new PageBody(860, {12, 12, 12, 88});
    auto* intro = new QLabel(creator ? QStringLiteral("Every bug report and change request of the app arrives here. Mark where each one stands "
                                                      "and answer: the sender sees it in their Feedback tab.")
                                     : QStringLiteral("Found a bug, or want something to work differently? Describe it and add screenshots of "
                                                      "how it should look. Your reports go to ") + FeedbackParts::maintainer +
                                           QStringLiteral(", and you see the answer here."));
    intro->setObjectName(QStringLiteral("feedback-intro"));
    intro->setWordWrap(true);
    body->addWidget(intro);
    QList<FeedbackReport> open, closed;
    for (const FeedbackReport& r : FeedbackLookups::feedbackFor(repo_, *me, creator))
        (FeedbackEnums::isOpen(r.status()) ? open : closed).append(r);
    // Only when both lists are empty; with closed reports alone the page goes straight to their
    // heading.
    if (open.isEmpty() && closed.isEmpty()) {
        auto* none = new QLabel(creator ? QStringLiteral("No reports yet.") : QStringLiteral("You have not sent a report yet."));
        none->setObjectName(QStringLiteral("feedback-none"));
        none->setAlignment(Qt::AlignCenter);
        body->addWidget(none);
    }
    // Captures by reference, which holds because the lambda is called only inside this build. It
    // adds the row to the body itself, so the order of the calls is the order on the page.
    const auto row = [&](const FeedbackReport& r) {
        QStringList sub{FeedbackEnums::label(r.kind()), FeedbackEnums::label(r.status())};
        // Senders get no name in their rows; an author who cannot be found is skipped.
        if (creator)
            if (const std::optional<Person> author = Lookups::person(repo_, r.authorId())) sub << author->fullName();
        if (const std::optional<QDateTime> at = FeedbackParts::time(r.sentAt())) sub << formDate(isoDate(*at));
        // A count of 0 is false and adds nothing, while a report with 2 files gets a part made by
        // counted from 2 and "screenshot".
        if (const qsizetype n = r.files().size()) sub << counted(n, QStringLiteral("screenshot"));
        // The icon's shape tells the kind and its colour the status, so a bug keeps its picture
        // while its colour changes with progress.
        auto* g = new GearRow(r.title(), {.subtitle = sub.join(QStringLiteral(" · ")),
                                          .leading = new IconLabel(FeedbackParts::icon(r.kind()), 22, FeedbackParts::colour(r.status())),
                                          .onTap = [this, id = r.id()] { pushPage(this, new FeedbackPage(repo_, id)); }});
        g->setObjectName(QStringLiteral("feedback-") + r.id());
        body->addWidget(g);
    };
    // A heading appears only with at least one row under it, and its number is the size of that
    // list.
    if (!open.isEmpty()) {
        body->addWidget(new GearHeading(creator ? QStringLiteral("Open reports") : QStringLiteral("Your open reports"),
                                        static_cast<int>(open.size()), ScreenColours::now().cyan));
        for (const FeedbackReport& r : open) row(r);
    }
    if (!closed.isEmpty()) {
        // The heading uses the hint colour, the same one FeedbackParts gives to declined reports.
        body->addWidget(new GearHeading(QStringLiteral("Done or not planned"), static_cast<int>(closed.size()), ScreenColours::now().hint));
        for (const FeedbackReport& r : closed) row(r);
    }
    return body;
}
