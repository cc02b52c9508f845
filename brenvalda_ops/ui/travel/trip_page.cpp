/*
 * Builds the page of one trip: a titled scaffold around a TripView, which gets a callback that
 * closes the page.
 */
#include "ui/travel/trip_page.h"

#include "ui/travel/trip_view.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QVBoxLayout>

TripPage::TripPage(Repo& repo, const QString& tripId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trip-page"));
    view_ = new TripView(repo, tripId, [this] {
        // Without a stack, or with nothing to go back to, the page stays.
        if (auto* stack = PageStack::of(this); stack && stack->canPop()) popPage(this);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Trip"), view_));
}
