#include "ui/flight/flight_widgets.h"

#include "model/helicopter.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "util/dates.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString tileColourCss(const QColor& c) { return c.name(QColor::HexArgb); }

QString flightSpanValue(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to, const QDateTime& now)
{
    if (!from) return QStringLiteral("-:--");
    const qint64 minutes = from->secsTo(to.value_or(now)) / 60;
    if (minutes < 0) return QStringLiteral("-:--");
    return formatDuration(minutes);
}

constexpr std::array<FlightEvent, 4> flightTileEvents{FlightEvent::engineOn, FlightEvent::takeoff, FlightEvent::landing,
                                                FlightEvent::engineOff};

} // namespace

QString flightTime(const std::optional<QDateTime>& time)
{
    return time ? hhmm(toLocal(*time)) : QStringLiteral("--:--");
}

QList<FlightSpan> FlightSpans::of(const FlightLog& log, const QDateTime& now)
{
    QList<FlightSpan> spans;
    const auto off = log.time(FlightEvent::blockOff);
    const auto on = log.time(FlightEvent::blockOn);
    spans.push_back({QStringLiteral("BLOCK"), flightSpanValue(off, on, now), off && !on});
    const auto up = log.time(FlightEvent::takeoff);
    const auto down = log.time(FlightEvent::landing);
    spans.push_back({QStringLiteral("FLIGHT"), flightSpanValue(up, down, now), up && !down});
    if (const auto apuFrom = log.apuFrom()) {
        const auto apuTo = log.apuTo();
        const qint64 minutes = std::clamp<qint64>(apuFrom->secsTo(apuTo.value_or(now)) / 60, 0, 99999);
        spans.push_back({QStringLiteral("APU"), formatDuration(minutes), !apuTo});
    }
    return spans;
}

FlightTimes::FlightTimes(const FlightLog& log, const QDateTime& now, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("flight-times"));
    const DisplayTheme& theme = displayThemeOf(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    for (const FlightSpan& span : FlightSpans::of(log, now)) {
        auto* cell = new QVBoxLayout;
        auto* label = new QLabel(span.label, this);
        label->setStyleSheet(QStringLiteral("font-size: 9pt; letter-spacing: 1.1px; color: %1;")
                                 .arg(tileColourCss(theme.scheme.onSurfaceVariant)));
        auto* value = new QLabel(span.value, this);
        value->setObjectName(QStringLiteral("flight-times-") + span.label.toLower());
        value->setProperty("running", span.running);
        value->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: bold; color: %1;")
                                 .arg(tileColourCss(span.running ? theme.scheme.primary : theme.scheme.onSurface)));
        cell->addWidget(label, 0, Qt::AlignHCenter);
        cell->addWidget(value, 0, Qt::AlignHCenter);
        row->addLayout(cell);
    }
}

HoldStep::HoldStep(const QString& text, std::function<void()> onStep, int width, int height, QWidget* parent)
    : QPushButton(text, parent)
{
    setFixedSize(width, height);
    setAutoRepeat(true);
    setAutoRepeatDelay(400);
    setAutoRepeatInterval(120);
    setEnabled(static_cast<bool>(onStep));
    connect(this, &QPushButton::clicked, this, [onStep] {
        if (onStep) onStep();
    });
}

QString EventTile::labelOf(FlightEvent event, const std::optional<FlightLog>& log)
{
    const QString plain = label(event).toUpper();
    if (!log || !log->time(event)) return plain;
    if (event == FlightEvent::engineOff && log->apuShutdown()) return plain + QStringLiteral(" · APU MODE");
    if (event == FlightEvent::engineOn && log->apuStart()) return QStringLiteral("START FROM APU MODE");
    if (log->isAuto(event)) return plain + QStringLiteral(" · AUTO");
    return plain;
}

EventTile::EventTile(Repo& repo, FlightEvent event, const std::optional<FlightLog>& log, bool highlight,
                     const EventActions& actions, const QString& planned, std::optional<int> maxWidth, QWidget* parent)
    : QFrame(parent), event_(event), log_(log), actions_(actions)
{
    const QString k = key(event);
    setObjectName(QStringLiteral("flight-event-") + k);
    const DisplayTheme& theme = displayThemeOf(parent);
    const QColor good = theme.look.ok, bad = theme.look.bad, warn = theme.look.warn;
    const QColor primary = theme.scheme.primary, text = theme.scheme.onSurface, dimText = theme.scheme.onSurfaceVariant,
                 lineColour = theme.scheme.outlineVariant;

    const std::optional<QDateTime> at = log ? log->time(event) : std::nullopt;
    recorded_ = at.has_value();
    const bool orderProblem = recorded_ && log->timeOrderProblems().count(event) > 0;
    const bool compact = maxWidth && *maxWidth < 240;
    setProperty("highlight", highlight);
    setProperty("orderProblem", orderProblem);

    QColor border = lineColour;
    double borderWidth = 1.2;
    if (orderProblem) {
        border = bad;
        borderWidth = 2.5;
    } else if (highlight) {
        border = primary;
        borderWidth = 2.5;
    } else if (recorded_) {
        border = good;
        border.setAlphaF(0.5);
    }
    QColor background = theme.scheme.surfaceContainerHigh;
    if (highlight) {
        background = primary;
        background.setAlphaF(0.16);
    }
    setStyleSheet(QStringLiteral("EventTile#%1 { border: %2px solid %3; border-radius: 18px; background: %4; }")
                      .arg(objectName())
                      .arg(qRound(borderWidth))
                      .arg(tileColourCss(border), tileColourCss(background)));
    if (maxWidth) setMaximumWidth(*maxWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, compact ? 8 : 14, 10, compact ? 6 : 10);
    column->setSpacing(4);

    auto* labelText = new QLabel(labelOf(event, log) + (orderProblem ? QStringLiteral("  !") : QString()), this);
    if (orderProblem) labelText->setObjectName(QStringLiteral("flight-order-") + k);
    const QColor labelColour = orderProblem ? bad : (highlight || recorded_) ? text : dimText;
    labelText->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 900; letter-spacing: 1.2px; color: %1;")
                                 .arg(tileColourCss(labelColour)));
    column->addWidget(labelText, 0, Qt::AlignHCenter);

    auto* timeText = new QLabel(flightTime(at), this);
    timeText->setObjectName(QStringLiteral("flight-time-") + k);
    const QColor timeColour = orderProblem ? bad : recorded_ ? text : lineColour;
    timeText->setStyleSheet(QStringLiteral("font-size: %1pt; font-weight: bold; color: %2;")
                                .arg(compact ? 40 : 46)
                                .arg(tileColourCss(timeColour)));
    column->addWidget(timeText, 0, Qt::AlignHCenter);

    const bool apuOffer = !recorded_ && event == FlightEvent::engineOff && actions.onApuMode && log &&
                          FlightLog::hasApuMode(Lookups::helicopter(repo, log->helicopterId()));
    auto* actionRow = new QHBoxLayout;
    if (recorded_) {
        const auto adjust = actions.onAdjust;
        const auto step = [adjust, event](int minutes) -> std::function<void()> {
            if (!adjust) return {};
            return [adjust, event, minutes] { adjust(event, minutes); };
        };
        auto* minus = new HoldStep(QStringLiteral("\u22121"), step(-1), 64, 52, this);
        minus->setObjectName(QStringLiteral("flight-minus-") + k);
        auto* plus = new HoldStep(QStringLiteral("+1"), step(1), 64, 52, this);
        plus->setObjectName(QStringLiteral("flight-plus-") + k);
        actionRow->addWidget(minus);
        actionRow->addWidget(plus);
    } else if (apuOffer) {
        auto* apu = new QPushButton(QStringLiteral("APU MODE"), this);
        apu->setObjectName(QStringLiteral("flight-apu-mode"));
        apu->setMinimumHeight(48);
        apu->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1;").arg(tileColourCss(warn)));
        connect(apu, &QPushButton::clicked, this, [f = actions.onApuMode] { f(); });
        actionRow->addWidget(apu);
    } else {
        auto* hint = new QLabel(highlight ? QStringLiteral("TAP NOW") : QString(), this);
        hint->setMinimumHeight(compact ? 48 : 52);
        actionRow->addWidget(hint, 0, Qt::AlignHCenter);
    }
    column->addLayout(actionRow);

    if (recorded_) {
        auto* fuelRow = new QHBoxLayout;
        const auto fuelStep = actions.onFuelStep;
        const auto fuelFn = [fuelStep, event](int step) -> std::function<void()> {
            if (!fuelStep) return {};
            return [fuelStep, event, step] { fuelStep(event, step); };
        };
        auto* fuelMinus = new HoldStep(QStringLiteral("\u22121"), fuelFn(-1), compact ? 44 : 64, compact ? 48 : 44, this);
        fuelMinus->setObjectName(QStringLiteral("flight-fuel-minus-") + k);
        const std::optional<double> fuel = log->fuelSet(event);
        auto* fuelValue = new QLabel(fuel ? QString::number(qRound(*fuel)) + QStringLiteral(" kg") : QStringLiteral("\u2014 kg"), this);
        fuelValue->setObjectName(QStringLiteral("flight-fuel-value-") + k);
        fuelValue->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: 900; color: %1;")
                                     .arg(tileColourCss(fuel ? text : dimText)));
        auto* fuelPlus = new HoldStep(QStringLiteral("+1"), fuelFn(1), compact ? 44 : 64, compact ? 48 : 44, this);
        fuelPlus->setObjectName(QStringLiteral("flight-fuel-plus-") + k);
        fuelRow->addStretch();
        fuelRow->addWidget(fuelMinus);
        fuelRow->addWidget(fuelValue);
        fuelRow->addWidget(fuelPlus);
        fuelRow->addStretch();
        column->addLayout(fuelRow);
    }

    if (!recorded_ && !planned.isEmpty()) {
        auto* plannedText = new QLabel(QStringLiteral("PLANNED  ") + planned, this);
        plannedText->setObjectName(QStringLiteral("flight-expected-") + k);
        column->addWidget(plannedText, 0, Qt::AlignHCenter);
    }

    if (recorded_) {
        const QStringList choices = log->siteChoices(event);
        const auto site = LandingSiteLookups::landingSite(repo, log->siteId(event));
        const auto place = log->place(event);
        if (choices.size() >= 2) {
            auto* ask = new QPushButton(QStringLiteral("Which site? ") + (site ? site->routeName() : QString()), this);
            ask->setObjectName(QStringLiteral("flight-site-") + k);
            ask->setStyleSheet(QStringLiteral("background: %1;").arg(tileColourCss(warn)));
            ask->setEnabled(static_cast<bool>(actions.onSite));
            connect(ask, &QPushButton::clicked, this, [f = actions.onSite, event] { f(event); });
            column->addWidget(ask);
        } else if (site || place) {
            auto* line = new QPushButton(site ? site->displayName() : formatPosition(place->point()), this);
            line->setObjectName(QStringLiteral("flight-place-") + k);
            line->setFlat(true);
            line->setEnabled(static_cast<bool>(actions.onSite));
            connect(line, &QPushButton::clicked, this, [f = actions.onSite, event] { f(event); });
            column->addWidget(line);
        }
    }
    column->addStretch();

    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(holdMillis);
    connect(&holdTimer_, &QTimer::timeout, this, [this] {
        held_ = true;
        // The sheet takes the release, so the press ends here.
        setPressed(false);
        openEditSheet();
    });
}

EventTile::~EventTile() { setPressed(false); }

void EventTile::setPressed(bool on)
{
    if (on != pressed_) pressedTiles_ += on ? 1 : -1;
    pressed_ = on;
}

void EventTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    setPressed(true);
    held_ = false;
    pressAt_ = event->position().toPoint();
    // Only a recorded tile can be held open.
    if (recorded_ && log_) holdTimer_.start();
}

void EventTile::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ && (event->position().toPoint() - pressAt_).manhattanLength() > holdDrift) {
        holdTimer_.stop();
        setPressed(false);
    }
    QFrame::mouseMoveEvent(event);
}

void EventTile::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasTap = pressed_ && !held_ && event->button() == Qt::LeftButton;
    holdTimer_.stop();
    setPressed(false);
    if (wasTap && rect().contains(event->position().toPoint())) tap();
}

void EventTile::tap()
{
    if (recorded_) return openMenu();
    if (actions_.onPress) return actions_.onPress(event_);
    if (actions_.onType) actions_.onType(event_);
}

void EventTile::openMenu()
{
    // Nothing to offer when the screen gives no way to change the time.
    if (!actions_.onPress && !actions_.onType && !actions_.onClear) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("flight-menu-") + key(event_));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(label(event_));
    const FlightEvent e = event_;
    if (actions_.onPress) menu->addAction(QStringLiteral("Set to now"), this, [f = actions_.onPress, e] { f(e); });
    if (actions_.onType) menu->addAction(QStringLiteral("Type the time"), this, [f = actions_.onType, e] { f(e); });
    if (actions_.onClear) menu->addAction(QStringLiteral("Remove this time"), this, [f = actions_.onClear, e] { f(e); });
    menu->popup(mapToGlobal(rect().center()));
}

void EventTile::openEditSheet()
{
    if (!log_ || !actions_.onAdjust) return;
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("flight-edit-sheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(QStringLiteral("Edit ") + label(event_));
    auto* column = new QVBoxLayout(sheet);
    auto* time = new QPushButton(QStringLiteral("Time  ") + flightTime(log_->time(event_)), sheet);
    time->setObjectName(QStringLiteral("flight-edit-time"));
    column->addWidget(time);
    const FlightLog log = *log_;
    const FlightEvent e = event_;
    QPointer<EventTile> self(this);
    // The tab may rebuild its tiles while the sheet is open: the picker needs only the window.
    connect(time, &QPushButton::clicked, sheet, [sheet, log, e, adjust = actions_.onAdjust] {
        QWidget* parent = sheet->parentWidget();
        sheet->accept();
        pickEventTime(parent, log, e, [adjust, e](int minutes) { adjust(e, minutes); });
    });
    if (actions_.onSite && (e == FlightEvent::takeoff || e == FlightEvent::landing)) {
        auto* place = new QPushButton(e == FlightEvent::takeoff ? QStringLiteral("Place of departure") : QStringLiteral("Place of arrival"), sheet);
        place->setObjectName(QStringLiteral("flight-edit-place"));
        connect(place, &QPushButton::clicked, sheet, [sheet, self, e, f = actions_.onSite] {
            sheet->accept();
            if (self) f(e);
        });
        column->addWidget(place);
    }
    sheet->open();
}

int shortWayMinutes(const QTime& from, const QTime& to)
{
    int d = (to.hour() - from.hour()) * 60 + (to.minute() - from.minute());
    if (d > 720) d -= 1440;
    if (d < -720) d += 1440;
    return d;
}

void pickEventTime(QWidget* parent, const FlightLog& log, FlightEvent event, std::function<void(int)> adjust)
{
    const auto at = log.time(event);
    if (!at) return;
    const QTime start = toLocal(*at).time();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("flight-time-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(label(event).toUpper());
    auto* column = new QVBoxLayout(dialog);
    auto* edit = new QTimeEdit(QTime(start.hour(), start.minute()), dialog);
    edit->setObjectName(QStringLiteral("flight-time-edit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    column->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(dialog, &QDialog::accepted, dialog, [edit, start, adjust] {
        const int d = shortWayMinutes(start, edit->time());
        if (d != 0) adjust(d);
    });
    dialog->open();
}

EventGridLayout EventGridLayout::of(int width, bool bounded)
{
    EventGridLayout l;
    l.columns = width >= 1000 ? 4 : 2;
    l.gridWidth = l.columns == 2 ? std::min(width, 760) : width;
    l.tileWidth = (l.gridWidth - (l.columns - 1) * 12) / l.columns;
    if (bounded) l.maxWidth = std::min(l.tileWidth, 340);
    return l;
}

EventGrid::EventGrid(Repo& repo, const std::optional<FlightLog>& log, std::optional<FlightEvent> next,
                     EventActions actions, QMap<FlightEvent, QString> planned, QWidget* parent)
    : QWidget(parent), repo_(repo), log_(log), next_(next), actions_(std::move(actions)), planned_(std::move(planned))
{
    setObjectName(QStringLiteral("flight-event-grid"));
    build();
}

EventTile* EventGrid::tile(FlightEvent event) const
{
    for (EventTile* t : tiles_)
        if (t->event() == event) return t;
    return nullptr;
}

void EventGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const EventGridLayout l = EventGridLayout::of(width(), true);
    if (l.columns != builtColumns_ || l.maxWidth != builtMax_) build();
}

void EventGrid::build()
{
    const EventGridLayout l = EventGridLayout::of(std::max(width(), 1), true);
    builtColumns_ = l.columns;
    builtMax_ = l.maxWidth;
    qDeleteAll(tiles_);
    tiles_.clear();
    delete layout();
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    outer->addStretch();
    outer->addLayout(grid, 1);
    outer->addStretch();
    int i = 0;
    for (FlightEvent e : flightTileEvents) {
        EventActions a = actions_;
        if (e != FlightEvent::engineOff) a.onApuMode = {};
        const bool highlight = next_ == e && static_cast<bool>(actions_.onPress);
        auto* t = new EventTile(repo_, e, log_, highlight, a, planned_.value(e), l.maxWidth, this);
        grid->addWidget(t, i / l.columns, i % l.columns);
        tiles_.push_back(t);
        ++i;
    }
    for (int r = 0; r < 4 / l.columns; ++r) grid->setRowStretch(r, 1);
}
