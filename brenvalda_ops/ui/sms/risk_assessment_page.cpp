/*
 * Builds the page on which a tap in the risk matrix filters the hazards and safety reports below
 * it. The constructor wraps a BuiltPage that calls build() for its content. build() reads the
 * records from the repo, draws the matrix and, when selected_ holds a cell code, lists the
 * matching rows. A tap changes selected_ and schedules a rebuild, so the choice has to live on the
 * page rather than in the widgets that build() makes.
 */
#include "ui/sms/risk_assessment_page.h"

#include "safety/safety_stats.h"
#include "services/repo.h"
#include "ui/sms/risk_matrix.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_parts.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"

#include <QVBoxLayout>

RiskAssessmentPage::RiskAssessmentPage(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("sms-assessment-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("Risk Assessment"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QWidget* RiskAssessmentPage::build(BuiltPage* page)
{
    const QList<Occurrence> reports = SmsLookups::occurrences(repo_);
    const QList<Hazard> hazards = SmsLookups::hazards(repo_);
    const QString today = SmsParts::today(repo_);
    auto* body = new PageBody(860);
    auto* card = new SectionCard(QStringLiteral("Risk matrix"),
                                 {.subtitle = QStringLiteral("Open hazards (residual risk when set) and safety reports. Tap a cell to see them."),
                                  .icon = QStringLiteral("grid_on")});
    card->addWidget(new RiskMatrix(SmsStats::matrix(reports, hazards), selected_, [this, page](RiskIndex index) {
        // Tapping the selected cell again clears the choice; another cell replaces it. The matrix
        // got its selection by value, so the new one shows only after the rebuild.
        selected_ = selected_ == index.code() ? std::nullopt : std::optional(index.code());
        page->builder()->scheduleRebuild();
    }));
    card->bodyLayout()->addSpacing(10);
    card->addWidget(smsRiskLegend());
    body->addWidget(card);
    if (selected_) {
        QList<QWidget*> rows;
        // A hazard needs a current risk to match, hence the test before the dereference; closed
        // hazards are left out.
        for (const Hazard& h : hazards)
            if (h.status() != HazardStatus::closed && h.current() && h.current()->code() == *selected_) rows.append(smsHazardRow(repo_, h, today));
        for (const Occurrence& o : reports)
            if (o.risk() && o.risk()->code() == *selected_) rows.append(smsOccurrenceRow(repo_, o, true));
        // Rows are collected before the heading is made because it shows how many there are.
        auto* heading = new GearHeading(QStringLiteral("Risk ") + *selected_, static_cast<int>(rows.size()), SmsColours::hint());
        heading->setObjectName(QStringLiteral("sms-cell-heading"));
        body->addWidget(heading);
        if (rows.isEmpty()) {
            auto* none = new GearRow(QStringLiteral("Nothing in this cell"));
            none->setObjectName(QStringLiteral("sms-cell-empty"));
            body->addWidget(none);
        }
        for (QWidget* w : rows) body->addWidget(w);
    }
    return body;
}
