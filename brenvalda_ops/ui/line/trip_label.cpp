/*
 * Builds a trip's label in one pass, in the constructor. The cancellation's decisions are first
 * boiled down to a whole-trip flag, a count of cancelled sectors and a suspended flag; these then
 * pick the colours, the strike-out and which marks join the text in the row. The theme is read
 * during construction, so the colours are those of the look at that moment. The tooltip is put
 * together separately by tip(), straight from the cancellation and not from the flags.
 */
#include "ui/line/trip_label.h"

#include "line/terminal_desk.h"
#include "ui/line/trips.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

// Marks of cancelled and suspended sectors, in the look's status colours as text reads them.
QColor tripRed() { return legibleText(displayThemeOf(nullptr).look.bad); }
QColor tripOrange() { return legibleText(displayThemeOf(nullptr).look.warn); }

// The label comes back without a parent; adding it to a layout is what gives it an owner.
QLabel* tripMark(const QString& text, const QColor& colour, double size, bool heavy = false)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    // Qt refuses pixel sizes of zero or less, hence the floor of 1. Fractions are cut off, so 11.6
    // gives 11 pixels.
    f.setPixelSize(std::max(1, int(size)));
    if (heavy) f.setWeight(QFont::ExtraBold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

} // namespace

TripLabel::TripLabel(const LineTrip& trip, double size, const std::optional<LineCancellation>& cancellation, QWidget* parent)
    : QFrame(parent), trip_(trip)
{
    // Without a cancellation the flags keep their defaults and no mark is drawn. Two cancelled
    // decisions and one suspended one give a count of 2 with suspended_ set.
    if (cancellation) {
        wholly_ = cancellation->allCancelled();
        for (const LineSectorDecision& d : cancellation->decisions) {
            if (d.status.status == PlanDecision::cancelled) ++cancelledSectors_;
            else suspended_ = true;
        }
    }
    colour_ = wholly_ ? displayThemeOf(nullptr).look.bad : tripColor(trip.route);
    // A copy takes the transparency, so colour_ stays as it was for the left bar and for colour().
    QColor fill = colour_;
    // A cancelled trip's red tint stays faint: its red cross must read on it.
    fill.setAlphaF(wholly_ ? 0.05 : 0.18);
    setObjectName(QStringLiteral("trip-label"));
    // The TripLabel selector keeps the tint, bar and rounding off the child labels, which would
    // otherwise inherit a plain declaration.
    setStyleSheet(QStringLiteral("TripLabel { background: rgba(%1,%2,%3,%4); border-left: 3px solid %5; border-radius: 5px; }")
                      .arg(fill.red())
                      .arg(fill.green())
                      .arg(fill.blue())
                      .arg(fill.alphaF())
                      .arg(colour_.name()));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 0, 3, 0);
    h->setSpacing(2);
    auto* text = new QLabel(mainText());
    text->setObjectName(QStringLiteral("trip-text"));
    QFont f = text->font();
    f.setPixelSize(std::max(1, int(size)));
    f.setBold(true);
    f.setStrikeOut(wholly_);
    text->setFont(f);
    // The route's colour is in the bar and the tint; the text takes the page's text colour, which
    // reads on any route colour in every look.
    const QColor ink = displayThemeOf(nullptr).scheme.onSurface;
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name()));
    // Only the text has a stretch factor, so it takes the spare width and pushes the arrow and
    // marks to the right.
    h->addWidget(text, 3);
    if (!trip.route.dir.isEmpty())
        h->addWidget(tripMark(trip.route.dir == u"cw" ? QStringLiteral("↻") : QStringLiteral("↺"), ink, size + 3));
    // The single cross stands for the whole trip, so the sector count and the pause mark are left
    // out here. Otherwise both can show side by side.
    if (wholly_) {
        h->addWidget(tripMark(QStringLiteral("✕"), tripRed(), size + 2));
    } else {
        if (cancelledSectors_ > 0) {
            auto* group = new QWidget;
            group->setObjectName(QStringLiteral("trip-cancelled-sectors"));
            auto* g = new QHBoxLayout(group);
            g->setContentsMargins(0, 0, 0, 0);
            g->setSpacing(1);
            g->addWidget(tripMark(QStringLiteral("✕"), tripRed(), size + 1));
            g->addWidget(tripMark(QString::number(cancelledSectors_), tripRed(), size, true));
            h->addWidget(group);
        }
        if (suspended_) {
            auto* pause = tripMark(QStringLiteral("⏸"), tripOrange(), size + 2);
            pause->setObjectName(QStringLiteral("trip-suspended"));
            h->addWidget(pause);
        }
    }
    h->addStretch(0);
    setToolTip(tip(trip, cancellation));
}

QString TripLabel::mainText() const { return trip_.time + u' ' + trip_.route.code(); }

// Lines come in a fixed order: the trip, the office's cancellation, one line for each crew
// decision, then the handled note.
QString TripLabel::tip(const LineTrip& trip, const std::optional<LineCancellation>& cancellation)
{
    QStringList lines{trip.time + u' ' + trip.route.name};
    if (!cancellation) return lines.join(u'\n');
    if (cancellation->officeCancelled()) {
        const QString reason = LineFlightDesk::cancelReason(cancellation->flight);
        lines.append(QStringLiteral("Cancelled by the office") + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
    // Suspended is tested first, so afterTakeoff only changes the wording of the other decisions.
    // A cancelled sector with route A-B, reason fog and by "crew 2" reads "Cancelled by the crew:
    // A-B (fog), crew 2"; an empty reason or by drops out with its punctuation.
    for (const LineSectorDecision& d : cancellation->decisions) {
        QString line = d.status.status == PlanDecision::suspended ? QStringLiteral("Suspended")
                       : d.afterTakeoff                           ? QStringLiteral("Cancelled after takeoff")
                                                                  : QStringLiteral("Cancelled");
        line += QStringLiteral(" by the crew: ") + d.route();
        if (const QString why = d.status.why(); !why.isEmpty()) line += QStringLiteral(" (") + why + u')';
        if (!d.status.by.isEmpty()) line += QStringLiteral(", ") + d.status.by;
        lines.append(line);
    }
    if (cancellation->handled()) lines.append(QStringLiteral("Handled by the office"));
    return lines.join(u'\n');
}
