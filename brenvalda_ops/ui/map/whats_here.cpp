/*
 * Builds the panel that describes one point of the map, as a stack of cards for its coordinates,
 * its road or address, our own sites and bases near it, and the aerodromes and navaids around it.
 * The functions in WhatsHere do the sums, wording and choice of icons and colours; the local
 * helpers turn the results into labels, chips, rows and cards. The constructor calls the card
 * methods once, in display order, and they read the shared inputs_. Helpers return widgets without
 * a parent, and the layout that receives them passes them to its owner. After that, just the click
 * handlers run, using the callbacks in inputs_ or the clipboard.
 */
#include "ui/map/whats_here.h"
#include "ui/theme/map_look.h"

#include "flight/flight_log.h"
#include "model/base_places.h"
#include "model/kinds.h"
#include "model/landing_site.h"
#include "model/lookups.h"
#include "planning/geo_formats.h"
#include "ui/shared/map/place_search.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/theme/screen_colours.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace WhatsHere {

// Collects landing sites first and bases second, skips those without a position, and keeps those
// at a distance up to and including nearbyMetres. The result is sorted nearest first, which
// nearbyCard relies on when it shows just the first entries.
QList<WhatsHereNearby> nearby(const RecordLookup& store, const GeoPoint& point)
{
    QList<WhatsHereNearby> out;
    for (const LandingSite& site : LandingSiteLookups::landingSites(store)) {
        const std::optional<GeoPoint> at = site.point();
        if (!at) continue;
        const double d = distanceMetres(point, *at);
        if (d > nearbyMetres) continue;
        // The values are matched by position: bearing, id, kind, metres, name. Several of them are
        // text, so two swapped ones could still compile. The bearing runs from the chosen point
        // towards the site.
        out << WhatsHereNearby{TrackArrows::bearing(point, *at), site.id(), label(site.kind()), d, site.displayName()};
    }
    for (const Base& base : Lookups::bases(store)) {
        const std::optional<GeoPoint> at = BasePlaces::of(base);
        if (!at) continue;
        const double d = distanceMetres(point, *at);
        if (d > nearbyMetres) continue;
        out << WhatsHereNearby{TrackArrows::bearing(point, *at), base.id(), QStringLiteral("Base"), d, base.name()};
    }
    // Stable, so at equal distances the order of collection holds and a site comes before a base.
    std::stable_sort(out.begin(), out.end(), [](const WhatsHereNearby& a, const WhatsHereNearby& b) { return a.metres < b.metres; });
    return out;
}

QString km(double metres)
{
    if (std::isnan(metres) || metres >= 1000) return QString::number(metres / 1000, 'f', 1) + QStringLiteral(" km");
    return QString::number(std::llround(metres)) + QStringLiteral(" m");
}

// Rounds to whole degrees and pads to three digits, so 7.4 reads "007°". The value is not wrapped
// after rounding: 359.6 reads "360°".
QString bearingText(double degrees)
{
    return QStringLiteral("%1\u00b0").arg(std::llround(degrees), 3, 10, QLatin1Char('0'));
}

// Nearer means fuller: 2500 of a range of 10000 gives 0.75. At the edge of the range the sum is 0
// and is raised to 0.04, so a sliver stays visible. The range must not be zero.
double barFill(double metres, double range) { return std::clamp(1 - metres / range, 0.04, 1.0); }

// Moves the formats whose label contains "aviation" to the front and leaves the order otherwise
// unchanged. coordinatesCard shows the first pair as the main row, so this order decides which
// notation is prominent. If no label matches, the first format of GeoFormats leads.
QList<std::pair<QString, QString>> notations(const GeoPoint& point)
{
    QList<std::pair<QString, QString>> first, rest;
    for (const auto& [format, text] : GeoFormats::all(point))
        (label(format).contains(QStringLiteral("aviation")) ? first : rest) << std::pair{label(format), text};
    return first + rest;
}

// Works on the displayed kind, in lower case. The first match wins, so the order matters: a kind
// with both "hospital" and "helipad" in it gets the hospital icon.
QString nearbyIcon(const QString& kind)
{
    const QString k = kind.toLower();
    if (k.contains(u"hospital")) return QStringLiteral("local_hospital");
    if (k.contains(u"base")) return QStringLiteral("home");
    if (k.contains(u"helipad")) return QStringLiteral("flight_land");
    if (k.contains(u"airport")) return QStringLiteral("flight");
    return QStringLiteral("place");
}

// Tests other words than nearbyIcon, so the two must be kept in step by hand when a kind is added.
// "confined" comes before "field", so a confined field is amber and not green. An "airfield" also
// contains "field" and is green; a kind that matches nothing takes the aerodrome colour.
QColor nearbyColour(const QString& kind)
{
    const QString k = kind.toLower();
    if (k.contains(u"hospital")) return MapLook::current().hospital;
    if (k.contains(u"base")) return MapLook::current().accent;
    if (k.contains(u"confined")) return MapLook::current().amber;
    if (k.contains(u"field")) return MapLook::current().green;
    return MapLook::current().aero;
}

// Decides whether an aerodrome gets a charts button. "LIRF" passes; "lirf", "LI12" and an empty
// code do not. The expression is static so that it is built once and not for each aerodrome.
bool chartsCode(const QString& icao)
{
    static const QRegularExpression four(QStringLiteral("^[A-Z]{4}$"));
    return four.match(icao).hasMatch();
}

} // namespace WhatsHere

namespace {

// Starts from the application's font so that the family follows the program. The weight is an int
// so that callers can pass either a QFont constant or a plain number such as 600.
QFont whatsHereFont(double points, int weight = QFont::Normal)
{
    QFont f = QApplication::font();
    f.setPointSizeF(points);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The label has no parent until a layout takes it. Its transparent background lets the card or row
// behind it show through.
QLabel* whatsHereText(const QString& text, double points, const QColor& colour, int weight = QFont::Normal)
{
    auto* l = new QLabel(text);
    l->setFont(whatsHereFont(points, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

QLabel* whatsHereNote(const QString& text)
{
    auto* l = whatsHereText(text, 12, MapLook::current().muted);
    l->setObjectName(QStringLiteral("whats-here-note"));
    l->setWordWrap(true);
    return l;
}

QLabel* whatsHereChip(const QString& icon, const QString& text, const QColor& colour, const QString& tooltip = {})
{
    QString html;
    // The icon is a ligature, a word that the icon font draws as one picture, so it needs its own
    // font family inside the same label.
    if (!icon.isEmpty()) html = QStringLiteral("<span style=\"font-family:'%1'\">%2</span> ")
                                    .arg(materialIconFont(12).family(), materialLigature(icon));
    auto* l = new QLabel(html + text.toHtmlEscaped());
    l->setObjectName(QStringLiteral("whats-here-chip"));
    // Holds the plain text, so a screen reader does not read the icon's markup.
    l->setAccessibleName(text);
    l->setFont(whatsHereFont(11, 600));
    l->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 1px 6px;")
                         .arg(colour.name(), cssColour(colour, 0.15), cssColour(colour, 0.5)));
    if (!tooltip.isEmpty()) l->setToolTip(tooltip);
    return l;
}

// Fill of the distance bar, in the item's colour on dark blue.
class WhatsHereBar : public QWidget {
public:
    // Height is fixed at 3 and the width comes from the layout. The fill is a share of that width,
    // expected between 0 and 1 as barFill gives it.
    WhatsHereBar(double fill, QColor colour) : fill_(fill), colour_(colour) { setFixedHeight(3); }
    double fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), MapLook::current().quiet);
        // Drawn over the ground from the left: at a width of 200 a fill of 0.75 colours 150.
        p.fillRect(QRectF(0, 0, width() * fill_, height()), colour_);
    }

private:
    double fill_;
    QColor colour_;
};

// Frames the children under a heading with an icon. A count of 0 means no number is shown beside
// the title. The children must have been created for this card, as it becomes their parent.
QWidget* whatsHereCard(const QString& icon, const QColor& colour, const QString& title, int count, const QList<QWidget*>& children,
                       const QString& key = {})
{
    auto* card = new QFrame;
    card->setObjectName(key.isEmpty() ? QStringLiteral("whats-here-card") : key);
    card->setAccessibleName(title);
    // The selector uses the object name, which keeps the border and background on the card itself
    // and off the labels inside it. The name therefore has to be set before this line and must be
    // valid in a style sheet.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(card->objectName(), cssColour(MapLook::current().glass, 0.55), cssColour(colour, 0.35)));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconLabel(icon, 16, colour));
    auto* t = whatsHereText(title, 11, MapLook::current().muted, QFont::Bold);
    QFont f = t->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    t->setFont(f);
    head->addWidget(t);
    if (count > 0) {
        auto* pill = whatsHereText(QString::number(count), 10, MapLook::current().glass, QFont::Bold);
        pill->setObjectName(QStringLiteral("whats-here-count"));
        pill->setStyleSheet(mapSheet(QStringLiteral("color: @glass; background: %1; border-radius: 7px; padding: 0 6px;")).arg(colour.name()));
        head->addWidget(pill);
    }
    head->addStretch();
    v->addLayout(head);
    // Adding a child to the layout makes the card its parent, and so its owner.
    for (QWidget* c : children) v->addWidget(c);
    return card;
}

// What one row shows. The distance decides the form: without metres there is no bar, arrow,
// distance or bearing, and the fields bearing and range are not read. The chips and the action are
// bare widgets that belong to the row once whatsHereItem has laid them out. Callers fill the
// fields by name, and C++ requires those names in the order declared here.
struct WhatsHereItemLook {
    QString key;
    QString icon;
    QColor colour;
    QString title;
    QString subtitle;
    QList<QWidget*> chips;
    std::optional<double> metres;
    double bearing = 0;
    double range = 1;
    QWidget* action = nullptr;
};

// Lays out a row in up to three parts: a badge on the left, the texts with chips, bar and action
// in the middle, and the arrow with distance and bearing on the right.
QWidget* whatsHereItem(const WhatsHereItemLook& look)
{
    auto* item = new QFrame;
    item->setObjectName(look.key);
    item->setAccessibleName(look.title);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* badge = new QLabel;
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(materialIconPixmap(look.icon, 18, look.colour, item->devicePixelRatioF()));
    // A radius of 16 on a label of 32 x 32 makes the badge a circle.
    badge->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 16px;")
                             .arg(cssColour(look.colour, 0.18), cssColour(look.colour, 0.6)));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* mid = new QVBoxLayout;
    mid->setSpacing(3);
    auto* title = whatsHereText(look.title, 13, MapLook::current().bright, QFont::Bold);
    title->setObjectName(QStringLiteral("whats-here-title"));
    title->setWordWrap(true);
    mid->addWidget(title);
    if (!look.subtitle.isEmpty()) mid->addWidget(whatsHereText(look.subtitle, 11, MapLook::current().muted));
    if (!look.chips.isEmpty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(5);
        for (QWidget* c : look.chips) chips->addWidget(c);
        chips->addStretch();
        mid->addLayout(chips);
    }
    if (look.metres) mid->addWidget(new WhatsHereBar(WhatsHere::barFill(*look.metres, look.range), look.colour));
    if (look.action) mid->addWidget(look.action, 0, Qt::AlignLeft);
    // The stretch gives the spare width to the middle, which keeps the right-hand part at the edge
    // of the row.
    row->addLayout(mid, 1);
    if (look.metres) {
        auto* right = new QVBoxLayout;
        right->setSpacing(1);
        auto* arrow = new QLabel;
        QPixmap north = materialIconPixmap(QStringLiteral("navigation"), 16, look.colour, item->devicePixelRatioF());
        // The icon points up, and a positive angle turns it clockwise on screen, so a bearing of
        // 90 points right, to the east. The turned picture grows to hold its corners: 16 wide
        // becomes about 23 at 45 degrees.
        arrow->setPixmap(north.transformed(QTransform().rotate(look.bearing), Qt::SmoothTransformation));
        arrow->setAlignment(Qt::AlignCenter);
        right->addWidget(arrow, 0, Qt::AlignRight);
        auto* d = whatsHereText(WhatsHere::km(*look.metres), 12, MapLook::current().bright, QFont::Bold);
        d->setObjectName(QStringLiteral("whats-here-distance"));
        right->addWidget(d, 0, Qt::AlignRight);
        auto* b = whatsHereText(WhatsHere::bearingText(look.bearing), 10, MapLook::current().muted);
        b->setObjectName(QStringLiteral("whats-here-bearing"));
        right->addWidget(b, 0, Qt::AlignRight);
        row->addLayout(right);
    }
    return item;
}

// A button with two labels inside, the format above and the value below. A click copies the value
// alone, without the label.
QWidget* whatsHereCopyRow(QWidget* panel, const QString& value, const QString& label, bool main)
{
    auto* b = new QPushButton;
    b->setObjectName(QStringLiteral("whats-here-copy"));
    b->setAccessibleName(value);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; background: transparent; padding: 2px; }"));
    auto* v = new QVBoxLayout(b);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(0);
    auto* l = whatsHereText(label, 10, MapLook::current().muted);
    // The labels cover the button, so they let mouse events through; otherwise a click on the text
    // would not reach it.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* t = whatsHereText(value, main ? 15 : 13, MapLook::current().bright, main ? QFont::DemiBold : QFont::Normal);
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    v->addWidget(l);
    v->addWidget(t);
    // A push button takes its size from its own text and icon, not from a layout placed in it.
    // Without this minimum the row would be too low for its two lines, and it can be measured only
    // after both are added.
    b->setMinimumHeight(v->sizeHint().height());
    // With the panel as context the connection ends when the panel is deleted, so the message is
    // not shown on a widget that is gone. The value is copied into the handler.
    QObject::connect(b, &QPushButton::clicked, panel, [panel, value] {
        QApplication::clipboard()->setText(value);
        showMessage(panel, QStringLiteral("Copied: ") + value);
    });
    return b;
}

} // namespace

// Takes over the inputs and builds the whole panel at once. The store is used just for the search
// of nearby places and is not kept.
WhatsHerePanel::WhatsHerePanel(const RecordLookup& store, WhatsHereInputs inputs, QWidget* parent)
    : QFrame(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("whats-here"));
    setStyleSheet(QStringLiteral("#whats-here { background: %1; border: 1.2px solid %2; border-radius: 18px; }")
                      .arg(cssColour(MapLook::current().glass, 0.9), cssColour(MapLook::current().accent, 0.6)));
    auto* glow = new QGraphicsDropShadowEffect(this);
    glow->setColor(mapAlpha(MapLook::current().accent, 90));
    glow->setBlurRadius(24);
    // With no offset the shadow spreads evenly on all sides and looks like a glow.
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 10, 10, 12);
    v->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconLabel(QStringLiteral("travel_explore"), 18, MapLook::current().accent));
    head->addWidget(whatsHereText(QStringLiteral("WHAT'S HERE"), 12, MapLook::current().bright, QFont::Bold));
    head->addStretch();
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("whats-here-close"));
    close->setToolTip(QStringLiteral("Close"));
    close->setIcon(materialIcon(QStringLiteral("close"), MapLook::current().bright));
    close->setAutoRaise(true);
    // The panel does not hide or delete itself; that is left to whoever set the callback. Without
    // a callback a click does nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (inputs_.onClose) inputs_.onClose();
    });
    head->addWidget(close);
    v->addLayout(head);

    // Only the cards scroll; the heading and the close button sit outside this area and stay in
    // view.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* body = new QWidget;
    auto* cards = new QVBoxLayout(body);
    cards->setContentsMargins(0, 0, 4, 0);
    cards->setSpacing(10);
    cards->addWidget(coordinatesCard());
    cards->addWidget(roadCard());
    cards->addWidget(nearbyCard(WhatsHere::nearby(store, inputs_.point)));
    addAeroCards(cards);
    // Takes up the space left over, so that few cards stay at the top instead of spreading out.
    cards->addStretch();
    scroll->setWidget(body);
    v->addWidget(scroll, 1);
}

// Shows the first notation large, then the ground height if known, then the remaining notations
// folded away under a button.
QWidget* WhatsHerePanel::coordinatesCard()
{
    const QList<std::pair<QString, QString>> all = WhatsHere::notations(inputs_.point);
    QList<QWidget*> children;
    if (!all.isEmpty()) children << whatsHereCopyRow(this, all.first().second, all.first().first, true);
    // Tests for a value and not for zero, so a point at sea level still shows "Ground 0 m" and an
    // unknown height shows nothing.
    if (inputs_.groundMetres) {
        auto* chips = new QWidget;
        auto* h = new QHBoxLayout(chips);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(5);
        h->addWidget(whatsHereChip({}, QStringLiteral("Ground %1 m").arg(std::llround(*inputs_.groundMetres)), MapLook::current().green));
        // Converted from the exact metres and not from the rounded figure in the chip before. For
        // 152.4 m the chips read 152 m and 500 ft; from 152 it would have been 499.
        h->addWidget(whatsHereChip({}, QStringLiteral("%1 ft").arg(std::llround(*inputs_.groundMetres * 3.28084)), MapLook::current().green));
        h->addStretch();
        children << chips;
    }
    if (all.size() > 1) {
        auto* toggle = new QToolButton;
        toggle->setObjectName(QStringLiteral("whats-here-formats"));
        toggle->setText(QStringLiteral("Other formats"));
        toggle->setCheckable(true);
        toggle->setAutoRaise(true);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setArrowType(Qt::RightArrow);
        toggle->setStyleSheet(QStringLiteral("color: %1;").arg(MapLook::current().muted.name()));
        auto* others = new QWidget;
        others->setObjectName(QStringLiteral("whats-here-other-formats"));
        auto* ov = new QVBoxLayout(others);
        ov->setContentsMargins(0, 0, 0, 0);
        // Starts at 1 because entry 0 is already the main row.
        for (qsizetype i = 1; i < all.size(); ++i) ov->addWidget(whatsHereCopyRow(this, all[i].second, all[i].first, false));
        // Matches the button's starting state, unchecked with the arrow to the right. From here on
        // the toggled handler changes both together.
        others->setVisible(false);
        connect(toggle, &QToolButton::toggled, others, [toggle, others](bool open) {
            others->setVisible(open);
            toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
        children << toggle << others;
    }
    return whatsHereCard(QStringLiteral("my_location"), MapLook::current().accent, QStringLiteral("COORDINATES"), 0, children);
}

// The road name and the address come separately, and either may be missing. The note appears only
// when both are, so an address that is already there shows without waiting for the road.
QWidget* WhatsHerePanel::roadCard()
{
    QList<QWidget*> children;
    // An absent name and an empty one are treated alike from here on.
    const QString road = inputs_.roadName.value_or(QString());
    if (!road.isEmpty()) {
        auto* name = whatsHereText(road, 15, MapLook::current().bright, QFont::Bold);
        name->setObjectName(QStringLiteral("whats-here-road-name"));
        name->setWordWrap(true);
        children << name;
    }
    // Left out when it is the same text as the road name, which would otherwise appear twice. The
    // comparison is exact, so a difference in case or spacing shows both.
    if (!inputs_.address.isEmpty() && inputs_.address != road) {
        auto* address = whatsHereText(inputs_.address, 12, MapLook::current().bright);
        address->setObjectName(QStringLiteral("whats-here-address"));
        address->setWordWrap(true);
        children << address;
    }
    if (road.isEmpty() && inputs_.address.isEmpty())
        children << whatsHereNote(inputs_.roadLoading ? QStringLiteral("Looking for the road ...")
                                                      : QStringLiteral("No road or address found here (or no connection to the server)."));
    return whatsHereCard(QStringLiteral("signpost"), MapLook::current().accent, QStringLiteral("ROAD / ADDRESS"), 0, children,
                         QStringLiteral("whats-here-road"));
}

// Expects the entries nearest first, as WhatsHere::nearby returns them.
QWidget* WhatsHerePanel::nearbyCard(const QList<WhatsHereNearby>& entries)
{
    QList<QWidget*> children;
    // The distance here and in the card's title is fixed text, while the search uses nearbyMetres.
    // A change to that limit has to be made in both texts too.
    if (entries.isEmpty()) children << whatsHereNote(QStringLiteral("No landing site or base of ours within 10 km."));
    // Shows at most 8 rows, while the number beside the title counts all entries: with 12 found it
    // says 12 above 8 rows.
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), 8); ++i) {
        const WhatsHereNearby& e = entries[i];
        // The id in the object name tells rows apart even when two places have the same name. The
        // range is the search limit, so a place at that limit gets the shortest bar.
        children << whatsHereItem({.key = QStringLiteral("whats-here-near-") + e.id, .icon = WhatsHere::nearbyIcon(e.kind),
                                   .colour = WhatsHere::nearbyColour(e.kind), .title = e.name, .subtitle = e.kind,
                                   .metres = e.metres, .bearing = e.bearing, .range = WhatsHere::nearbyMetres});
    }
    return whatsHereCard(QStringLiteral("near_me"), MapLook::current().aero, QStringLiteral("NEARBY (10 KM)"),
                         int(entries.size()), children);
}

// Adds its cards straight to the given layout. Without data it adds a single card that says
// whether the data is still loading or could not be had, and stops; the navaids and the source
// line need the data.
void WhatsHerePanel::addAeroCards(QVBoxLayout* into)
{
    const QColor periwinkle = MapLook::current().airfield;
    const MapAeroData* aero = inputs_.aero;
    if (!aero) {
        into->addWidget(whatsHereCard(QStringLiteral("flight"), periwinkle, QStringLiteral("AERODROMES AND NAVAIDS"), 0,
                                      {whatsHereNote(inputs_.aeroLoading
                                                         ? QStringLiteral("Loading aerodromes and frequencies...")
                                                         : QStringLiteral("Aerodrome data not available (no connection to the server)."))}));
        return;
    }
    const GeoPoint at = inputs_.point;
    // The rows follow the order that airportsNear gives; nothing is sorted here.
    const QList<MapAeroData::Near> airports = aero->airportsNear(at);
    QList<QWidget*> adChildren;
    // An error is shown only when it left no aerodromes at all. The text about 40 km needs
    // aerodromes to have been loaded, so that missing data is not reported as an empty area.
    if (aero->error && aero->airports.isEmpty()) adChildren << whatsHereNote(*aero->error);
    else if (airports.isEmpty() && !aero->airports.isEmpty()) adChildren << whatsHereNote(QStringLiteral("None within 40 km."));
    for (qsizetype i = 0; i < std::min<qsizetype>(airports.size(), 5); ++i) {
        const MapAeroAirport& a = airports[i].airport;
        QList<QWidget*> chips;
        if (a.elevationFt)
            chips << whatsHereChip(QStringLiteral("terrain"), QStringLiteral("%1 ft").arg(std::llround(*a.elevationFt)), MapLook::current().green);
        // Three decimals, so 118.1 reads "118.100". The description goes into the tooltip to keep
        // the chip short.
        for (const MapAeroFrequency& f : a.freqs)
            chips << whatsHereChip({}, f.type + u' ' + QString::number(f.mhz, 'f', 3), MapLook::current().accent, f.description);
        // Stays null when the code does not qualify for charts, and whatsHereItem then leaves the
        // button out.
        QWidget* action = nullptr;
        if (WhatsHere::chartsCode(a.icao)) {
            auto* charts = new QPushButton(QStringLiteral("Open charts ") + a.icao);
            charts->setObjectName(QStringLiteral("whats-here-charts-") + a.icao);
            charts->setIcon(materialIcon(QStringLiteral("map"), MapLook::current().accent));
            charts->setFlat(true);
            charts->setStyleSheet(QStringLiteral("color: %1; text-align: left;").arg(MapLook::current().accent.name()));
            // The code is copied into the handler because the list of airports ends with this
            // method, long before a click.
            connect(charts, &QPushButton::clicked, this, [this, icao = a.icao] {
                if (inputs_.onOpenCharts) inputs_.onOpenCharts(icao);
            });
            action = charts;
        }
        // The object name uses ident, while the title prefers the ICAO code and falls back to
        // ident when that is empty. The distance comes from the search result; the bearing is
        // worked out here, from the chosen point to the aerodrome.
        adChildren << whatsHereItem({.key = QStringLiteral("whats-here-ad-") + a.ident,
                                     .icon = a.type == u"heliport" ? QStringLiteral("flight_land") : QStringLiteral("flight"),
                                     .colour = periwinkle, .title = (a.icao.isEmpty() ? a.ident : a.icao) + QStringLiteral("  ") + a.name,
                                     .subtitle = a.kind(), .chips = chips, .metres = airports[i].metres,
                                     .bearing = TrackArrows::bearing(at, a.point), .range = WhatsHere::airportMetres, .action = action});
    }
    // Counts all aerodromes found, not just the 5 rows at most shown above. The 40 km in the title
    // is fixed text, apart from airportMetres, which scales the bars.
    into->addWidget(whatsHereCard(QStringLiteral("flight"), periwinkle, QStringLiteral("AERODROMES (40 KM)"), int(airports.size()),
                                  adChildren));

    const QColor lilac = MapLook::current().navaid;
    const QList<MapAeroData::NearNavaid> navaids = aero->navaidsNear(at);
    QList<QWidget*> navChildren;
    // As with the aerodromes, the 60 km in the texts has to be kept in step with navaidMetres by
    // hand.
    if (navaids.isEmpty()) navChildren << whatsHereNote(QStringLiteral("None within 60 km."));
    for (qsizetype i = 0; i < std::min<qsizetype>(navaids.size(), 4); ++i) {
        const MapAeroNavaid& n = navaids[i].navaid;
        QList<QWidget*> chips;
        if (!n.frequency.isEmpty()) chips << whatsHereChip({}, n.frequency, MapLook::current().accent);
        if (!n.dmeChannel.isEmpty()) chips << whatsHereChip({}, QStringLiteral("CH ") + n.dmeChannel, MapLook::current().amber);
        // Navaids in different places can share an ident, so the type and the position to four
        // decimals are part of the object name. All four values go in with one arg call, so a
        // percent sign in one of them is not taken for a place marker.
        navChildren << whatsHereItem({.key = QStringLiteral("whats-here-navaid-%1-%2-%3-%4")
                                                 .arg(n.ident, n.type, QString::number(n.point.lat, 'f', 4), QString::number(n.point.lon, 'f', 4)),
                                      .icon = QStringLiteral("cell_tower"), .colour = lilac, .title = n.ident + QStringLiteral("  ") + n.name,
                                      .subtitle = n.type, .chips = chips, .metres = navaids[i].metres,
                                      .bearing = TrackArrows::bearing(at, n.point), .range = WhatsHere::navaidMetres});
    }
    into->addWidget(whatsHereCard(QStringLiteral("cell_tower"), lilac, QStringLiteral("NAVAIDS (60 KM)"), int(navaids.size()),
                                  navChildren));
    into->addWidget(whatsHereCard(QStringLiteral("layers"), MapLook::current().amber, QStringLiteral("AIRSPACES"), 0,
                                  {whatsHereNote(QStringLiteral("Not available yet: they come from the Italian AIP (ENAV), which needs an "
                                                                "ENAV account in the server settings."))}));
    // Stands below the cards, outside any of them, and appears only when there is data whose
    // source can be named.
    into->addWidget(whatsHereNote(QStringLiteral("Source: ") + aero->source +
                                  QStringLiteral(". Not official: check the AIP and NOTAMs before flight.")));
}

