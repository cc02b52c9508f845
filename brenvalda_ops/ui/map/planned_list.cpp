/*
 * Shows the waiting flights as a small panel: a title with their number, an optional planning
 * toggle, and a scrolling list of rows. The constructor queries the store once and builds
 * everything from that result, so the panel is a snapshot and has to be rebuilt to show later
 * changes. Rows carry only display data; a tap goes back to the store by id and passes the current
 * record to onSelect.
 */
#include "ui/map/planned_list.h"
#include "ui/theme/map_look.h"

#include "duty/flight_ops.h"
#include "duty/tasking.h"
#include "model/lookups.h"
#include "model/wx_brief.h"
#include "services/repo.h"
#include "ui/map/planned_layers.h"
#include "ui/map/planned_parts.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Only the first reason is given, to keep the tip to one line of thought.
QString plannedLayersWxTip(const WxBrief& brief)
{
    const QStringList reasons = brief.reasonLines();
    return QStringLiteral("Weather ") + label(brief.verdict) + QStringLiteral(": ") + (reasons.isEmpty() ? QString() : reasons.first());
}

// One flight as a tappable row: time, registration over route, then the warning icons. It has no
// logic for the tap itself; PlannedList connects the tapped signal it inherits.
class PlannedListRow : public TapArea {
public:
    PlannedListRow(const RecordLookup& lookup, const Tasking& tasking, bool selected, QWidget* parent) : TapArea(parent)
    {
        const QString id = tasking.id();
        setObjectName(QStringLiteral("planned-row-") + id);
        setCursor(Qt::PointingHandCursor);
        selected_ = selected;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(8);
        auto* when = PlannedParts::label(PlannedMap::plannedWhen(tasking), PlannedParts::lilac(), 12, true, this);
        when->setObjectName(QStringLiteral("planned-when-") + id);
        row->addWidget(when);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(PlannedParts::label(PlannedParts::registration(lookup, tasking), PlannedParts::text(), 13, true, this));
        // The label is created empty because its own font metrics are needed to cut the route to
        // 150 px. The tooltip carries the full route.
        auto* route = PlannedParts::label(QString(), PlannedParts::muted(), 11, false, this);
        route->setObjectName(QStringLiteral("planned-row-route-") + id);
        route->setText(route->fontMetrics().elidedText(tasking.routeLabel(), Qt::ElideRight, 150));
        route->setToolTip(tasking.routeLabel());
        texts->addWidget(route);
        row->addLayout(texts, 1);
        // Only marginal and no-go verdicts get an icon, amber and red; with any other verdict, or
        // no briefing, the row stays without one.
        if (const std::optional<WxBrief> brief = FlightOpsTasking::wxBrief(tasking);
            brief && (brief->verdict == WxVerdict::marginal || brief->verdict == WxVerdict::noGo)) {
            const bool noGo = brief->verdict == WxVerdict::noGo;
            auto* wx = PlannedParts::icon(QStringLiteral("planned-wx-") + id, noGo ? QStringLiteral("block") : QStringLiteral("warning"),
                                         noGo ? MapLook::current().red : MapLook::current().amber, 18, this);
            wx->setToolTip(plannedLayersWxTip(*brief));
            row->addWidget(wx);
        }
        if (tasking.aroSentAt())
            row->addWidget(PlannedParts::icon(QStringLiteral("planned-aro-sent-") + id, QStringLiteral("mark_email_read"),
                                             MapLook::current().green, 18, this));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The highlight is painted before the base class paints, so whatever TapArea draws comes
        // on top of it. The painter is confined to this block and is finished before
        // TapArea::paintEvent runs, since two painters must not be active on one widget.
        if (selected_) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(PlannedParts::lilac(0.12));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        TapArea::paintEvent(event);
    }

private:
    bool selected_ = false;
};

} // namespace

// The options are not stored: callbacks are copied into the connections, and now, selected and
// freePlanning are used only while building. The repo is kept by address for the taps and must
// outlive the list.
PlannedList::PlannedList(const Repo& repo, Options options, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("planned-list"));
    // A limit, not a fixed size: a short list stays small, and a long one scrolls inside 260 px.
    setMaximumSize(300, 260);
    setStyleSheet(mapSheet(QStringLiteral("#planned-list { background: @glass/f0; border: 1px solid %1; border-radius: 12px; }"))
                      .arg(PlannedParts::lilac(0.6).name(QColor::HexArgb)));
    // The same query result feeds both the number in the title and the rows, so the two agree.
    const QList<Tasking> flights = TaskingLookups::plannedTaskings(repo, options.now);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 6, 8);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    auto* title = PlannedParts::label(QStringLiteral("PREPLANNED FLIGHTS (%1)").arg(flights.size()), PlannedParts::lilac(), 11, true, this);
    title->setObjectName(QStringLiteral("planned-list-title"));
    head->addWidget(title, 1);
    // Without a toggle callback there is no button at all. freePlanning only chooses its icon and
    // tip, so a change of mode needs a new panel.
    if (options.toggle) {
        auto* toggle = new QToolButton(this);
        toggle->setObjectName(QStringLiteral("map-start-planning"));
        toggle->setAutoRaise(true);
        toggle->setIcon(materialIcon(options.freePlanning ? QStringLiteral("close") : QStringLiteral("add_road"), PlannedParts::lilac()));
        toggle->setToolTip(options.freePlanning ? QStringLiteral("Stop planning") : QStringLiteral("Start planning: tap places for a route"));
        // Inside the lambda, toggle is the copied callback and hides the button of the same name.
        // It is called unchecked because the enclosing condition has already ruled out an empty
        // one.
        connect(toggle, &QToolButton::clicked, this, [toggle = options.toggle] { toggle(); });
        head->addWidget(toggle);
    }
    column->addLayout(head);
    // An empty list ends here with a hint and no scroll area; code added after this block does not
    // run in that case.
    if (flights.isEmpty()) {
        auto* none = PlannedParts::label(QStringLiteral("None. Plan one with \"Fly to\" and a date and time."), PlannedParts::muted(), 12,
                                        false, this);
        none->setObjectName(QStringLiteral("planned-list-empty"));
        none->setWordWrap(true);
        column->addWidget(none);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the rows take the width of the viewport, which matters because the horizontal scroll
    // bar is off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the rows widget would otherwise paint their own background over the panel's
    // glass.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* rows = new QWidget(scroll);
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    for (const Tasking& t : flights) {
        auto* row = new PlannedListRow(repo, t, options.selected == t.id(), rows);
        // Captures the id instead of the tasking, so a tap reports the record as it is now. If it
        // was deleted since the list was built, or no onSelect was given, the tap does nothing.
        connect(row, &TapArea::tapped, this, [select = options.onSelect, store = &repo, id = t.id()] {
            if (const SyncRecord* r = store->get(id); select && r && !r->isDeleted()) select(Tasking(*r));
        });
        list->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay together at the top instead of spreading out.
    list->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
}

