#pragma once

// A landing site to read: name, kind, position, radius, notes, overlaps and its procedures, in
// a bottom sheet; and the strip of a site's procedure chips that the list rows show too.

#include "model/landing_site.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <vector>

class Procedure;
class Repo;

namespace LandingSiteSheet {
// "Helipad  ·  46.5000N 11.2500E  ·  radius 250 m"
QString summaryLine(const LandingSite& site);
// "Overlaps with A, B."; empty without overlaps.
QString overlapLine(const std::vector<LandingSite>& overlapping);
// "Approach vision" for a site card, else the name, else the procedure's label.
QString chipLabel(const Procedure& procedure);
} // namespace LandingSiteSheet

// The procedures of one site as chips; with canAdd a button for a new one after them.
class SiteProcedures : public QWidget {
    Q_OBJECT
public:
    SiteProcedures(Repo& repo, const LandingSite& site, bool canAdd, bool compact, QWidget* parent = nullptr);

    bool isEmpty() const { return empty_; }

private:
    bool empty_ = true;
};

// Shows the sheet of the site as it is now; completes when the sheet closes.
QCoro::Task<> showLandingSite(QWidget* context, Repo& repo, const LandingSite& site, std::vector<LandingSite> overlapping);
