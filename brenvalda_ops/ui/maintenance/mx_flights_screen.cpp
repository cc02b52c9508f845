/*
 * Builds the page that lists the maintenance flights, one tappable row per flight, inside an
 * MxScreen that fills the widget. The callback handed to MxScreen reads the flights from the repo
 * and adds the rows, so the list shows the records as they stand when it runs. Tapping a row
 * pushes a detail page built from the flight's duty id. The screen itself writes nothing to the
 * repo.
 */
#include "ui/maintenance/mx_flights_screen.h"

#include "maintenance/maintenance_flight.h"
#include "ui/maintenance/mx_flight_detail.h"
#include "ui/maintenance/mx_flight_parts.h"
#include "model/lookups.h"
#include "model/roles.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/mx_screen.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "ui/widgets/scope_banner.h"
#include "util/dates.h"

#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTextLayout>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

MxFlightsScreen::MxFlightsScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-flights-screen"));
    // The callback keeps the repo by reference, so the repo must outlive this screen.
    screen_ = new MxScreen(repo, QStringLiteral("Maintenance flight"), [&repo](MxScreen*, QVBoxLayout* page) {
        const QList<MaintenanceFlight> flights = MaintenanceFlight::all(repo);
        if (flights.isEmpty())
            page->addWidget(new EmptyHint(QStringLiteral("build"), QStringLiteral("No maintenance flights yet. The crew starts one in the "
                                                                                   "Duty tab: Maintenance flight.")));
        for (const MaintenanceFlight& f : flights) {
            // Outcome, route and file count are added only when present: a flight without an
            // outcome but with a route and two files shows the route and "2 file(s)".
            QStringList sub;
            if (const auto o = f.outcome()) sub << label(*o);
            if (const auto route = f.data(repo, QStringLiteral("route")).value()) sub << *route;
            if (const int n = int(f.files().size()); n > 0) sub << QString::number(n) + QStringLiteral(" file(s)");
            auto* row = new ListEntry(formDate(f.duty().date()) + QStringLiteral(" · ") + mxFlightHeli(repo, f.duty(), QStringLiteral("No helicopter")),
                                      {.icon = QStringLiteral("build"), .subtitle = sub.join(QStringLiteral(" · ")),
                                       .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
            // The tap comes after the list of flights is gone, so the handler keeps the duty id by
            // value and not f.
            const QString id = f.duty().id();
            row->setObjectName(QStringLiteral("mx-flight-") + id);
            QObject::connect(row, &ListEntry::tapped, row, [row, &repo, id] { pushPage(row, new MxFlightDetail(repo, id)); });
            page->addWidget(row);
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}
