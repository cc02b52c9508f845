#include "ui/flight/flight_list.h"

#include "model/helicopter.h"
#include "model/lookups.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "ui/flight/flight_mini_map.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/flight_widgets.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

MyFlightsScreen::MyFlightsScreen(Repo& repo, FlightRecorder* recorder, QWidget* parent)
    : QWidget(parent), repo_(repo), recorder_(recorder)
{
    setObjectName(QStringLiteral("my-flights-screen"));
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    body_ = new QWidget(scroll);
    column_ = new QVBoxLayout(body_);
    scroll->setWidget(body_);
    outer->addWidget(scroll);
    rebuildSoon_.setSingleShot(true);
    rebuildSoon_.setInterval(0);
    connect(&rebuildSoon_, &QTimer::timeout, this, &MyFlightsScreen::rebuild);
    connect(&repo_, &Repo::changed, &rebuildSoon_, qOverload<>(&QTimer::start));
    rebuild();
}

void MyFlightsScreen::rebuild()
{
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    std::vector<FlightLog> logs;
    if (const auto user = repo_.userId())
        for (const FlightLog& log : LandingSiteLookups::flightLogs(repo_, {.recordedBy = *user}))
            if (!log.mergedInto()) logs.push_back(log);
    std::stable_sort(logs.begin(), logs.end(), [](const FlightLog& a, const FlightLog& b) {
        const auto ta = a.firstTime(), tb = b.firstTime();
        if (!ta || !tb) return ta.has_value() && !tb.has_value();
        return *ta > *tb;
    });
    if (logs.empty()) {
        auto* hint = new QLabel(QStringLiteral("Flights you record are kept here, one folder each. They are saved on this "
                                               "device and sync when it reaches the server."), body_);
        hint->setObjectName(QStringLiteral("flights-empty"));
        hint->setWordWrap(true);
        column_->addWidget(hint);
    }
    for (const FlightLog& log : logs) {
        const auto heli = Lookups::helicopter(repo_, log.helicopterId());
        const QString text = formDate(log.date()) + QStringLiteral("  ") + (heli ? heli->registration() : QString()) +
                             QStringLiteral("  ") + flightTime(log.time(FlightEvent::blockOff)) + QStringLiteral("–") +
                             flightTime(log.time(FlightEvent::blockOn));
        auto* row = new QWidget(body_);
        row->setObjectName(QStringLiteral("flight-row-") + log.id());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new FlightMiniMap(repo_, log, 80, row));
        auto* tile = new QPushButton(text, row);
        tile->setObjectName(QStringLiteral("flight-open-") + log.id());
        tile->setMinimumHeight(80);
        const QString id = log.id();
        connect(tile, &QPushButton::clicked, this, [this, id] { openFlight(this, repo_, recorder_, id); });
        line->addWidget(tile, 1);
        column_->addWidget(row);
    }
    column_->addStretch();
}
