/*
 * Shows one report, looked up by its id, with its text, files, status and answer. BuiltPage calls
 * build for the content, and build reads the person and the report afresh each time instead of
 * keeping them in the page. The person who answers reports gets status chips and an answer field
 * that write straight to the repo; anyone else sees both as plain text. Removal runs as a
 * coroutine that asks first, then deletes the record and leaves the page.
 */
#include "ui/feedback/feedback_page.h"

#include "model/lookups.h"
#include "model/person.h"
#include "safety/feedback.h"
#include "services/repo.h"
#include "ui/feedback/feedback_parts.h"
#include "ui/sms/sms_files.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

FeedbackPage::FeedbackPage(Repo& repo, const QString& reportId, QWidget* parent) : QWidget(parent), repo_(repo), id_(reportId)
{
    setObjectName(QStringLiteral("feedback-page"));
    auto* page = new BuiltPage(repo, QString(), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// The flag only chooses the wording, Remove or Withdraw; the record is deleted in the same way for
// both.
QCoro::Task<> FeedbackPage::remove(bool creator)
{
    // The page can be destroyed while the question is open. The pointer then turns null, and the
    // test after the wait stops the coroutine before it touches repo_ or id_.
    QPointer<FeedbackPage> self(this);
    const std::optional<FeedbackReport> r = FeedbackLookups::feedback(repo_, id_);
    if (!r) co_return;
    const QString verb = creator ? QStringLiteral("Remove") : QStringLiteral("Withdraw");
    if (!co_await confirm(this, verb + u' ' + r->title() + u'?', QStringLiteral("The report is removed for good."), verb) || !self) co_return;
    repo_.remove(FeedbackReport::recordType, id_);
    popPage(this);
}

QWidget* FeedbackPage::build(BuiltPage* page)
{
    const std::optional<Person> me = repo_.signedInPerson();
    const std::optional<FeedbackReport> r = FeedbackLookups::feedback(repo_, id_);
    // Everything below dereferences both values, so a missing person or a report that has been
    // removed ends here with a hint.
    if (!me || !r) {
        page->scaffold()->titleBar()->hide();
        return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Report not found"));
    }
    // Undoes the hide of an earlier build that found no report.
    page->scaffold()->titleBar()->show();
    page->scaffold()->setTitle(FeedbackEnums::label(r->kind()));
    const bool creator = FeedbackParts::creator(me);
    const std::optional<Person> author = Lookups::person(repo_, r->authorId());
    // An author who cannot be found, or a time that cannot be read, is left out, so the subtitle
    // can shrink to the "to" part alone.
    QStringList sub;
    if (author) sub << author->fullName();
    if (const std::optional<QDateTime> at = FeedbackParts::time(r->sentAt())) sub << formDate(isoDate(*at)) + u' ' + hhmm(*at);
    sub << QStringLiteral("to ") + FeedbackParts::maintainer;
    auto* body = new PageBody(860);
    auto* card = new SectionCard(r->title(), {.subtitle = sub.join(QStringLiteral(" · ")), .icon = FeedbackParts::icon(r->kind())});
    if (!r->where().trimmed().isEmpty()) {
        card->addWidget(new QLabel(QStringLiteral("Where")));
        card->addWidget(new QLabel(r->where()));
    }
    card->addWidget(new QLabel(r->kind() == FeedbackKind::bug ? QStringLiteral("What happened") : QStringLiteral("How it should work")));
    // Trimming only decides whether there is text to show; a body with content appears with its
    // own spaces and line breaks.
    auto* text = new QLabel(r->body().trimmed().isEmpty() ? QStringLiteral("No text.") : r->body());
    text->setObjectName(QStringLiteral("feedback-text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->addWidget(text);
    card->addWidget(new SmsFiles(repo_, r->files(), false, {}));
    body->addWidget(card);

    auto* answer = new SectionCard(QStringLiteral("Answer"), {.icon = QStringLiteral("mark_chat_read")});
    answer->addWidget(new QLabel(QStringLiteral("Status")));
    // From here the two views part: controls that write for the person who answers, labels for the
    // sender.
    if (creator) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 6, 6);
        for (FeedbackStatus s : {FeedbackStatus::sent, FeedbackStatus::seen, FeedbackStatus::planned, FeedbackStatus::done, FeedbackStatus::declined}) {
            auto* chip = new QPushButton(FeedbackEnums::label(s));
            chip->setObjectName(QStringLiteral("feedback-status-") + FeedbackEnums::key(s));
            chip->setCheckable(true);
            // The chips share no button group; each build sets their checks from the stored
            // status, so one chip at most starts checked.
            chip->setChecked(r->status() == s);
            connect(chip, &QPushButton::clicked, this, [this, s] {
                // Names only the status field, as the answer field below names only the answer, so
                // neither handler sends an outdated copy of the other's value.
                repo_.patch(FeedbackReport::recordType, id_, {{QStringLiteral("status"), toJson(FeedbackEnums::key(s))}});
            });
            flow->addWidget(chip);
        }
        answer->addWidget(chips);
        // The text is stored trimmed, so an answer of spaces alone becomes empty and the sender
        // reads "No answer yet."
        auto* field = new AutoField(r->answer(), [this](const QString& t) {
            repo_.patch(FeedbackReport::recordType, id_, {{QStringLiteral("answer"), toJson(t.trimmed())}});
        }, {.label = author ? QStringLiteral("Answer to ") + author->firstName() : QStringLiteral("Answer to the sender"), .lines = 6});
        field->setObjectName(QStringLiteral("feedback-answer"));
        answer->addWidget(field);
    } else {
        auto* status = new QLabel(FeedbackEnums::label(r->status()));
        status->setObjectName(QStringLiteral("feedback-status"));
        status->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(FeedbackParts::colour(r->status()).name()));
        answer->addWidget(status);
        auto* said = new QLabel(r->answer().trimmed().isEmpty() ? QStringLiteral("No answer yet.") : r->answer());
        said->setObjectName(QStringLiteral("feedback-answer-text"));
        said->setWordWrap(true);
        answer->addWidget(said);
    }
    body->addWidget(answer);
    // Whoever answers reports can remove any report shown here; for others FeedbackRules::canEdit
    // decides, and without its consent there is no button.
    if (creator || FeedbackRules::canEdit(*me, *r)) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), creator ? QStringLiteral("Remove") : QStringLiteral("Withdraw"));
        remove->setObjectName(QStringLiteral("feedback-remove"));
        // The local button hides the method of the same name, hence this->. The returned task is
        // dropped on purpose: a QCoro task starts at once and keeps running without its handle.
        connect(remove, &QPushButton::clicked, this, [this, creator] { this->remove(creator); });
        body->addWidget(remove);
    }
    return body;
}
