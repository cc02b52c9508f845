#include "ui/map/planned_layers.h"

#include "duty/flight_ops.h"
#include "duty/tasking.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/wx_brief.h"
#include "planning/fpl_filing.h"
#include "services/repo.h"
#include "ui/flight/cancel_flight_dialog.h"
#include "ui/flight/preplanned_flights.h"
#include "ui/flight/wx_brief_view.h"
#include "ui/map/flight_plan_page.h"
#include "ui/map/map_screen.h"
#include "ui/map/tasking_bar.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor plannedLayersText = QColor::fromRgba(0xFFE6EEF8);
const QColor plannedLayersMuted = QColor::fromRgba(0xFF8DA2BF);

QColor plannedLayersLilac(double alpha = 1)
{
    QColor c = QColor::fromRgba(PlannedMap::lilac);
    c.setAlphaF(float(alpha));
    return c;
}

QString plannedLayersRegistration(const RecordLookup& lookup, const Tasking& tasking)
{
    const auto heli = Lookups::helicopter(lookup, tasking.helicopterId());
    return heli ? heli->registration() : QString();
}

// The numbered dot of a planned flight's point.
void plannedLayersPaintDot(QPainter& p, const QPointF& centre, int number)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(centre.x() - 10, centre.y() - 10, 20, 20);
    p.setBrush(QColor(0xFF0A1424));
    p.setPen(QPen(plannedLayersLilac(), 2));
    p.drawEllipse(circle);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(plannedLayersText);
    paintLabel(p, circle, Qt::AlignCenter, QString::number(number));
}

// The first point: the registration and time on a dark plate, the dot just below it.
void plannedLayersPaintFirst(QPainter& p, const QRectF& box, const QString& text, bool selected)
{
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width() - 14);
    const double w = metrics.horizontalAdvance(shown) + 14;
    const QRectF plate(box.center().x() - w / 2, box.top() + 2, w, 22);
    p.setBrush(QColor(0xF00A1424));
    p.setPen(QPen(plannedLayersLilac(), selected ? 2 : 1));
    p.drawRoundedRect(plate, 6, 6);
    p.setPen(plannedLayersLilac());
    paintLabel(p, plate, Qt::AlignCenter, shown);
    plannedLayersPaintDot(p, QPointF(box.center().x(), box.top() + 38), 1);
}

QLabel* plannedLayersLabel(const QString& text, const QColor& colour, int pixels, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(colour.name(QColor::HexArgb))
                             .arg(pixels)
                             .arg(bold ? 700 : 400));
    return label;
}

QLabel* plannedLayersIcon(const QString& key, const QString& icon, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    label->setPixmap(materialIconPixmap(icon, size, colour, parent ? parent->devicePixelRatioF() : 1.0));
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

QString plannedLayersWxTip(const WxBrief& brief)
{
    const QStringList reasons = brief.reasonLines();
    return QStringLiteral("Weather ") + label(brief.verdict) + QStringLiteral(": ") + (reasons.isEmpty() ? QString() : reasons.first());
}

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
        auto* when = plannedLayersLabel(PlannedMap::plannedWhen(tasking), plannedLayersLilac(), 12, true, this);
        when->setObjectName(QStringLiteral("planned-when-") + id);
        row->addWidget(when);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(plannedLayersLabel(plannedLayersRegistration(lookup, tasking), plannedLayersText, 13, true, this));
        auto* route = plannedLayersLabel(QString(), plannedLayersMuted, 11, false, this);
        route->setObjectName(QStringLiteral("planned-row-route-") + id);
        route->setText(route->fontMetrics().elidedText(tasking.routeLabel(), Qt::ElideRight, 150));
        route->setToolTip(tasking.routeLabel());
        texts->addWidget(route);
        row->addLayout(texts, 1);
        if (const std::optional<WxBrief> brief = FlightOpsTasking::wxBrief(tasking);
            brief && (brief->verdict == WxVerdict::marginal || brief->verdict == WxVerdict::noGo)) {
            const bool noGo = brief->verdict == WxVerdict::noGo;
            auto* wx = plannedLayersIcon(QStringLiteral("planned-wx-") + id, noGo ? QStringLiteral("block") : QStringLiteral("warning"),
                                         QColor::fromRgba(noGo ? 0xFFFF5A5F : 0xFFFFB547), 18, this);
            wx->setToolTip(plannedLayersWxTip(*brief));
            row->addWidget(wx);
        }
        if (tasking.aroSentAt())
            row->addWidget(plannedLayersIcon(QStringLiteral("planned-aro-sent-") + id, QStringLiteral("mark_email_read"),
                                             QColor::fromRgba(PlannedMap::sentGreen), 18, this));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (selected_) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(plannedLayersLilac(0.12));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        TapArea::paintEvent(event);
    }

private:
    bool selected_ = false;
};

QPushButton* plannedCardButton(const QString& key, const QString& text, const QString& icon, const QString& style, QWidget* parent)
{
    auto* b = new QPushButton(materialIcon(icon, QColor(0x0A, 0x14, 0x24)), text, parent);
    b->setObjectName(key);
    b->setStyleSheet(style);
    return b;
}

} // namespace

namespace PlannedMap {

QList<GeoPoint> plannedLine(const RecordLookup& lookup, const Tasking& tasking)
{
    QList<GeoPoint> line;
    const TaskPoint start = FplFiling::plannedStart(lookup, tasking.helicopterId());
    if (!(start.lat == 0 && start.lon == 0)) line << start.point();
    for (const TaskPoint& p : tasking.points()) line << p.point();
    return line;
}

QString plannedWhen(const Tasking& tasking)
{
    const std::optional<QDateTime> at = tasking.plannedAt();
    if (!at) return {};
    const QDateTime local = toLocal(*at);
    return (tasking.anyTime() ? QStringLiteral("any time") : hhmm(local)) + QLatin1Char(' ') + local.toString(QStringLiteral("dd/MM"));
}

bool weatherWarning(const RecordLookup& lookup)
{
    for (const Tasking& t : TaskingLookups::taskings(lookup, {.activeOnly = true}))
        if (const std::optional<WxBrief> brief = FlightOpsTasking::wxBrief(t))
            if (brief->verdict == WxVerdict::noGo || brief->verdict == WxVerdict::marginal) return true;
    return false;
}

QSet<QString> nextPlannedIds(const RecordLookup& lookup, const QDateTime& now)
{
    QSet<QString> out;
    QSet<QString> seen;
    for (const Tasking& t : TaskingLookups::plannedTaskings(lookup, now)) {
        const QString heli = t.helicopterId();
        if (seen.contains(heli)) continue;
        seen.insert(heli);
        if (!TaskingLookups::activeTasking(lookup, heli, now)) out.insert(t.id());
    }
    return out;
}

QList<MapLayer> plannedLayers(const RecordLookup& lookup, const LayerInputs& inputs)
{
    QList<Tasking> flights;
    for (const Tasking& t : TaskingLookups::plannedTaskings(lookup, inputs.now)) {
        if (inputs.editingId == t.id()) continue;
        if (inputs.keep && !inputs.keep->contains(t.id())) continue;
        flights << t;
    }
    if (flights.isEmpty()) return {};
    MapLayer lines{.key = QStringLiteral("planned-lines")};
    MapLayer markers{.key = QStringLiteral("planned-points")};
    for (const Tasking& t : flights) {
        const bool selected = inputs.selected == t.id();
        if (const QList<GeoPoint> line = plannedLine(lookup, t); line.size() >= 2) {
            lines.lines << MapPolyline{.points = line, .colour = plannedLayersLilac(selected ? 0.35 : 0.18), .width = selected ? 10.0 : 7.0};
            lines.lines << MapPolyline{.points = line, .colour = plannedLayersLilac(), .width = selected ? 3.0 : 2.0,
                                       .dashes = {4, 6}, .fitDashes = true};
        }
        const QString title = plannedLayersRegistration(lookup, t) + QStringLiteral("  ") + plannedWhen(t);
        const QList<TaskPoint> points = t.points();
        for (qsizetype i = 0; i < points.size(); ++i) {
            MapMarker m{.point = points[i].point(), .key = QStringLiteral("planned-point-%1-%2").arg(t.id()).arg(i)};
            if (i == 0) {
                m.size = {170, 52};
                // The dot, 38 px down the box, stands on the point.
                m.offset = QPointF(0, -12);
                m.paint = [title, selected](QPainter& p, const QRectF& box) { plannedLayersPaintFirst(p, box, title, selected); };
            } else {
                const int number = int(i + 1);
                m.size = {26, 26};
                m.paint = [number](QPainter& p, const QRectF& box) { plannedLayersPaintDot(p, box.center(), number); };
            }
            // The record is read again when asked: the store may have replaced it meanwhile.
            if (inputs.onMenu)
                m.onOptions = [menu = inputs.onMenu, store = &lookup, id = t.id()](QPoint global) {
                    if (const SyncRecord* r = store->get(id); r && !r->isDeleted()) menu(Tasking(*r), global);
                };
            markers.markers << m;
        }
    }
    return {lines, markers};
}

void installFlightTabHook(Repo& repo)
{
    PreplannedMap::setShowPlanned([&repo](QWidget* from, const QString& taskingId, bool edit) {
        MapScreen::showPlanned(from, repo, taskingId, edit);
    });
}

} // namespace PlannedMap

PlannedList::PlannedList(const Repo& repo, Options options, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("planned-list"));
    setMaximumSize(300, 260);
    setStyleSheet(QStringLiteral("#planned-list { background: #F00A1424; border: 1px solid %1; border-radius: 12px; }")
                      .arg(plannedLayersLilac(0.6).name(QColor::HexArgb)));
    const QList<Tasking> flights = TaskingLookups::plannedTaskings(repo, options.now);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 6, 8);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    auto* title = plannedLayersLabel(QStringLiteral("PREPLANNED FLIGHTS (%1)").arg(flights.size()), plannedLayersLilac(), 11, true, this);
    title->setObjectName(QStringLiteral("planned-list-title"));
    head->addWidget(title, 1);
    if (options.toggle) {
        auto* toggle = new QToolButton(this);
        toggle->setObjectName(QStringLiteral("map-start-planning"));
        toggle->setAutoRaise(true);
        toggle->setIcon(materialIcon(options.freePlanning ? QStringLiteral("close") : QStringLiteral("add_road"), plannedLayersLilac()));
        toggle->setToolTip(options.freePlanning ? QStringLiteral("Stop planning") : QStringLiteral("Start planning: tap places for a route"));
        connect(toggle, &QToolButton::clicked, this, [toggle = options.toggle] { toggle(); });
        head->addWidget(toggle);
    }
    column->addLayout(head);
    if (flights.isEmpty()) {
        auto* none = plannedLayersLabel(QStringLiteral("None. Plan one with \"Fly to\" and a date and time."), plannedLayersMuted, 12,
                                        false, this);
        none->setObjectName(QStringLiteral("planned-list-empty"));
        none->setWordWrap(true);
        column->addWidget(none);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* rows = new QWidget(scroll);
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    for (const Tasking& t : flights) {
        auto* row = new PlannedListRow(repo, t, options.selected == t.id(), rows);
        connect(row, &TapArea::tapped, this, [select = options.onSelect, store = &repo, id = t.id()] {
            if (const SyncRecord* r = store->get(id); select && r && !r->isDeleted()) select(Tasking(*r));
        });
        list->addWidget(row);
    }
    list->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
}

PlannedCard::PlannedCard(Repo& repo, const Tasking& tasking, Options options, QWidget* parent) : QFrame(parent)
{
    const QString id = tasking.id();
    setObjectName(QStringLiteral("planned-card-") + id);
    setStyleSheet(QStringLiteral("#planned-card-%1 { background: #F00A1424; border: 1px solid %2; border-radius: 14px; }")
                      .arg(QString(id).replace(QLatin1Char(':'), QStringLiteral("\\:")), plannedLayersLilac(0.6).name(QColor::HexArgb)));
    auto* glow = new QGraphicsDropShadowEffect(this);
    glow->setColor(plannedLayersLilac(0.25));
    glow->setBlurRadius(24);
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);
    const QString registration = plannedLayersRegistration(repo, tasking);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 10, 14);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->addWidget(plannedLayersIcon(QString(), QStringLiteral("calendar_month"), plannedLayersLilac(), 20, this));
    QString when;
    if (const auto at = tasking.plannedAt()) {
        const QDateTime local = toLocal(*at);
        when = local.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + (tasking.anyTime() ? QStringLiteral("any time") : hhmm(local));
    }
    auto* title = plannedLayersLabel(registration + QStringLiteral(" · ") + when, plannedLayersText, 16, true, this);
    title->setObjectName(QStringLiteral("planned-card-title"));
    head->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("planned-card-close"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    close->setIcon(materialIcon(QStringLiteral("close"), plannedLayersText));
    connect(close, &QToolButton::clicked, this, [onClose = options.onClose] {
        if (onClose) onClose();
    });
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);

    auto* route = plannedLayersLabel(tasking.routeLabel(), plannedLayersText, 13, false, this);
    route->setObjectName(QStringLiteral("planned-card-route"));
    route->setWordWrap(true);
    column->addWidget(route);

    QStringList status;
    if (const auto person = Lookups::person(repo, tasking.sentBy())) status << QStringLiteral("Planned by ") + person->fullName();
    const std::optional<QDateTime> aro = tasking.aroSentAt();
    if (aro) {
        const QDateTime local = toLocal(*aro);
        status << QStringLiteral("sent to ARO ") + hhmm(local) + QLatin1Char(' ') + local.toString(QStringLiteral("dd/MM/yyyy"));
    } else {
        status << QStringLiteral("not sent to ARO");
    }
    auto* statusLine = plannedLayersLabel(status.join(QStringLiteral(" · ")), aro ? QColor::fromRgba(PlannedMap::sentGreen) : plannedLayersMuted,
                                          12, false, this);
    statusLine->setObjectName(QStringLiteral("planned-card-status"));
    statusLine->setWordWrap(true);
    column->addWidget(statusLine);

    QPointer<PlannedCard> self(this);
    Repo* store = &repo;
    const std::function<void()> closeCard = options.onClose;
    if (const std::optional<WxBrief> brief = FlightOpsTasking::wxBrief(tasking)) {
        std::function<void()> deny;
        if (options.mayTask)
            deny = [self, store, tasking, closeCard]() -> void {
                [](QPointer<PlannedCard> card, Repo& repo, Tasking flight, std::function<void()> done) -> QCoro::Task<> {
                    if (!card) co_return;
                    const bool cancelled = co_await cancelFlight(card, repo, flight, {}, CancelReason::weather);
                    if (cancelled && done) done();
                }(self, *store, tasking, closeCard);
            };
        auto* badge = new WxVerdictBadge(*brief, registration + QLatin1Char(' ') + tasking.routeLabel(), deny, this);
        badge->setObjectName(QStringLiteral("planned-card-wx-") + id);
        column->addWidget(badge, 0, Qt::AlignLeft);
    }

    auto* buttons = new FlowLayout(8, 8);
    if (options.mayTask) {
        auto* edit = plannedCardButton(QStringLiteral("planned-edit-") + id, QStringLiteral("Edit"), QStringLiteral("edit_location_alt"),
                                       mapActionStyle(), this);
        connect(edit, &QPushButton::clicked, this, [onEdit = options.onEdit] {
            if (onEdit) onEdit();
        });
        buttons->addWidget(edit);
    }
    const QString outlined = QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                                            " border-radius: 10px; padding: 7px 12px; }")
                                 .arg(plannedLayersLilac().name());
    auto* fpl = new QPushButton(materialIcon(QStringLiteral("description"), plannedLayersLilac()),
                                aro ? QStringLiteral("Flight plan") : QStringLiteral("Flight plan to ARO"), this);
    fpl->setObjectName(QStringLiteral("planned-aro-") + id);
    fpl->setStyleSheet(outlined);
    connect(fpl, &QPushButton::clicked, this, [this, store, id] { openAroFlightPlan(this, *store, id); });
    buttons->addWidget(fpl);
    if (options.mayTask) {
        auto* cancel = new QPushButton(materialIcon(QStringLiteral("event_busy"), plannedLayersLilac()), QStringLiteral("Cancel flight"), this);
        cancel->setObjectName(QStringLiteral("planned-cancel-") + id);
        cancel->setFlat(true);
        cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 7px 8px; }").arg(plannedLayersLilac().name()));
        connect(cancel, &QPushButton::clicked, this, [self, store, tasking, closeCard] {
            [](QPointer<PlannedCard> card, Repo& repo, Tasking flight, std::function<void()> done) -> QCoro::Task<> {
                if (!card) co_return;
                const bool cancelled = co_await cancelFlight(card, repo, flight);
                if (cancelled && done) done();
            }(self, *store, tasking, closeCard);
        });
        buttons->addWidget(cancel);
    }
    column->addLayout(buttons);
}
