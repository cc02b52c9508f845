/*
 * Lists the entries of one safety page and lets a manager add another. BuiltPage calls build() for
 * the content, which reads the entries from the repo afresh, so the widget keeps nothing but the
 * repo and its page. Both a tap on a row and the add button lead to SmsEntryPage, which is given
 * only the record's id.
 */
#include "ui/sms/sms_entries_page.h"

#include "comms/sms.h"
#include "model/ids.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_entry_page.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_parts.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QVBoxLayout>

SmsEntriesPage::SmsEntriesPage(Repo& repo, SmsPage page, QWidget* parent) : QWidget(parent), repo_(repo), page_(std::move(page))
{
    setObjectName(QStringLiteral("sms-entries-page"));
    auto* built = new BuiltPage(repo, page_.title, [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(built);
}

QWidget* SmsEntriesPage::build(BuiltPage* page)
{
    const bool manager = SmsParts::isManager(repo_);
    if (manager)
        page->setFab(QStringLiteral("add"), QStringLiteral("New entry"), QStringLiteral("sms-add-entry"), [this] {
            // The role is checked again at the tap, because it may have changed since the button
            // was built.
            if (!SmsParts::isManager(repo_)) return;
            const QString id = QStringLiteral("smsEntry:") + newId();
            // The record must exist before the page is pushed, since SmsEntryPage looks it up by
            // id. It therefore stays in the list even if the user goes straight back.
            repo_.patch(SmsEntry::recordType, id,
                         {{QStringLiteral("pageId"), toJson(page_.pageId)},
                          {QStringLiteral("date"), toJson(SmsParts::today(repo_))},
                          {QStringLiteral("authorId"), toJson(*repo_.userId())}});
            pushPage(this, new SmsEntryPage(repo_, id));
        });
    else page->setFab(QString(), QString(), QString(), {});
    const QList<SmsEntry> entries = SmsLookups::smsEntries(repo_, page_.pageId);
    const QColor colour = SmsTexts::colour(page_.section);
    // This return comes after setFab, so a manager has the add button on an empty page too.
    if (entries.isEmpty())
        return new EmptyHint(SmsTexts::icon(page_.section),
                             manager ? QStringLiteral("Nothing here yet: add the first entry.") : QStringLiteral("Nothing here yet"));
    auto* body = new PageBody(860, {12, 12, 12, 90});
    auto* heading = new GearHeading(SmsSections::title(page_.section), static_cast<int>(entries.size()), colour);
    heading->setObjectName(QStringLiteral("sms-entries-heading"));
    body->addWidget(heading);
    for (const SmsEntry& e : entries) {
        QStringList sub;
        const SyncRecord& r = e.record();
        if (const QString date = r.str("date").value_or(QString()); !date.isEmpty()) sub << formDate(date);
        // An author id that finds no record, or one that is not a user, just leaves the name out.
        if (const SyncRecord* author = repo_.get(r.str("authorId").value_or(QString())); author && author->type == QLatin1String("user"))
            sub << Person(*author).fullName();
        const int files = static_cast<int>(SmsFile::list(r["files"]).size());
        if (files > 0) sub << counted(files, QStringLiteral("attachment"));
        // Only the first line of the text is shown: "Scope\nDetails" gives "Scope".
        if (!e.body().isEmpty()) sub << e.body().section(u'\n', 0, 0);
        auto* row = new GearRow(e.title(), {.subtitle = sub.join(QStringLiteral(" · ")), .dot = colour});
        row->setObjectName(QStringLiteral("sms-entry-") + e.id());
        // The id is copied because e refers to an element of a list that is gone when the tap
        // comes.
        connect(row, &TapArea::tapped, this, [this, id = e.id()] { pushPage(this, new SmsEntryPage(repo_, id)); });
        body->addWidget(row);
    }
    return body;
}
