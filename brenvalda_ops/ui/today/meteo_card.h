#pragma once

// The Duty tab's weather card: the duty's weather and NOTAM briefing as the company server
// fetched it into the duty's weather record, and a button that asks the server to fetch it
// again. The card writes no record: the weather record and the duty's "meteoId" arrive by
// synchronisation.

#include "model/duty.h"
#include "model/meteo.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class Repo;
class RepoBuilder;

namespace MeteoCardText {

// The section's summary line; without a record the hint that the weather comes at duty start.
QString summary(const std::optional<Meteo>& meteo);
// The warning beside the title; empty when there is nothing to warn of.
QString warning(const std::optional<Meteo>& meteo);
// One line per station, for the first three: its METAR, or the station and ": no METAR".
QStringList metarLines(const Meteo& meteo);

} // namespace MeteoCardText

class MeteoCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownStations = 3;

    // nullptr when the duty's activity is missing or has no weather form.
    static MeteoCard* make(Repo& repo, const Duty& duty, QWidget* parent = nullptr);

    bool busy() const { return busy_; }

private:
    MeteoCard(Repo& repo, QString dutyId, QWidget* parent);
    QWidget* build();
    void refresh();

    Repo& repo_;
    QString dutyId_;
    RepoBuilder* builder_ = nullptr;
    bool busy_ = false;
};
