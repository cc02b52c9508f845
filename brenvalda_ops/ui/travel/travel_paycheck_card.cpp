/*
 * Shows the trips that tripsForPaycheck assigns to a person and month, with the sum of their
 * allowances. It is filled once in the constructor and does not follow the repo, so a later change
 * shows only in a newly built card.
 */
#include "ui/travel/travel_paycheck_card.h"

#include "personnel/paycheck.h"
#include "services/repo.h"
#include "travel/travel_totals.h"
#include "ui/travel/travel_actions.h"
#include "ui/travel/trip_page.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/counted.h"

#include <QLabel>
#include <QVBoxLayout>

TravelPaycheckCard::TravelPaycheckCard(Repo& repo, const QString& userId, const QString& month, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paycheck-travel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QList<Trip> trips = TravelLookups::tripsForPaycheck(repo, userId, month);
    if (trips.isEmpty()) {
        // An explicitly hidden child stays hidden when its parent is shown, so an empty card takes
        // no room on the paycheck.
        hide();
        return;
    }
    double allowances = 0;
    // A trip without an allowance adds nothing but still counts and gets a row with a dash:
    // allowances of 50 and none show 50 over two trips.
    for (const Trip& t : trips) allowances += t.allowance() ? t.allowance()->toDouble() : 0;
    auto* card = new SectionCard(QStringLiteral("Travel"),
                                 {.subtitle = QStringLiteral("Travel allowance ") + Paycheck::formatEuro(allowances) + QStringLiteral(" · ") +
                                              counted(trips.size(), QStringLiteral("trip")),
                                  .icon = QStringLiteral("luggage")});
    layout->addWidget(card);
    for (const Trip& t : trips) {
        auto* amount = new QLabel(t.allowance() ? Paycheck::formatEuro(t.allowance()->toDouble()) : QStringLiteral("-"));
        amount->setObjectName(QStringLiteral("paycheck-travel-amount"));
        auto* row = new ListEntry(TravelLookups::tripRoute(repo, t), {.icon = meansIcon(t.means()), .subtitle = tripDates(t), .trailing = amount});
        row->setObjectName(QStringLiteral("paycheck-travel-") + t.id());
        // The id is copied because the list of trips ends with the constructor.
        connect(row, &TapArea::tapped, this, [this, &repo, id = t.id()] { pushPage(this, new TripPage(repo, id)); });
        card->addWidget(row);
    }
}
