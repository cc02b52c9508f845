/*
 * Builds the board of flights: a counts line, filter chips and one row for each flight that passes
 * the filter. Content is not updated in place: rebuild() discards the old widgets and makes new
 * ones, at construction and whenever setFilter() is called. One FlightOps::overview() call feeds
 * the counts, the warning colour and the rows. row() joins rowTimes() and rowMain() and decides
 * whether the flight may be cancelled, which rowMain() also uses for the weather badge. The
 * functions in FlightsBoardText hold the text and colour rules and work without a widget.
 */
#include "ui/map/flights_board.h"
#include "ui/theme/map_look.h"

#include "duty/tasking.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/flight/cancel_flight_dialog.h"
#include "ui/flight/wx_brief_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

QString label(FlightsFilter filter)
{
    switch (filter) {
    case FlightsFilter::all: return QStringLiteral("All");
    case FlightsFilter::now: return QStringLiteral("Now");
    case FlightsFilter::planned: return QStringLiteral("Planned");
    case FlightsFilter::closed: return QStringLiteral("Done / cancelled");
    }
    return {};
}

QString key(FlightsFilter filter)
{
    switch (filter) {
    case FlightsFilter::all: return QStringLiteral("all");
    case FlightsFilter::now: return QStringLiteral("now");
    case FlightsFilter::planned: return QStringLiteral("planned");
    case FlightsFilter::closed: return QStringLiteral("closed");
    }
    return {};
}

namespace FlightsBoardText {

bool shows(FlightsFilter filter, FlightStage stage)
{
    switch (filter) {
    case FlightsFilter::all: return true;
    // A flight counts as now once it is tasked or on duty, not just in the air, so a tasked one
    // shows here and not under planned.
    case FlightsFilter::now: return stage == FlightStage::flying || stage == FlightStage::tasked || stage == FlightStage::onDuty;
    case FlightsFilter::planned: return stage == FlightStage::planned;
    case FlightsFilter::closed: return stage == FlightStage::done || stage == FlightStage::cancelled;
    }
    return false;
}

namespace {
bool flightsBoardClosed(FlightStage stage) { return stage == FlightStage::done || stage == FlightStage::cancelled; }
} // namespace

int weatherWarnings(const QList<FlightOpsEntry>& entries)
{
    int n = 0;
    for (const FlightOpsEntry& e : entries) {
        // A finished or cancelled flight raises no warning, whatever its weather. Of a planned
        // no-go, a flying marginal and a cancelled no-go flight, two count; an entry without a
        // weather result does not.
        if (flightsBoardClosed(e.stage)) continue;
        const auto wx = e.wx();
        if (wx && (wx->verdict == WxVerdict::noGo || wx->verdict == WxVerdict::marginal)) ++n;
    }
    return n;
}

QString countsLine(const QList<FlightOpsEntry>& entries)
{
    // rebuild() passes the entries unfiltered, so the line stays the same whichever chip is
    // chosen. Done and cancelled flights have no figure, so the numbers need not add up to the
    // number of entries.
    const auto count = [&](FlightStage s) {
        return QString::number(std::count_if(entries.begin(), entries.end(), [s](const FlightOpsEntry& e) { return e.stage == s; }));
    };
    QStringList parts{count(FlightStage::flying) + QStringLiteral(" flying"), count(FlightStage::tasked) + QStringLiteral(" tasked"),
                      count(FlightStage::onDuty) + QStringLiteral(" on duty"), count(FlightStage::planned) + QStringLiteral(" planned")};
    if (const int w = weatherWarnings(entries); w > 0)
        parts << counted(w, QStringLiteral("weather warning"));
    return parts.join(QStringLiteral(" · "));
}

QString crewLine(const RecordLookup& lookup, const QStringList& crew)
{
    QStringList names;
    for (const QString& id : crew) {
        const SyncRecord* r = lookup.get(id);
        // An id that is unknown or belongs to another kind of record is skipped, so the line can
        // hold fewer names than there are ids. When no name is left, the fallback text is
        // returned.
        if (!r || r->type != Person::recordType) continue;
        const Person p(*r);
        const QString last = p.lastName().trimmed();
        const QString name = last.isEmpty() ? p.fullName().trimmed() : last;
        if (!name.isEmpty()) names << name;
    }
    return names.isEmpty() ? QStringLiteral("Crew not known yet") : names.join(QStringLiteral(", "));
}

// The row's edge bar and its stage text share this colour; a value outside the cases gets the same
// muted colour as a finished flight.
QColor stageColour(FlightStage stage)
{
    const MapLook& look = MapLook::current();
    switch (stage) {
    case FlightStage::planned: return look.lilac;
    case FlightStage::tasked: return look.accent;
    case FlightStage::flying: return look.green;
    case FlightStage::onDuty: return look.teal;
    case FlightStage::done: return look.muted;
    case FlightStage::cancelled: return look.red;
    }
    return look.muted;
}

} // namespace FlightsBoardText

namespace {

// A row with the stage's bar painted on its left edge.
class FlightsBoardRow : public TapArea {
public:
    FlightsBoardRow(QColor bar, QWidget* parent) : TapArea(parent), bar_(bar) { setHighlight(true); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        TapArea::paintEvent(event);
        QPainter p(this);
        p.fillRect(QRect(0, 0, 4, height()), bar_);
    }

private:
    QColor bar_;
};

// Sizes in logical pixels, so that the 62-pixel time column holds "PLANNED" and "any time".
QLabel* flightsBoardLabel(const QString& text, int pixels, QWidget* parent, int weight = QFont::Normal, double spacing = 0)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(pixels);
    f.setWeight(QFont::Weight(weight));
    if (spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    l->setFont(f);
    return l;
}

} // namespace

// The repo is held by reference and must outlive the board. The layout has to exist before
// rebuild() runs, since the content is added to it. An empty now function means the current time.
FlightsBoard::FlightsBoard(Repo& repo, QSet<QString> airborne, Open onOpen, QWidget* parent, std::function<QDateTime()> now)
    : QWidget(parent), repo_(repo), airborne_(std::move(airborne)), onOpen_(std::move(onOpen)), now_(std::move(now))
{
    setObjectName(QStringLiteral("flights-board"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void FlightsBoard::setFilter(FlightsFilter filter)
{
    filter_ = filter;
    rebuild();
}

void FlightsBoard::rebuild()
{
    // A chip's click gets here through setFilter() while the chip, a descendant of content_, is
    // still sending its signal, so the old content must not be deleted directly. deleteLater()
    // waits for the event loop, and hiding the content keeps it from showing beside the new one
    // until then.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout_->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // One moment serves the whole rebuild, so the overview and the day check in the rows cannot
    // disagree around midnight.
    const QDateTime now = now_ ? now_() : QDateTime::currentDateTimeUtc();
    const auto person = repo_.signedInPerson();
    const bool mayTask = person && TaskingRules::canTask(*person);
    const QList<FlightOpsEntry> entries = FlightOps::overview(repo_, airborne_, now);
    const DisplayTheme& theme = displayThemeOf(this);

    auto* counts = flightsBoardLabel(FlightsBoardText::countsLine(entries), 12, content_);
    counts->setObjectName(QStringLiteral("flights-counts"));
    const bool warn = FlightsBoardText::weatherWarnings(entries) > 0;
    counts->setStyleSheet(QStringLiteral("color: %1;").arg((warn ? MapLook::current().amber : theme.scheme.onSurfaceVariant).name()));
    column->addWidget(counts);

    auto* chipsArea = new QScrollArea(content_);
    chipsArea->setFrameShape(QFrame::NoFrame);
    chipsArea->setWidgetResizable(true);
    chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chips = new QWidget(chipsArea);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    for (const FlightsFilter f : allFlightsFilters) {
        auto* chip = new QPushButton(label(f), chips);
        chip->setObjectName(QStringLiteral("flights-filter-") + key(f));
        chip->setCheckable(true);
        // Clicking a checkable button flips its own state, so a click on the chosen chip would
        // uncheck it. The rebuild that follows makes new chips with the state taken from filter_.
        chip->setChecked(f == filter_);
        chip->setProperty("chip", true);
        connect(chip, &QPushButton::clicked, this, [this, f] { setFilter(f); });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    chipsArea->setWidget(chips);
    // The chips scroll sideways when they do not fit. The height is pinned to theirs plus 4
    // pixels, as a scroll area would otherwise claim vertical room of its own.
    chipsArea->setFixedHeight(chips->sizeHint().height() + 4);
    column->addWidget(chipsArea);

    int shown = 0;
    for (const FlightOpsEntry& e : entries) {
        if (!FlightsBoardText::shows(filter_, e.stage)) continue;
        column->addWidget(row(e, mayTask, now));
        ++shown;
    }
    if (shown == 0) {
        auto* none = new QLabel(QStringLiteral("Nothing here."), content_);
        none->setObjectName(QStringLiteral("flights-nothing"));
        column->addWidget(none);
    }
    column->addStretch(1);
}

QWidget* FlightsBoard::row(const FlightOpsEntry& entry, bool mayTask, const QDateTime& now)
{
    const DisplayTheme& theme = displayThemeOf(this);
    const QColor colour = FlightsBoardText::stageColour(entry.stage);
    // True only when a tasking is present; the cancel button here and the weather badge in
    // rowMain() rely on that when they dereference entry.tasking.
    const bool mayCancel = entry.tasking && entry.tasking->isActive() && mayTask;
    auto* row = new FlightsBoardRow(colour, content_);
    row->setObjectName(QStringLiteral("flight-row-") + entry.id());
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 6, 6, 6);
    h->addWidget(rowTimes(entry, colour, theme, now, row));
    h->addWidget(rowMain(entry, mayCancel, theme, row), 1);
    if (mayCancel) {
        auto* cancel = new QToolButton(row);
        cancel->setObjectName(QStringLiteral("flight-cancel-") + entry.tasking->id());
        cancel->setIcon(materialIcon(QStringLiteral("cancel"), theme.scheme.error));
        cancel->setToolTip(QStringLiteral("Cancel this flight"));
        cancel->setAutoRaise(true);
        // The tasking is copied into the handler because the entry belongs to a list local to
        // rebuild() and is gone by the time of a click. The tap handler below copies the entry for
        // the same reason.
        connect(cancel, &QToolButton::clicked, this, [this, tasking = *entry.tasking] { cancelFlight(this, repo_, tasking); });
        h->addWidget(cancel, 0, Qt::AlignTop);
    }
    connect(row, &TapArea::tapped, this, [this, entry] {
        if (onOpen_) onOpen_(entry);
    });
    return row;
}

QWidget* FlightsBoard::rowTimes(const FlightOpsEntry& entry, const QColor& colour, const DisplayTheme& theme, const QDateTime& now,
                                QWidget* row)
{
    auto* left = new QWidget(row);
    // 62 wide, unless this machine's fonts need more for the longest stage.
    QLabel* probe = flightsBoardLabel(QString(), 10, nullptr, QFont::Black, 1);
    // The probe must keep the size, weight and spacing of the stage label below, or the width
    // would not fit it. If the word measures 70, the column becomes 72 wide; at 55 it stays 62.
    const int longest = QFontMetrics(probe->font()).horizontalAdvance(QStringLiteral("CANCELLED")) + 2;
    delete probe;
    left->setFixedWidth(std::max(62, longest));
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(1);
    auto* stage = flightsBoardLabel(label(entry.stage).toUpper(), 10, left, QFont::Black, 1);
    stage->setObjectName(QStringLiteral("flight-stage"));
    stage->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    lv->addWidget(stage);
    if (entry.time) {
        const QDateTime local = toLocal(*entry.time);
        auto* time = flightsBoardLabel(entry.anyTime ? QStringLiteral("any time") : hhmm(local), 15, left, QFont::Bold);
        time->setObjectName(QStringLiteral("flight-time"));
        lv->addWidget(time);
        // Both dates are taken in local time, as the day can differ from UTC: 23:30 UTC is already
        // the next day at UTC+2. A flight of today shows no date, while an "any time" flight of
        // another day does.
        if (local.date() != toLocal(now).date()) {
            auto* day = flightsBoardLabel(formDate(isoDate(local)), 10, left);
            day->setObjectName(QStringLiteral("flight-day"));
            day->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
            lv->addWidget(day);
        }
    }
    lv->addStretch(1);
    return left;
}

QWidget* FlightsBoard::rowMain(const FlightOpsEntry& entry, bool mayCancel, const DisplayTheme& theme, QWidget* row)
{
    auto* main = new QWidget(row);
    auto* mv = new QVBoxLayout(main);
    mv->setContentsMargins(0, 0, 0, 0);
    mv->setSpacing(2);
    auto* first = new QHBoxLayout;
    const auto heli = Lookups::helicopter(repo_, entry.helicopterId);
    const QString registration = heli ? heli->registration() : QStringLiteral("Helicopter");
    auto* reg = flightsBoardLabel(registration, 12, main, QFont::Black, 1.2);
    reg->setObjectName(QStringLiteral("flight-registration"));
    first->addWidget(reg);
    const bool closed = entry.stage == FlightStage::done || entry.stage == FlightStage::cancelled;
    // Closed flights get no badge here; a cancelled one can still show the weather kept with its
    // tasking, through addCancelReason().
    if (const auto wx = entry.wx(); wx && !closed) {
        std::function<void()> deny;
        // Without the right to cancel, deny stays empty. Otherwise it calls the same
        // cancelFlight() as the row's button, but with weather passed as the reason.
        if (mayCancel) {
            deny = [this, tasking = *entry.tasking] {
                cancelFlight(this, repo_, tasking, {}, CancelReason::weather);
            };
        }
        auto* badge = new WxVerdictBadge(*wx, registration + u' ' + entry.route, deny, main);
        badge->setObjectName(QStringLiteral("flight-wx-") + entry.id());
        first->addWidget(badge);
    }
    first->addStretch(1);
    mv->addLayout(first);
    if (!entry.route.isEmpty()) {
        auto* route = flightsBoardLabel(entry.route, 12, main);
        route->setObjectName(QStringLiteral("flight-route"));
        route->setWordWrap(true);
        mv->addWidget(route);
    }
    auto* crew = flightsBoardLabel(FlightsBoardText::crewLine(repo_, entry.crew), 11, main);
    crew->setObjectName(QStringLiteral("flight-crew"));
    crew->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    mv->addWidget(crew);
    if (entry.stage == FlightStage::cancelled && entry.tasking) addCancelReason(*entry.tasking, mv, main);
    return main;
}

void FlightsBoard::addCancelReason(const Tasking& tasking, QVBoxLayout* mv, QWidget* main)
{
    auto* reason = flightsBoardLabel(FlightOpsTasking::cancelLabel(tasking), 11, main);
    reason->setObjectName(QStringLiteral("flight-cancel-reason-") + tasking.id());
    reason->setWordWrap(true);
    // Wrapped text is capped at about three lines: with a line spacing of 14 pixels the limit is
    // 14 * 3 + 2 = 44, and anything beyond is cut off.
    reason->setMaximumHeight(reason->fontMetrics().lineSpacing() * 3 + 2);
    reason->setStyleSheet(mapSheet(QStringLiteral("color: @red;")));
    mv->addWidget(reason);
    if (const auto wx = FlightOpsTasking::cancelWx(tasking)) {
        // The handler is left empty because this flight is already cancelled. Left alignment keeps
        // the badge at its own width instead of stretching it across the column.
        auto* badge = new WxVerdictBadge(*wx, QStringLiteral("Weather when cancelled"), {}, main);
        badge->setObjectName(QStringLiteral("flight-cancel-wx-") + tasking.id());
        mv->addWidget(badge, 0, Qt::AlignLeft);
    }
}
