/*
 * Sorts the follow-up actions into three lists and shows them under headings that carry their
 * counts. The constructor hands build() to a BuiltPage as a callback, and build() reads the store
 * afresh on each call, so the lists are not kept between builds. Who is signed in decides both the
 * sorting and whether the button for a new action appears.
 */
#include "ui/sms/sms_actions_page.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_parts.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/page_body.h"

#include <QVBoxLayout>

SmsActionsPage::SmsActionsPage(Repo& repo, bool followUps, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("sms-actions-page"));
    auto* page = new BuiltPage(repo, followUps ? QStringLiteral("Follow-ups") : QStringLiteral("Follow-up Actions"),
                               [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QWidget* SmsActionsPage::build(BuiltPage* page)
{
    const std::optional<Person> me = repo_.signedInPerson();
    const bool manager = me && SmsRules::canManage(*me);
    const QString today = SmsParts::today(repo_);
    QList<SmsAction> mine, open, done;
    for (const SmsAction& a : SmsLookups::smsActions(repo_)) {
        // The done test comes first, so a finished action leaves the reader's own list even when
        // it was assigned to them. With nobody signed in, mine stays empty and unfinished actions
        // fall through to open.
        if (a.done()) done.append(a);
        else if (me && a.assigneeId() == me->id()) mine.append(a);
        else open.append(a);
    }
    // Both branches call setFab, so the result follows the present role and not what an earlier
    // call set.
    if (manager)
        page->setFab(QStringLiteral("add"), QStringLiteral("New action"), QStringLiteral("sms-new-action"), [this] { newSmsAction(this, repo_); });
    else page->setFab(QString(), QString(), QString(), {});
    auto* body = new PageBody(860, {12, 12, 12, 90});
    const auto section = [&](const QString& key, const QString& title, const QList<SmsAction>& list, const QColor& colour,
                             QWidget* none) {
        auto* heading = new GearHeading(title, static_cast<int>(list.size()), colour);
        heading->setObjectName(key);
        body->addWidget(heading);
        if (list.isEmpty() && none) {
            none->setObjectName(key + QStringLiteral("-none"));
            body->addWidget(none);
        } else {
            // The placeholder has no parent until it is added to the body, so one that is not
            // shown must be freed here; deleting null does nothing.
            delete none;
        }
        for (const SmsAction& a : list) body->addWidget(smsActionRow(repo_, a, today, true));
    };
    section(QStringLiteral("sms-actions-mine"), QStringLiteral("For you"), mine, mine.isEmpty() ? SmsColours::hint() : SmsColours::tolerable(),
            mine.isEmpty() ? new GearRow(QStringLiteral("Nothing for you"), {.subtitle = QStringLiteral("Actions given to you show up here.")}) : nullptr);
    section(QStringLiteral("sms-actions-open"), QStringLiteral("Open"), open, SmsColours::hint(),
            open.isEmpty() ? new GearRow(QStringLiteral("No open actions")) : nullptr);
    // Unlike the two sections above, this one loses even its heading when it is empty.
    if (!done.isEmpty()) section(QStringLiteral("sms-actions-done"), QStringLiteral("Done"), done, SmsColours::hint(), nullptr);
    return body;
}
