/*
 * Shows the store's hazards under a counted heading and lets safety managers add one. The
 * constructor hosts a BuiltPage, and the content comes from build(), which that page calls back
 * with itself so the floating button can be set along with the body. Adding writes a new record to
 * the store first and then opens a HazardPage on its id.
 */
#include "ui/sms/hazards_page.h"

#include "model/ids.h"
#include "services/repo.h"
#include "ui/sms/hazard_page.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_parts.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"

#include <QVBoxLayout>

HazardsPage::HazardsPage(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("sms-hazards-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("Hazard Risk Register"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QWidget* HazardsPage::build(BuiltPage* page)
{
    const bool manager = SmsParts::isManager(repo_);
    if (manager)
        page->setFab(QStringLiteral("add"), QStringLiteral("New hazard"), QStringLiteral("sms-add-hazard"), [this] {
            // The role is read again at the tap instead of trusting the one found at build time,
            // so a button left over from an earlier role adds nothing.
            if (!SmsParts::isManager(repo_)) return;
            const QString id = QStringLiteral("hazard:") + newId();
            repo_.patch(Hazard::recordType, id, {{QStringLiteral("title"), toJson(QStringLiteral("New hazard"))}, {QStringLiteral("status"), "open"}});
            pushPage(this, new HazardPage(repo_, id));
        });
    else page->setFab(QString(), QString(), QString(), {});
    const QList<Hazard> hazards = SmsLookups::hazards(repo_);
    if (hazards.isEmpty())
        return new EmptyHint(QStringLiteral("warning_amber"),
                             manager ? QStringLiteral("No hazards yet: add the first one.") : QStringLiteral("No hazards yet"));
    // Read once per build, so the rows are all judged against the same day.
    const QString today = SmsParts::today(repo_);
    auto* body = new PageBody(860, {12, 12, 12, 90});
    auto* heading = new GearHeading(QStringLiteral("Hazards"), static_cast<int>(hazards.size()), SmsColours::hint());
    heading->setObjectName(QStringLiteral("sms-hazards-heading"));
    body->addWidget(heading);
    for (const Hazard& h : hazards) body->addWidget(smsHazardRow(repo_, h, today));
    return body;
}
