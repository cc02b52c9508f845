#pragma once

// The company's landing sites on the operational map: one pin per site in its kind's colour,
// the name label and the site's radius as the map zooms in; and the kind filters that hide
// whole kinds of sites, stored as a short text.

#include "model/kinds.h"
#include "ui/widgets/map_layers.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class LandingSite;
class RecordLookup;

namespace LandingSiteLayer {

QColor kindColor(LandingSiteKind kind);
QString kindIcon(LandingSiteKind kind);
// The colour of a site's pin: grey once closed, else its kind's colour.
QColor pinColour(const LandingSite& site);

// The sites the map draws: every site with a position, by name, less the bases' own sites
// and any site within 80 m of an active base's position.
QList<LandingSite> mapSites(const RecordLookup& lookup);

struct Inputs {
    QList<LandingSite> sites;
    QList<LandingSiteKind> hidden{};
    bool alwaysLabel = false;
    std::optional<QString> pickedId{};
    // A tap on a pin; none leaves taps alone.
    std::function<void(const LandingSite&)> onPick{};
    std::function<void(const LandingSite&, QPoint global)> onOptions{};
};

// Nothing below zoom 9; pins (with labels from 10.5 or always while picking), then the radius
// circles from zoom 11 under them.
QList<MapLayer> layers(const Inputs& inputs, double zoom);

// The zoom band that decides what layers() draws, so the map rebuilds only when it changes.
int zoomBand(double zoom);

} // namespace LandingSiteLayer

namespace SiteKindFilters {

// Kinds in the order they entered the set.
using KindSet = QList<LandingSiteKind>;

// Split at ","; empty pieces skipped; a piece that is no kind's exact key hides "other".
KindSet parse(const QString& text);
QString format(const KindSet& kinds);
QMap<LandingSiteKind, int> count(const QList<LandingSite>& sites);

} // namespace SiteKindFilters

// One chip per kind that has sites, selected while the kind is shown.
class SiteKindFilterRow : public QWidget {
    Q_OBJECT
public:
    SiteKindFilterRow(SiteKindFilters::KindSet hidden, QMap<LandingSiteKind, int> counts,
                      std::function<void(SiteKindFilters::KindSet)> onChange, QWidget* parent = nullptr);
};
