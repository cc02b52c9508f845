/*
 * Shows one section of the safety system as a list of rows, one for each page of the section, and
 * opens the page whose row is tapped. The constructor hands build to a BuiltPage as a callback,
 * and build asks the repo for the counts each time it runs.
 */
#include "ui/sms/sms_section_page.h"

#include "services/repo.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_pages.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"

#include <QLabel>
#include <QVBoxLayout>

SmsSectionPage::SmsSectionPage(Repo& repo, SmsSection section, QWidget* parent) : QWidget(parent), repo_(repo), section_(section)
{
    setObjectName(QStringLiteral("sms-section-page"));
    auto* page = new BuiltPage(repo, SmsSections::title(section), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QWidget* SmsSectionPage::build(BuiltPage* page)
{
    page->setActions({new IconLabel(SmsTexts::icon(section_), 22, SmsTexts::colour(section_))});
    auto* body = new PageBody(760);
    auto* sub = new QLabel(SmsSections::subtitle(section_));
    sub->setProperty("muted", true);
    body->addWidget(sub);
    for (const SmsPage& p : SmsSections::pages(section_)) {
        const int count = SmsLookups::smsPageCount(repo_, p);
        // Analysis and matrix pages are lit even at a count of 0; any other kind needs a count of
        // at least 1.
        const bool lit = count > 0 || p.kind == SmsPageKind::analysis || p.kind == SmsPageKind::matrix;
        auto* ring = new QLabel;
        ring->setObjectName(QStringLiteral("sms-ring"));
        ring->setFixedSize(13, 13);
        ring->setProperty("lit", lit);
        ring->setStyleSheet(QStringLiteral("border: 2.4px solid %1; border-radius: 6px;").arg((lit ? SmsTexts::colour(section_) : SmsColours::hint()).name()));
        // The tap handler holds its own copy of p, so it does not depend on the list looped over
        // here.
        auto* row = new GearRow(p.title, {.subtitle = SmsTexts::hint(p, count), .leading = ring, .onTap = [this, p] { openSmsPage(this, repo_, p); }});
        row->setObjectName(QStringLiteral("sms-page-") + p.pageId);
        body->addWidget(row);
    }
    return body;
}
