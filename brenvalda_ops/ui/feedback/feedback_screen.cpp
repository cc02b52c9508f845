#include "ui/feedback/feedback_screen.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/list_parts.h"
#include "ui/sms/sms_files.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/section_card.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString feedbackMaintainer = QStringLiteral("Orlenzo Quennock");

QColor feedbackColour(FeedbackStatus s)
{
    switch (s) {
    case FeedbackStatus::sent: return ScreenColours::now().amber;
    case FeedbackStatus::seen: return ScreenColours::now().cyan;
    case FeedbackStatus::planned: return ScreenColours::now().lilac;
    case FeedbackStatus::done: return ScreenColours::now().green;
    case FeedbackStatus::declined: return ScreenColours::now().hint;
    }
    return ScreenColours::now().hint;
}

QString feedbackIcon(FeedbackKind k) { return k == FeedbackKind::bug ? QStringLiteral("bug_report") : QStringLiteral("lightbulb"); }

std::optional<QDateTime> feedbackTime(const QString& text)
{
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    return t.isValid() ? std::optional(toLocal(t)) : std::nullopt;
}

bool feedbackCreator(const std::optional<Person>& me) { return me && FeedbackRules::canAnswer(*me); }

} // namespace

int FeedbackScreen::attention(const Repo& repo)
{
    const std::optional<Person> me = Lookups::person(repo, repo.userId());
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
    const std::optional<Person> me = Lookups::person(repo_, repo_.userId());
    if (!me) {
        page->setFab(QString(), QString(), QString(), {});
        return new QWidget;
    }
    const bool creator = feedbackCreator(me);
    if (FeedbackRules::canReport(*me))
        page->setFab(QStringLiteral("add"), QStringLiteral("New report"), QStringLiteral("feedback-new"),
                     [this] { pushPage(this, new NewFeedbackPage(repo_)); });
    else page->setFab(QString(), QString(), QString(), {});
    auto* body = new PageBody(860, {12, 12, 12, 88});
    auto* intro = new QLabel(creator ? QStringLiteral("Every bug report and change request of the app arrives here. Mark where each one stands "
                                                      "and answer: the sender sees it in their Feedback tab.")
                                     : QStringLiteral("Found a bug, or want something to work differently? Describe it and add screenshots of "
                                                      "how it should look. Your reports go to ") + feedbackMaintainer +
                                           QStringLiteral(", and you see the answer here."));
    intro->setObjectName(QStringLiteral("feedback-intro"));
    intro->setWordWrap(true);
    body->addWidget(intro);
    QList<FeedbackReport> open, closed;
    for (const FeedbackReport& r : FeedbackLookups::feedbackFor(repo_, *me, creator))
        (FeedbackEnums::isOpen(r.status()) ? open : closed).append(r);
    if (open.isEmpty() && closed.isEmpty()) {
        auto* none = new QLabel(creator ? QStringLiteral("No reports yet.") : QStringLiteral("You have not sent a report yet."));
        none->setObjectName(QStringLiteral("feedback-none"));
        none->setAlignment(Qt::AlignCenter);
        body->addWidget(none);
    }
    const auto row = [&](const FeedbackReport& r) {
        QStringList sub{FeedbackEnums::label(r.kind()), FeedbackEnums::label(r.status())};
        if (creator)
            if (const std::optional<Person> author = Lookups::person(repo_, r.authorId())) sub << author->fullName();
        if (const std::optional<QDateTime> at = feedbackTime(r.sentAt())) sub << formDate(isoDate(*at));
        if (const qsizetype n = r.files().size()) sub << counted(n, QStringLiteral("screenshot"));
        auto* g = new GearRow(r.title(), {.subtitle = sub.join(QStringLiteral(" · ")),
                                          .leading = new IconLabel(feedbackIcon(r.kind()), 22, feedbackColour(r.status())),
                                          .onTap = [this, id = r.id()] { pushPage(this, new FeedbackPage(repo_, id)); }});
        g->setObjectName(QStringLiteral("feedback-") + r.id());
        body->addWidget(g);
    };
    if (!open.isEmpty()) {
        body->addWidget(new GearHeading(creator ? QStringLiteral("Open reports") : QStringLiteral("Your open reports"),
                                        static_cast<int>(open.size()), ScreenColours::now().cyan));
        for (const FeedbackReport& r : open) row(r);
    }
    if (!closed.isEmpty()) {
        body->addWidget(new GearHeading(QStringLiteral("Done or not planned"), static_cast<int>(closed.size()), ScreenColours::now().hint));
        for (const FeedbackReport& r : closed) row(r);
    }
    return body;
}

FeedbackPage::FeedbackPage(Repo& repo, const QString& reportId, QWidget* parent) : QWidget(parent), repo_(repo), id_(reportId)
{
    setObjectName(QStringLiteral("feedback-page"));
    auto* page = new BuiltPage(repo, QString(), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QCoro::Task<> FeedbackPage::remove(bool creator)
{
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
    const std::optional<Person> me = Lookups::person(repo_, repo_.userId());
    const std::optional<FeedbackReport> r = FeedbackLookups::feedback(repo_, id_);
    if (!me || !r) {
        page->scaffold()->titleBar()->hide();
        return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Report not found"));
    }
    page->scaffold()->titleBar()->show();
    page->scaffold()->setTitle(FeedbackEnums::label(r->kind()));
    const bool creator = feedbackCreator(me);
    const std::optional<Person> author = Lookups::person(repo_, r->authorId());
    QStringList sub;
    if (author) sub << author->fullName();
    if (const std::optional<QDateTime> at = feedbackTime(r->sentAt())) sub << formDate(isoDate(*at)) + u' ' + hhmm(*at);
    sub << QStringLiteral("to ") + feedbackMaintainer;
    auto* body = new PageBody(860);
    auto* card = new SectionCard(r->title(), {.subtitle = sub.join(QStringLiteral(" · ")), .icon = feedbackIcon(r->kind())});
    if (!r->where().trimmed().isEmpty()) {
        card->addWidget(new QLabel(QStringLiteral("Where")));
        card->addWidget(new QLabel(r->where()));
    }
    card->addWidget(new QLabel(r->kind() == FeedbackKind::bug ? QStringLiteral("What happened") : QStringLiteral("How it should work")));
    auto* text = new QLabel(r->body().trimmed().isEmpty() ? QStringLiteral("No text.") : r->body());
    text->setObjectName(QStringLiteral("feedback-text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->addWidget(text);
    card->addWidget(new SmsFiles(repo_, r->files(), false, {}));
    body->addWidget(card);

    auto* answer = new SectionCard(QStringLiteral("Answer"), {.icon = QStringLiteral("mark_chat_read")});
    answer->addWidget(new QLabel(QStringLiteral("Status")));
    if (creator) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 6, 6);
        for (FeedbackStatus s : {FeedbackStatus::sent, FeedbackStatus::seen, FeedbackStatus::planned, FeedbackStatus::done, FeedbackStatus::declined}) {
            auto* chip = new QPushButton(FeedbackEnums::label(s));
            chip->setObjectName(QStringLiteral("feedback-status-") + FeedbackEnums::key(s));
            chip->setCheckable(true);
            chip->setChecked(r->status() == s);
            connect(chip, &QPushButton::clicked, this, [this, s] {
                repo_.patch(FeedbackReport::recordType, id_, {{QStringLiteral("status"), toJson(FeedbackEnums::key(s))}});
            });
            flow->addWidget(chip);
        }
        answer->addWidget(chips);
        auto* field = new AutoField(r->answer(), [this](const QString& t) {
            repo_.patch(FeedbackReport::recordType, id_, {{QStringLiteral("answer"), toJson(t.trimmed())}});
        }, {.label = author ? QStringLiteral("Answer to ") + author->firstName() : QStringLiteral("Answer to the sender"), .lines = 6});
        field->setObjectName(QStringLiteral("feedback-answer"));
        answer->addWidget(field);
    } else {
        auto* status = new QLabel(FeedbackEnums::label(r->status()));
        status->setObjectName(QStringLiteral("feedback-status"));
        status->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(feedbackColour(r->status()).name()));
        answer->addWidget(status);
        auto* said = new QLabel(r->answer().trimmed().isEmpty() ? QStringLiteral("No answer yet.") : r->answer());
        said->setObjectName(QStringLiteral("feedback-answer-text"));
        said->setWordWrap(true);
        answer->addWidget(said);
    }
    body->addWidget(answer);
    if (creator || FeedbackRules::canEdit(*me, *r)) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), creator ? QStringLiteral("Remove") : QStringLiteral("Withdraw"));
        remove->setObjectName(QStringLiteral("feedback-remove"));
        connect(remove, &QPushButton::clicked, this, [this, creator] { this->remove(creator); });
        body->addWidget(remove);
    }
    return body;
}

NewFeedbackPage::NewFeedbackPage(Repo& repo, QWidget* parent)
    : QWidget(parent), repo_(repo), title_(new QLineEdit), body_(new QPlainTextEdit), where_(new QLineEdit), bodyLabel_(new QLabel),
      filesHolder_(new QWidget), send_(new QPushButton(materialIcon(QStringLiteral("send")), QStringLiteral("Send to ") + feedbackMaintainer))
{
    setObjectName(QStringLiteral("new-feedback-page"));
    auto* page = new PageBody(760);
    auto* card = new SectionCard(QStringLiteral("To ") + feedbackMaintainer,
                                 {.subtitle = QStringLiteral("Your report goes to ") + feedbackMaintainer + QStringLiteral(", who looks after the app."),
                                  .icon = QStringLiteral("inbox")});
    auto* kinds = new QWidget;
    kinds->setObjectName(QStringLiteral("feedback-kind"));
    auto* kl = new QHBoxLayout(kinds);
    kl->setContentsMargins(0, 0, 0, 0);
    for (FeedbackKind k : {FeedbackKind::bug, FeedbackKind::change}) {
        auto* b = new QPushButton(materialIcon(feedbackIcon(k)), FeedbackEnums::label(k));
        b->setObjectName(QStringLiteral("feedback-kind-") + FeedbackEnums::key(k));
        b->setCheckable(true);
        b->setAutoExclusive(true);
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
    refresh();
}

bool NewFeedbackPage::ready() const { return !title_->text().trimmed().isEmpty() || !body_->toPlainText().trimmed().isEmpty(); }

void NewFeedbackPage::refresh()
{
    const bool bug = kind_ == FeedbackKind::bug;
    title_->setPlaceholderText(bug ? QStringLiteral("What goes wrong, in a few words") : QStringLiteral("What should change, in a few words"));
    bodyLabel_->setText(bug ? QStringLiteral("What happened") : QStringLiteral("How it should work"));
    body_->setPlaceholderText(bug ? QStringLiteral("What you did, what you expected and what happened instead")
                                  : QStringLiteral("Describe the change; add screenshots below"));
    send_->setEnabled(ready());
}

void NewFeedbackPage::showFiles()
{
    QLayout* layout = filesHolder_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    QPointer<NewFeedbackPage> self(this);
    layout->addWidget(new SmsFiles(repo_, files_, true, [self](const QList<SmsFile>& next) {
        if (!self) return;
        self->files_ = next;
        self->showFiles();
    }));
}

void NewFeedbackPage::send()
{
    if (!ready() || !repo_.userId()) return;
    FieldChanges changes{{QStringLiteral("kind"), toJson(FeedbackEnums::key(kind_))},
                         {QStringLiteral("title"), toJson(title_->text().trimmed())},
                         {QStringLiteral("body"), toJson(body_->toPlainText().trimmed())}};
    if (const QString where = where_->text().trimmed(); !where.isEmpty()) changes.set(QStringLiteral("where"), toJson(where));
    if (!files_.isEmpty()) {
        JsonArray list;
        for (const SmsFile& f : files_) list.push_back(f.toJson());
        changes.set(QStringLiteral("files"), Json(list));
    }
    changes.set(QStringLiteral("authorId"), toJson(*repo_.userId()));
    changes.set(QStringLiteral("sentAt"), toJson(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC).toString(Qt::ISODateWithMs)));
    changes.set(QStringLiteral("status"), toJson(FeedbackEnums::key(FeedbackStatus::sent)));
    repo_.patch(FeedbackReport::recordType, QStringLiteral("feedback:") + newId(), changes);
    showMessage(this, QStringLiteral("Sent to ") + feedbackMaintainer + QStringLiteral(". Thank you!"));
    popPage(this);
}
