/*
 * Draws the travel costs of one month by person and by destination, and below them the whole year
 * month by month. The arrows and the tapped year rows all end in showMonth, which stores the
 * month, tells the owner and asks the RepoBuilder for a rebuild. The rebuild runs build(), which
 * works out the totals from the repo again, so no sums are carried over from one month to the
 * next. The three sections share one row builder and differ only in order, title and what a tap
 * does.
 */
#include "ui/travel/travel_costs_view.h"

#include "model/hangar.h"
#include "model/person.h"
#include "personnel/paycheck.h"
#include "services/repo.h"
#include "travel/travel.h"
#include "travel/travel_totals.h"
#include "ui/travel/travel_parts.h"
#include "ui/widgets/muted_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The lead may be null, and then the text starts at the left edge. Without onTap nothing is
// connected and the row is for reading only. Cost kinds of zero are left out of the second line:
// bookings 300, other 0 and allowance 50 show the trip count, the bookings and the allowance.
QWidget* travelAdminTotalRow(const QString& key, const QString& title, const TravelTotal& total, QWidget* lead,
                             std::function<void()> onTap)
{
    auto* row = new TapArea;
    row->setObjectName(key);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 4, 0, 4);
    if (lead) l->addWidget(lead);
    auto* col = new QVBoxLayout;
    auto* t = new QLabel(title);
    t->setObjectName(QStringLiteral("total-title"));
    col->addWidget(t);
    QStringList parts{counted(total.trips, QStringLiteral("trip"))};
    if (total.bookings > 0) parts << QStringLiteral("bookings ") + Paycheck::formatEuro(total.bookings);
    if (total.otherCosts > 0) parts << QStringLiteral("other ") + Paycheck::formatEuro(total.otherCosts);
    if (total.allowances > 0) parts << QStringLiteral("allowance ") + Paycheck::formatEuro(total.allowances);
    auto* sub = new QLabel(parts.join(QStringLiteral(" · ")));
    sub->setObjectName(QStringLiteral("total-subtitle"));
    sub->setProperty("muted", true);
    col->addWidget(sub);
    l->addLayout(col, 1);
    auto* amount = new QLabel(Paycheck::formatEuro(total.total()));
    amount->setObjectName(QStringLiteral("total-amount"));
    amount->setStyleSheet(QStringLiteral("font-weight: 700;"));
    l->addWidget(amount);
    // The callback waits for the next turn of the event loop. A tap on a month row leads to a
    // rebuild that replaces the rows, and the tapped one should have finished handling its tap by
    // then.
    if (onTap) QObject::connect(row, &TapArea::tapped, row, [onTap] { QTimer::singleShot(0, onTap); });
    return row;
}

// Dearest first. The sort is stable, so entries with equal totals keep the order in which the map
// lists them.
QList<TravelTotal> travelAdminByTotal(const TravelTotalMap& map)
{
    QList<TravelTotal> out = map.entries();
    std::stable_sort(out.begin(), out.end(), [](const TravelTotal& a, const TravelTotal& b) { return a.total() > b.total(); });
    return out;
}

} // namespace

// An empty month becomes the month of today by the repo's clock, not the system's. onMonth is not
// called for this first month; it hears only what goes through showMonth.
TravelCostsView::TravelCostsView(Repo& repo, QString month, std::function<void(const QString&)> onMonth, QWidget* parent)
    : QWidget(parent), repo_(repo),
      month_(month.isEmpty() ? Paycheck::monthOf(todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC))) : month),
      onMonth_(std::move(onMonth))
{
    setObjectName(QStringLiteral("travel-costs"));
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(builder_);
}

// Counts from the first of the month, a day that exists in each month, so addMonths has no day to
// shorten: 2024-12 and 1 give 2025-01, 2024-01 and -1 give 2023-12. If month_ does not form a
// valid date, the view stays where it is.
void TravelCostsView::shift(int months)
{
    const QDate first = QDate::fromString(month_ + QStringLiteral("-01"), Qt::ISODate);
    if (!first.isValid()) return;
    showMonth(Paycheck::monthOf(isoDate(first.addMonths(months))));
}

// The new month is stored and reported before the rebuild is asked for, so build() and an owner
// that recreates the view both start from it.
void TravelCostsView::showMonth(const QString& month)
{
    month_ = month;
    if (onMonth_) onMonth_(month);
    builder_->scheduleRebuild();
}

QWidget* TravelCostsView::build()
{
    // The list can be empty, and first() and last() must not be called on an empty list. The month
    // then has empty totals and the page is still drawn.
    const QStringList dates = Paycheck::datesOf(month_);
    const TravelTotals monthTotals =
        dates.isEmpty() ? TravelTotals{} : TravelLookups::travelTotals(repo_, dates.first(), dates.last());
    // The year is that of the shown month, not of today: 2023-11 gives the range 2023-01-01 to
    // 2023-12-31.
    const QString year = month_.left(4);
    const TravelTotals yearTotals = TravelLookups::travelTotals(repo_, year + QStringLiteral("-01-01"), year + QStringLiteral("-12-31"));
    // The sum in the head is added up from the people's entries, so it agrees with the rows of the
    // first card.
    TravelTotal all;
    for (const TravelTotal& t : monthTotals.people.entries()) {
        all.trips += t.trips;
        all.days += t.days;
        all.bookings += t.bookings;
        all.otherCosts += t.otherCosts;
        all.allowances += t.allowances;
    }
    auto* body = new PageBody(820);
    body->addWidget(monthHead(all));

    auto* people = new SectionCard(QStringLiteral("By person"), {.icon = QStringLiteral("person")});
    people->setObjectName(QStringLiteral("costs-people"));
    const QList<TravelTotal> byPerson = travelAdminByTotal(monthTotals.people);
    if (byPerson.isEmpty()) people->addWidget(mutedLabel(QStringLiteral("No accepted or booked trips leave this month."), QStringLiteral("costs-people-none")));
    for (const TravelTotal& t : byPerson) {
        // The key is a person's id. If its record is gone or is no person, the row stays under a
        // general name and an avatar without a record, so that its costs do not drop out of the
        // list.
        const SyncRecord* r = repo_.get(t.key);
        const bool user = r && r->type == Person::recordType;
        people->addWidget(travelAdminTotalRow(QStringLiteral("costs-person-") + t.key, user ? Person(*r).fullName() : QStringLiteral("Unknown person"), t,
                                              new PersonAvatar(repo_, user ? r : nullptr, 20), {}));
    }
    body->addWidget(people);

    body->addWidget(placesCard(monthTotals));

    auto* months = new SectionCard(QStringLiteral("Year ") + year + QStringLiteral(" by month"), {.icon = QStringLiteral("calendar_month")});
    months->setObjectName(QStringLiteral("costs-year"));
    QList<TravelTotal> byMonth = yearTotals.months.entries();
    // The keys are months written yyyy-mm, so sorting them as text puts them in calendar order.
    // Months without an entry get no row.
    std::sort(byMonth.begin(), byMonth.end(), [](const TravelTotal& a, const TravelTotal& b) { return a.key < b.key; });
    if (byMonth.isEmpty()) months->addWidget(mutedLabel(QStringLiteral("-"), QStringLiteral("costs-year-none")));
    // The tap keeps its own copy of the key, since byMonth is gone once build() returns.
    for (const TravelTotal& t : byMonth)
        months->addWidget(travelAdminTotalRow(QStringLiteral("costs-month-") + t.key, Paycheck::monthLabel(t.key), t, nullptr,
                                              [this, m = t.key] { showMonth(m); }));
    body->addWidget(months);
    return body;
}

// The month between its arrows, with what its trips cost in all.
QWidget* TravelCostsView::monthHead(const TravelTotal& all)
{
    auto* head = new QWidget;
    auto* hl = new QHBoxLayout(head);
    auto* prev = new QToolButton;
    prev->setObjectName(QStringLiteral("costs-previous"));
    prev->setIcon(materialIcon(QStringLiteral("chevron_left")));
    prev->setToolTip(QStringLiteral("Previous month"));
    connect(prev, &QToolButton::clicked, this, [this] { shift(-1); });
    hl->addWidget(prev);
    auto* col = new QVBoxLayout;
    auto* name = new QLabel(Paycheck::monthLabel(month_));
    name->setObjectName(QStringLiteral("costs-month"));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
    col->addWidget(name);
    // The number of trips decides between the two texts; the amount plays no part, so a month with
    // trips that cost nothing still shows its total and its travel days.
    auto* summary = new QLabel(all.trips > 0 ? QStringLiteral("Total ") + Paycheck::formatEuro(all.total()) + QStringLiteral(" · ") +
                                                   QString::number(all.trips) + QStringLiteral(" trips · ") + QString::number(all.days) +
                                                   QStringLiteral(" travel days")
                                             : QStringLiteral("No trips"));
    summary->setObjectName(QStringLiteral("costs-summary"));
    summary->setAlignment(Qt::AlignCenter);
    col->addWidget(summary);
    hl->addLayout(col, 1);
    auto* next = new QToolButton;
    next->setObjectName(QStringLiteral("costs-next"));
    next->setIcon(materialIcon(QStringLiteral("chevron_right")));
    next->setToolTip(QStringLiteral("Next month"));
    connect(next, &QToolButton::clicked, this, [this] { shift(1); });
    hl->addWidget(next);
    return head;
}

// The month's costs by where the trips go: a base, a simulator or other places.
QWidget* TravelCostsView::placesCard(const TravelTotals& totals)
{
    auto* places = new SectionCard(QStringLiteral("By base or simulator"), {.subtitle = QStringLiteral("Where the trips go"), .icon = QStringLiteral("apartment")});
    places->setObjectName(QStringLiteral("costs-places"));
    const QList<TravelTotal> byPlace = travelAdminByTotal(totals.bases);
    if (byPlace.isEmpty()) places->addWidget(mutedLabel(QStringLiteral("-"), QStringLiteral("costs-places-none")));
    for (const TravelTotal& t : byPlace) {
        // An empty key collects the trips that go to no known kind of place. Any other key is
        // looked up as a base record first, then as a simulator, and gets a general title when it
        // is neither.
        QString title = QStringLiteral("Other places");
        if (!t.key.isEmpty()) {
            const SyncRecord* r = repo_.get(t.key);
            if (r && r->type == QLatin1String("base")) title = r->str("name").value_or(QString());
            else if (const std::optional<Simulator> sim = HangarLookups::simulator(repo_, t.key)) title = sim->label();
            else title = QStringLiteral("Unknown base");
        }
        // The empty key is replaced by "other" in the object name, so that this row can be found
        // by name too.
        places->addWidget(travelAdminTotalRow(QStringLiteral("costs-place-") + (t.key.isEmpty() ? QStringLiteral("other") : t.key), title, t, nullptr, {}));
    }
    return places;
}
