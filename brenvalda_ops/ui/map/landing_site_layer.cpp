/*
 * Builds the map layers for landing sites and the row of chips that filters them by kind. mapSites
 * chooses the sites from the records, and layers turns those of kinds not hidden into circles and
 * pins for a given zoom; a pin's callback later draws it through siteLayerPaintPin. Zoom steps at
 * 9, 10.5 and 11 decide whether pins, labels and circles appear. The kind set holds hidden kinds,
 * not shown ones: SiteKindFilters converts it to and from text, and SiteKindFilterRow edits it and
 * reports the result.
 */
#include "ui/map/landing_site_layer.h"
#include "ui/theme/map_look.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"

#include "flight/flight_log.h"
#include "model/base.h"
#include "model/base_places.h"
#include "model/landing_site.h"
#include "model/lookups.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QToolButton>

#include <memory>

namespace {

// What a pin needs for painting, copied into its callback so that the site itself is not needed
// then. The icon colour is fixed when layers() runs, while the ring and label read the current
// look at paint time, so a change of look calls for new layers.
struct SitePinLook {
    QString icon;
    QColor colour;
    QString label;
    bool labels = false;
    bool picked = false;
};

// Works from the top down: an icon of 18, 22 with labels or 24 when picked, a ring 4 wider on each
// side if picked, then the label 2 below.
void siteLayerPaintPin(QPainter& p, const QRectF& box, const SitePinLook& look)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double size = look.picked ? 24 : (look.labels ? 22 : 18);
    const double disc = look.picked ? size + 8 : size;
    // With a label the icon sits at the top to leave room below; without one it is centred in
    // height. In a box 26 high, a plain icon of 18 starts at 4. A picked one with a label starts
    // at 4 too, its ring fills 0 to 32 and the label starts at 34.
    const QRectF iconBox(box.center().x() - size / 2, box.top() + (disc - size) / 2 + (look.labels ? 0 : (box.height() - disc) / 2), size, size);
    if (look.picked) {
        const QRectF ring = iconBox.adjusted(-4, -4, 4, 4);
        QColor fill = MapLook::current().accent;
        fill.setAlphaF(0.25f);
        p.setBrush(fill);
        p.setPen(QPen(MapLook::current().accent, 2.5));
        p.drawEllipse(ring);
    }
    // A soft black shadow keeps the icon readable over any tile.
    paintMaterialIcon(p, iconBox.translated(0, 1), look.icon, mapAlpha(MapLook::current().shadow, 140));
    paintMaterialIcon(p, iconBox, look.icon, look.colour);
    if (!look.labels) return;
    QFont font = p.font();
    font.setPixelSize(11);
    font.setWeight(look.picked ? QFont::ExtraBold : QFont::Normal);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // The 10 taken off here returns as padding in the width below, so the label never exceeds the
    // box: 140 for text in a box of 150.
    const QString text = metrics.elidedText(look.label, Qt::ElideRight, box.width() - 10);
    const double w = metrics.horizontalAdvance(text) + 10;
    const QRectF tag(box.center().x() - w / 2, box.top() + disc + 2, w, metrics.height() + 2);
    p.setBrush(MapLook::current().glass);
    p.setPen(look.picked ? QPen(MapLook::current().accent, 1.5) : Qt::NoPen);
    p.drawRoundedRect(tag, 4, 4);
    p.setPen(MapLook::current().text);
    paintLabel(p, tag, Qt::AlignCenter, text);
}

} // namespace

namespace LandingSiteLayer {

// The fallback after the switch serves other and any value outside the enum.
QColor kindColor(LandingSiteKind kind)
{
    switch (kind) {
    case LandingSiteKind::base:
    case LandingSiteKind::airport: return MapLook::current().aero;
    case LandingSiteKind::hospital: return MapLook::current().hospital;
    case LandingSiteKind::helipad: return MapLook::current().accent;
    case LandingSiteKind::confined: return MapLook::current().amber;
    case LandingSiteKind::field: return MapLook::current().green;
    case LandingSiteKind::other: break;
    }
    return MapLook::current().muted;
}

// Pins and filter chips both take their icon from here, so they stay alike.
QString kindIcon(LandingSiteKind kind)
{
    switch (kind) {
    case LandingSiteKind::base: return QStringLiteral("home_work_outlined");
    case LandingSiteKind::airport: return QStringLiteral("local_airport");
    case LandingSiteKind::hospital: return QStringLiteral("local_hospital_outlined");
    case LandingSiteKind::helipad: return QStringLiteral("hexagon_outlined");
    case LandingSiteKind::confined: return QStringLiteral("crop_free");
    case LandingSiteKind::field: return QStringLiteral("grass");
    case LandingSiteKind::other: break;
    }
    return QStringLiteral("place_outlined");
}

// Closing a site changes only the pin's colour. Its icon stays that of the kind, and so does the
// colour of its circle in layers().
QColor pinColour(const LandingSite& site) { return site.closed() ? MapLook::current().muted : kindColor(site.kind()); }

// Leaves out sites that repeat a base, either by their id prefix or by lying close to one. A base
// without a position cannot hide a site by distance.
QList<LandingSite> mapSites(const RecordLookup& lookup)
{
    QList<GeoPoint> basePoints;
    for (const Base& base : Lookups::bases(lookup))
        if (const auto at = BasePlaces::of(base)) basePoints << *at;
    QList<LandingSite> out;
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup)) {
        if (site.id().startsWith(QLatin1String("landingSite:base-"))) continue;
        // The site must have a position by now: it is dereferenced here and again in layers().
        const GeoPoint at = *site.point();
        bool nearBase = false;
        for (const GeoPoint& b : basePoints)
            if (distanceMetres(at, b) < 80) nearBase = true;
        if (!nearBase) out << site;
    }
    return out;
}

// The edges are those layers() tests, so within one band the same inputs give the same layers.
// Change them in both places. A zoom of 10.5 belongs to band 2, since the lower edge is included.
int zoomBand(double zoom)
{
    if (zoom < 9) return 0;
    if (zoom < 10.5) return 1;
    if (zoom < 11) return 2;
    return 3;
}

QList<MapLayer> layers(const Inputs& inputs, double zoom)
{
    if (zoom < 9) return {};
    QList<LandingSite> visible;
    for (const LandingSite& s : inputs.sites)
        if (!inputs.hidden.contains(s.kind())) visible << s;
    // alwaysLabel brings labels down to zoom 9 but no further, because of the return above.
    const bool labels = inputs.alwaysLabel || zoom >= 10.5;
    QList<MapLayer> out;
    if (zoom >= 11) {
        MapLayer circles{.key = QStringLiteral("site-circles")};
        for (const LandingSite& s : visible) {
            QColor fill = kindColor(s.kind()), border = fill;
            fill.setAlphaF(0.04f);
            border.setAlphaF(0.4f);
            circles.circles << MapCircle{.centre = *s.point(), .radiusMetres = s.radius(), .fill = fill, .border = border, .borderWidth = 0.8};
        }
        out << circles;
    }
    // Added even when no site is visible, so from zoom 9 the result is never an empty list.
    MapLayer pins{.key = QStringLiteral("site-pins")};
    for (const LandingSite& s : visible) {
        const SitePinLook look{.icon = kindIcon(s.kind()), .colour = pinColour(s), .label = s.routeName(), .labels = labels,
                               .picked = inputs.pickedId == s.id()};
        // The sizes leave room for the layout in siteLayerPaintPin, with 20 more in height for a
        // label. look is captured by value because the callback runs after this loop has ended.
        MapMarker m{.point = *s.point(), .size = {150, labels ? 46.0 : 26.0}, .key = QStringLiteral("map-site-") + s.id(),
                    .paint = [look](QPainter& p, const QRectF& box) { siteLayerPaintPin(p, box, look); }};
        // The site and the callback are copied, since the local list is gone by the time of a tap.
        // Without a callback no handler is set, as calling an empty std::function would throw.
        if (inputs.onPick) m.onTap = [pick = inputs.onPick, s] { pick(s); };
        if (inputs.onOptions) m.onOptions = [options = inputs.onOptions, s](QPoint global) { options(s, global); };
        // Only the icon (and its label) takes the pointer, not the whole wide box.
        m.hitBox = QRectF(150 / 2.0 - 40, 0, 80, labels ? 46.0 : 26.0);
        pins.markers << m;
    }
    out << pins;
    return out;
}

} // namespace LandingSiteLayer

namespace SiteKindFilters {

// An unknown piece counts as other, so two unknown pieces still give a single entry. Order follows
// first appearance, and empty text gives an empty set, which hides nothing.
KindSet parse(const QString& text)
{
    KindSet out;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const LandingSiteKind kind = tryParseLandingSiteKind(piece).value_or(LandingSiteKind::other);
        if (!out.contains(kind)) out << kind;
    }
    return out;
}

// Writes the comma-separated form that parse reads, in the order of the set.
QString format(const KindSet& kinds)
{
    QStringList keys;
    for (LandingSiteKind k : kinds) keys << key(k);
    return keys.join(QLatin1Char(','));
}

// A kind without sites has no entry at all, which the filter row reads as 0.
QMap<LandingSiteKind, int> count(const QList<LandingSite>& sites)
{
    QMap<LandingSiteKind, int> out;
    for (const LandingSite& s : sites) ++out[s.kind()];
    return out;
}

} // namespace SiteKindFilters

// Makes a chip per kind that has sites. The counts are those given here and do not follow later
// changes.
SiteKindFilterRow::SiteKindFilterRow(SiteKindFilters::KindSet hidden, QMap<LandingSiteKind, int> counts,
                                     std::function<void(SiteKindFilters::KindSet)> onChange, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("map-site-kinds"));
    // The row may stay open across changes: each chip works on the current set.
    auto state = std::make_shared<SiteKindFilters::KindSet>(hidden);
    auto* flow = new FlowLayout(this, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (LandingSiteKind kind : allLandingSiteKinds) {
        const int n = counts.value(kind);
        // A kind without sites gets no chip, but if it was hidden it stays in the shared set and
        // is still reported.
        if (n <= 0) continue;
        auto* chip = new QToolButton(this);
        chip->setObjectName(QStringLiteral("map-site-kind-") + key(kind));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIcon(materialIcon(LandingSiteLayer::kindIcon(kind), LandingSiteLayer::kindColor(kind)));
        chip->setIconSize(QSize(16, 16));
        chip->setText(label(kind) + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')'));
        chip->setCheckable(true);
        // Checked means shown, the reverse of the set. It is set before the signal is connected,
        // so building the row does not call onChange.
        chip->setChecked(!hidden.contains(kind));
        // Colours from the look: a shown kind is filled as every chosen chip is.
        styleFromLook(chip, [](const DisplayTheme& theme) {
            return QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 4px 8px; }").arg(theme.scheme.outline.name());
        });
        // The chips share one set through the shared pointer, so a second click builds on the
        // first. onChange receives the whole set of hidden kinds, not just the kind that changed.
        connect(chip, &QToolButton::toggled, this, [state, kind, onChange](bool shown) {
            if (shown) state->removeAll(kind);
            else if (!state->contains(kind)) *state << kind;
            if (onChange) onChange(*state);
        });
        flow->addWidget(chip);
    }
}
