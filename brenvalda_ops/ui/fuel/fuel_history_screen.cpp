/*
 * Fills a page with every fuel uplift the repo knows, as tiles in one card, or with a hint when
 * there are none. The builder fetches the list on each run.
 */
#include "ui/fuel/fuel_history_screen.h"

#include "flight/fuel_uplift_values.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/fuel/fuel_parts.h"
#include "ui/fuel/fuel_widgets.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/page_body.h"

#include <QVBoxLayout>

FuelHistoryScreen::FuelHistoryScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fuel-history-screen"));
    page_ = new BuiltPage(repo, QStringLiteral("All fuel uplifts"), [&repo](BuiltPage*) -> QWidget* {
        // The tiles keep the order in which the lookup returns the uplifts; nothing is sorted here
        // or in fuelScreenList.
        const QList<FuelUplift> uplifts = Lookups::fuelUplifts(repo);
        if (uplifts.isEmpty()) return new EmptyHint(kFuelPumpIcon, QStringLiteral("No fuel uplift recorded yet."));
        auto* body = new PageBody(900);
        body->addWidget(fuelScreenList(repo, uplifts));
        body->columnLayout()->addStretch();
        return body;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}
