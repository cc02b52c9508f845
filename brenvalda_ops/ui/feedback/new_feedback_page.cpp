/*
 * Builds the form for a bug report or a change request and writes it to the repository as one new
 * record. The kind buttons and the two main text fields lead to refresh(), which rewords the form
 * and enables the send button according to ready(). Attachments live in files_, and showFiles()
 * replaces their control whenever that list changes. send() gathers the fields, patches the
 * record, shows a message and leaves the page.
 */
#include "ui/feedback/new_feedback_page.h"

#include "model/ids.h"
#include "services/repo.h"
#include "ui/feedback/feedback_parts.h"
#include "ui/sms/sms_files.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

NewFeedbackPage::NewFeedbackPage(Repo& repo, QWidget* parent)
    : QWidget(parent), repo_(repo), title_(new QLineEdit), body_(new QPlainTextEdit), where_(new QLineEdit), bodyLabel_(new QLabel),
      filesHolder_(new QWidget), send_(new QPushButton(materialIcon(QStringLiteral("send")), QStringLiteral("Send to ") + FeedbackParts::maintainer))
{
    setObjectName(QStringLiteral("new-feedback-page"));
    auto* page = new PageBody(760);
    auto* card = new SectionCard(QStringLiteral("To ") + FeedbackParts::maintainer,
                                 {.subtitle = QStringLiteral("Your report goes to ") + FeedbackParts::maintainer + QStringLiteral(", who looks after the app."),
                                  .icon = QStringLiteral("inbox")});
    // Auto-exclusive buttons exclude each other only among siblings, so the kind buttons get a
    // parent widget of their own.
    auto* kinds = new QWidget;
    kinds->setObjectName(QStringLiteral("feedback-kind"));
    auto* kl = new QHBoxLayout(kinds);
    kl->setContentsMargins(0, 0, 0, 0);
    for (FeedbackKind k : {FeedbackKind::bug, FeedbackKind::change}) {
        auto* b = new QPushButton(materialIcon(FeedbackParts::icon(k)), FeedbackEnums::label(k));
        b->setObjectName(QStringLiteral("feedback-kind-") + FeedbackEnums::key(k));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        // kind_ starts as bug, so that button is down at first. setChecked() does not emit
        // clicked, so this cannot run the handler below.
        b->setChecked(k == kind_);
        connect(b, &QPushButton::clicked, this, [this, k] {
            kind_ = k;
            refresh();
        });
        kl->addWidget(b);
    }
    kl->addStretch();
    card->addWidget(kinds);
    title_->setObjectName(QStringLiteral("feedback-title"));
    card->addWidget(new QLabel(QStringLiteral("Title")));
    card->addWidget(title_);
    body_->setObjectName(QStringLiteral("feedback-body"));
    card->addWidget(bodyLabel_);
    card->addWidget(body_);
    where_->setObjectName(QStringLiteral("feedback-where"));
    where_->setPlaceholderText(QStringLiteral("Tab or page, e.g. Mission > OFP"));
    card->addWidget(new QLabel(QStringLiteral("Where in the app (optional)")));
    card->addWidget(where_);
    filesHolder_->setObjectName(QStringLiteral("feedback-files"));
    // This layout must exist before showFiles() runs, because showFiles() fetches it from
    // filesHolder_ and uses it without a null check.
    auto* filesLayout = new QVBoxLayout(filesHolder_);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    card->addWidget(filesHolder_);
    showFiles();
    send_->setObjectName(QStringLiteral("feedback-send"));
    send_->setProperty("filled", true);
    connect(send_, &QPushButton::clicked, this, &NewFeedbackPage::send);
    card->addWidget(send_);
    page->addWidget(card);
    connect(title_, &QLineEdit::textChanged, this, &NewFeedbackPage::refresh);
    connect(body_, &QPlainTextEdit::textChanged, this, &NewFeedbackPage::refresh);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("New report"), page));
    // The first call sets the placeholders and the body label, which have no text until then, and
    // disables sending while the form is still empty.
    refresh();
}

// A title or a body is enough. Both are trimmed first, so a title of three spaces with an empty
// body does not count as ready.
bool NewFeedbackPage::ready() const { return !title_->text().trimmed().isEmpty() || !body_->toPlainText().trimmed().isEmpty(); }

// Only texts and the button state change here; what the user typed stays when the kind is
// switched.
void NewFeedbackPage::refresh()
{
    const bool bug = kind_ == FeedbackKind::bug;
    title_->setPlaceholderText(bug ? QStringLiteral("What goes wrong, in a few words") : QStringLiteral("What should change, in a few words"));
    bodyLabel_->setText(bug ? QStringLiteral("What happened") : QStringLiteral("How it should work"));
    body_->setPlaceholderText(bug ? QStringLiteral("What you did, what you expected and what happened instead")
                                  : QStringLiteral("Describe the change; add screenshots below"));
    send_->setEnabled(ready());
}

// Empties the holder's layout and puts in a fresh control made from files_. The control's callback
// stores the new list and calls this method again.
void NewFeedbackPage::showFiles()
{
    QLayout* layout = filesHolder_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // The old control may be the one whose callback is running right now, so it is deleted
        // later from the event loop and not under its own feet. The layout item is not a QObject
        // and can go at once.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    // The callback holds a guarded pointer, so a change reported after the page is gone does
    // nothing.
    QPointer<NewFeedbackPage> self(this);
    layout->addWidget(new SmsFiles(repo_, files_, true, [self](const QList<SmsFile>& next) {
        if (!self) return;
        self->files_ = next;
        self->showFiles();
    }));
}

void NewFeedbackPage::send()
{
    // send() is public and can be called without the button, so it checks again. Without a user id
    // nothing is written and the page stays open; past this line userId() can be dereferenced.
    if (!ready() || !repo_.userId()) return;
    FieldChanges changes{{QStringLiteral("kind"), toJson(FeedbackEnums::key(kind_))},
                         {QStringLiteral("title"), toJson(title_->text().trimmed())},
                         {QStringLiteral("body"), toJson(body_->toPlainText().trimmed())}};
    // Place and files are optional: their keys are left out of the record when empty, not stored
    // as blank values.
    if (const QString where = where_->text().trimmed(); !where.isEmpty()) changes.set(QStringLiteral("where"), toJson(where));
    if (!files_.isEmpty()) {
        JsonArray list;
        for (const SmsFile& f : files_) list.push_back(f.toJson());
        changes.set(QStringLiteral("files"), Json(list));
    }
    changes.set(QStringLiteral("authorId"), toJson(*repo_.userId()));
    // The time comes from the repository's clock and is written in UTC with milliseconds: 0 would
    // give 1970-01-01T00:00:00.000Z.
    changes.set(QStringLiteral("sentAt"), toJson(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC).toString(Qt::ISODateWithMs)));
    changes.set(QStringLiteral("status"), toJson(FeedbackEnums::key(FeedbackStatus::sent)));
    // A new id for each call makes every report a record of its own.
    repo_.patch(FeedbackReport::recordType, QStringLiteral("feedback:") + newId(), changes);
    showMessage(this, QStringLiteral("Sent to ") + FeedbackParts::maintainer + QStringLiteral(". Thank you!"));
    popPage(this);
}
