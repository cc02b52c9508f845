/*
 * Shows one entry and, for a manager, edits it in place. build() reads the record by id and fills
 * the title, date, text and attachments from it; each control patches just its own field, so there
 * is no save step. remove() asks first, then deletes the record and closes the page.
 */
#include "ui/sms/sms_entry_page.h"

#include "comms/sms.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/sms/sms_date_field.h"
#include "ui/sms/sms_files.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_parts.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

SmsEntryPage::SmsEntryPage(Repo& repo, const QString& entryId, QWidget* parent) : QWidget(parent), repo_(repo), id_(entryId)
{
    setObjectName(QStringLiteral("sms-entry-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("SMS"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// patch() gets only the changed keys, so editing the date does not carry old values of the title
// or text along.
void SmsEntryPage::write(const FieldChanges& changes) { repo_.patch(SmsEntry::recordType, id_, changes); }

QWidget* SmsEntryPage::build(BuiltPage* page)
{
    const std::optional<SmsEntry> entry = SmsLookups::smsEntry(repo_, id_);
    // The record can disappear while the page is open, for example when it is removed elsewhere,
    // so a missing entry gets a hint instead of being dereferenced.
    if (!entry) {
        page->scaffold()->titleBar()->hide();
        return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Entry not found"));
    }
    // Undoes the hide() above, in case an earlier build with the same scaffold found no entry.
    page->scaffold()->titleBar()->show();
    // An entry whose pageId matches no known page still opens, with a general title and icon.
    const std::optional<SmsPage> smsPage = SmsPage::byId(entry->pageId());
    page->scaffold()->setTitle(smsPage ? smsPage->title : QStringLiteral("SMS"));
    const bool manager = SmsParts::isManager(repo_);
    const SyncRecord& r = entry->record();
    Repo& repo = repo_;
    const QString id = id_;
    QStringList sub;
    if (const SyncRecord* author = repo_.get(r.str("authorId").value_or(QString())); author && author->type == QLatin1String("user"))
        sub << Person(*author).fullName();
    const QString date = r.str("date").value_or(QString());
    if (!date.isEmpty()) sub << formDate(date);
    auto* body = new PageBody(860);
    auto* card = new SectionCard(entry->title(), {.subtitle = sub.join(QStringLiteral(" · ")),
                                                  .icon = smsPage ? SmsTexts::icon(smsPage->section) : QStringLiteral("article")});
    card->setObjectName(QStringLiteral("sms-entry-card"));
    // The callback holds the repo and a copy of the id instead of this, so a late edit does not
    // need the page object. The field starts from the stored title, while the card's heading uses
    // entry->title().
    auto* title = new AutoField(r.str("title").value_or(QString()), [&repo, id](const QString& t) {
        repo.patch(SmsEntry::recordType, id, {{QStringLiteral("title"), toJson(t.trimmed())}});
    }, {.label = QStringLiteral("Title"), .enabled = manager, .inputAt = storeInputAt(repo_)});
    title->setObjectName(QStringLiteral("sms-entry-title"));
    card->addWidget(title);
    card->bodyLayout()->addSpacing(12);
    // A cleared date arrives as nullopt and is written as a null value, not as an empty string.
    card->addWidget(new SmsDateField(repo_, QStringLiteral("Date"), date, manager, [this](std::optional<QString> d) {
        write({{QStringLiteral("date"), d ? toJson(*d) : Json()}});
    }, QStringLiteral("sms-entry-date")));
    auto* text = new AutoField(entry->body(), [&repo, id](const QString& t) {
        repo.patch(SmsEntry::recordType, id, {{QStringLiteral("body"), toJson(t.trimmed())}});
    }, {.label = QStringLiteral("Text"), .lines = 12, .enabled = manager, .inputAt = storeInputAt(repo_)});
    text->setObjectName(QStringLiteral("sms-entry-body"));
    card->addWidget(text);
    card->bodyLayout()->addSpacing(12);
    const QList<SmsFile> files = SmsFile::list(r["files"]);
    // SmsFiles hands over the complete new list, and the whole "files" field is replaced by it.
    card->addWidget(new SmsFiles(repo_, files, manager, [this](const QList<SmsFile>& next) {
        JsonArray list;
        for (const SmsFile& f : next) list.push_back(f.toJson());
        write({{QStringLiteral("files"), Json(list)}});
    }));
    body->addWidget(card);
    if (manager) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("sms-remove-entry"));
        // The local button is also called remove and hides the method, hence this->.
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        auto* h = new QHBoxLayout;
        h->addWidget(remove);
        h->addStretch(1);
        body->columnLayout()->addLayout(h);
    } else if (entry->body().isEmpty() && files.isEmpty()) {
        // Readers get this line only if text and attachments are both missing; a manager sees the
        // empty fields instead.
        body->addWidget(SmsParts::muted(QStringLiteral("No text yet."), QStringLiteral("sms-entry-empty")));
    }
    return body;
}

QCoro::Task<> SmsEntryPage::remove()
{
    // The page may be destroyed while the question is open. The repo and id are copied for use
    // after the wait, and self tells whether the page is still there to close.
    QPointer<SmsEntryPage> self(this);
    Repo& repo = repo_;
    const QString id = id_;
    const std::optional<SmsEntry> entry = SmsLookups::smsEntry(repo_, id_);
    if (!entry) co_return;
    if (!co_await confirm(this, QStringLiteral("Remove ") + entry->title() + u'?', QStringLiteral("It leaves the SMS for everyone."),
                          QStringLiteral("Remove")))
        co_return;
    // Once confirmed, the removal goes ahead even if the page has gone; only closing it depends on
    // self.
    repo.remove(SmsEntry::recordType, id);
    if (self) popPage(self);
}
