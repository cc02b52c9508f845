#include "ui/booking/booking_screen.h"

#include "duty/tasking.h"
#include "line/website.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/booking/booking_calls.h"
#include "ui/booking/flight_resolve.h"
#include "ui/booking/staff_booking.h"
#include "ui/booking/standard_masses.h"
#include "services/terminal_api.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/booking/line_flight_editor.h"
#include "ui/booking/line_pricing.h"
#include "ui/booking/timetable.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/past_days.h"
#include "ui/widgets/rebuild_gate.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/small_marks.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qint64 kBookingPeriodSeconds = 7'776'000;
constexpr qint64 kBookingDaySeconds = 86'400;
const QString kBookingViewKey = QStringLiteral("ui.bookingPassengerView");

QDateTime bookingNow(const Repo& repo) { return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc()); }
QDate bookingToday(const Repo& repo) { return toLocal(bookingNow(repo)).date(); }

std::optional<Person> bookingMe(const Repo& repo)
{
    const SyncRecord* me = repo.me();
    if (!me) return std::nullopt;
    return Person(*me);
}

bool bookingCanPlan(const Repo& repo)
{
    const std::optional<Person> me = bookingMe(repo);
    return me && BookingRules::canPlan(*me);
}

QLabel* bookingText(const QString& text, const QColor& colour = {}, int pixelSize = 0, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QString style;
    if (colour.isValid()) style += QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb));
    if (pixelSize > 0) style += QStringLiteral("font-size: %1px;").arg(pixelSize);
    if (bold) style += QStringLiteral("font-weight: 600;");
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

QString bookingHelicopterRegistration(const Repo& repo, const LineFlight& flight)
{
    const std::optional<Helicopter> heli = Lookups::helicopter(repo, flight.helicopterId());
    return heli ? heli->registration() : QString();
}

QString bookingTime(const std::optional<QDateTime>& t) { return t ? toLocal(*t).toString(QStringLiteral("HH:mm")) : QString(); }

QString bookingRaw(const LineFlight& flight)
{
    return QString::fromUtf8(JsonText::serialize(flight.record()["bookedUpdatedAt"]));
}

} // namespace

std::shared_ptr<ApiClient> bookingClient(const QWidget* where, Session* session)
{
    if (session) return session->client();
    if (AppServices* services = AppScope::of(where)) return services->session().client();
    return nullptr;
}

// --- Seat gauge ---

BookingSeatGauge::BookingSeatGauge(int booked, int seats, QWidget* parent) : QWidget(parent), booked_(booked), seats_(seats)
{
    setObjectName(QStringLiteral("booking-seat-gauge"));
    setFixedSize(46, 46);
    setToolTip(QString::number(booked) + QStringLiteral(" of ") + QString::number(seats) + QStringLiteral(" seats booked"));
}

void BookingSeatGauge::paintEvent(QPaintEvent*)
{
    const DisplayTheme& theme = displayThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(theme.scheme.outline, 4));
    p.drawEllipse(ring);
    const double share = seats_ <= 0 ? 0.0 : std::clamp(double(booked_) / seats_, 0.0, 1.0);
    if (share > 0) {
        p.setPen(QPen(full() ? theme.look.warn : theme.look.ok, 4, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(ring, 90 * 16, -int(std::lround(share * 360 * 16)));
    }
    p.setPen(theme.scheme.onSurface);
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    paintLabel(p, rect(), Qt::AlignCenter, QString::number(booked_) + u'/' + QString::number(seats_));
}

// --- Flight list ---

BookingFlightList::BookingFlightList(Repo& repo, std::function<void(const LineFlight&)> onOpen,
                                     std::function<void()> onPassengerView, QWidget* parent, Session* session)
    : QWidget(parent), repo_(repo), session_(session), onOpen_(std::move(onOpen)), onPassengerView_(std::move(onPassengerView))
{
    setObjectName(QStringLiteral("booking-flight-list"));
    auto* layout = new QVBoxLayout(this);
    dynamic_ = new QVBoxLayout;
    layout->addLayout(dynamic_);
    layout->addStretch(1);
}

void BookingFlightList::show(const QList<LineFlight>& flights, const std::optional<QString>& highlight)
{
    flights_ = flights;
    highlight_ = highlight;
    if (!started_) {
        started_ = true;
        const QDate today = bookingToday(repo_);
        day_ = today;
        for (const LineFlight& f : flights_) {
            const QDate d = toLocal(*f.departAt()).date();
            if (d >= today) {
                day_ = d;
                break;
            }
        }
        month_ = QDate(day_.year(), day_.month(), 1);
    }
    redraw();
}

void BookingFlightList::pick(const QDate& day)
{
    day_ = day;
    month_ = QDate(day.year(), day.month(), 1);
    redraw();
}

void BookingFlightList::go(int months)
{
    month_ = month_.addMonths(months);
    redraw();
}

QWidget* BookingFlightList::calendar(const QMap<QDate, QList<LineFlight>>& byDay)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("booking-calendar"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(calendarHeader());

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    for (int c = 0; c < 7; ++c) {
        auto* n = bookingText(shortWeekdayName(c + 1), theme.scheme.onSurfaceVariant, 11);
        n->setAlignment(Qt::AlignCenter);
        grid->addWidget(n, 0, c);
    }
    const int blanks = month_.dayOfWeek() - 1;
    const int days = month_.daysInMonth();
    const int rows = (blanks + days + 6) / 7;
    const QDate now = bookingToday(repo_);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 7; ++c) {
            const int n = r * 7 + c - blanks + 1;
            if (n < 1 || n > days) {
                auto* gap = new QWidget;
                gap->setFixedHeight(44);
                grid->addWidget(gap, r + 1, c);
                continue;
            }
            const QDate date(month_.year(), month_.month(), n);
            grid->addWidget(dayCell(theme, date, byDay.value(date), now), r + 1, c);
        }
    v->addLayout(grid);
    return box;
}

// Previous month, the month's name, "Today" and next month.
QHBoxLayout* BookingFlightList::calendarHeader()
{
    auto* header = new QHBoxLayout;
    auto* prev = iconButton(QStringLiteral("cal-prev"), QStringLiteral("chevron_left"), QStringLiteral("Previous month"));
    connect(prev, &QToolButton::clicked, this, [this] { go(-1); });
    auto* title = new QLabel(monthName(month_.month()).toUpper() + u' ' + QString::number(month_.year()));
    title->setObjectName(QStringLiteral("cal-title"));
    title->setAlignment(Qt::AlignCenter);
    auto* today = new QPushButton(QStringLiteral("Today"));
    today->setObjectName(QStringLiteral("cal-today"));
    today->setFlat(true);
    connect(today, &QPushButton::clicked, this, [this] { pick(bookingToday(repo_)); });
    auto* next = iconButton(QStringLiteral("cal-next"), QStringLiteral("chevron_right"), QStringLiteral("Next month"));
    connect(next, &QToolButton::clicked, this, [this] { go(1); });
    header->addWidget(prev);
    header->addWidget(title, 1);
    header->addWidget(today);
    header->addWidget(next);
    return header;
}

// One day of the month: its number and, when it has flights, their count and seats taken.
QWidget* BookingFlightList::dayCell(const DisplayTheme& theme, const QDate& date, const QList<LineFlight>& flights, const QDate& now)
{
    const int n = date.day();
    const bool isToday = date == now, isPast = date < now, chosen = date == day_;
    auto* cell = new TapArea;
    cell->setObjectName(QStringLiteral("cal-day-") + isoDate(date));
    cell->setAttribute(Qt::WA_StyledBackground);
    cell->setProperty("dayCell", true);
    cell->setFixedHeight(44);
    const QColor border = chosen ? theme.scheme.primary : isToday ? theme.scheme.onSurfaceVariant : theme.scheme.outlineVariant;
    QColor fill = theme.scheme.primary;
    fill.setAlphaF(chosen ? 0.18f : 0.0f);
    cell->setStyleSheet(QStringLiteral("[dayCell=\"true\"] { border: %1px solid %2; border-radius: 6px; background: %3; }")
                            .arg(chosen ? 1.5 : 1.0)
                            .arg(border.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    auto* cv = new QVBoxLayout(cell);
    cv->setContentsMargins(2, 2, 2, 2);
    cv->setSpacing(0);
    auto* number = bookingText(QString::number(n), isToday ? theme.scheme.primary : QColor());
    number->setAlignment(Qt::AlignCenter);
    cv->addWidget(number);
    if (!flights.isEmpty()) {
        int booked = 0, seats = 0;
        for (const LineFlight& f : flights)
            if (f.status() != LineFlightStatus::cancelled) {
                booked += f.seatsTaken();
                seats += f.maxPax();
            }
        const bool full = seats >= 1 && booked >= seats;
        const QColor colour = isPast ? theme.scheme.onSurfaceVariant : full ? theme.look.warn : theme.scheme.primary;
        QColor back = colour;
        back.setAlphaF(0.2f);
        auto* badge = new QLabel(QString::number(flights.size()) + QStringLiteral("x ") + QString::number(booked) + u'/' +
                                 QString::number(seats));
        badge->setObjectName(QStringLiteral("cal-badge"));
        badge->setProperty("colour", colour.name(QColor::HexArgb));
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border: none; border-radius: 4px; font-size: 10px;")
                                 .arg(colour.name(QColor::HexArgb), back.name(QColor::HexArgb)));
        cv->addWidget(badge);
    }
    if (isPast && !chosen) {
        auto* fade = new QGraphicsOpacityEffect(cell);
        fade->setOpacity(0.4);
        cell->setGraphicsEffect(fade);
    }
    connect(cell, &TapArea::tapped, this, [this, date] { pick(date); });
    return cell;
}

void BookingFlightList::redraw()
{
    const DisplayTheme& theme = displayThemeOf(this);
    const bool canPlan = bookingCanPlan(repo_);
    BookingFormat::drop(content_);
    content_ = new QWidget;
    auto* v = new QVBoxLayout(content_);
    v->setContentsMargins(0, 0, 0, 0);

    v->addWidget(new SwapIssuesBanner(repo_, onOpen_));
    QMap<QDate, QList<LineFlight>> byDay;
    for (const LineFlight& f : flights_) byDay[toLocal(*f.departAt()).date()].append(f);

    v->addLayout(listHeader(theme, canPlan, byDay.value(day_)));
    v->addWidget(calendar(byDay));

    auto* dayHeading = BookingFormat::heading(formDate(isoDate(day_)).toUpper());
    dayHeading->setObjectName(QStringLiteral("booking-day"));
    v->addWidget(dayHeading);
    const QList<LineFlight> ofDay = byDay.value(day_);
    if (ofDay.isEmpty()) {
        auto* none = bookingText(!flights_.isEmpty() || !canPlan ? QStringLiteral("No flights this day.")
                                                                : QStringLiteral("No line flights planned. Flights come from the Line roster."),
                                 theme.scheme.onSurfaceVariant);
        none->setObjectName(QStringLiteral("booking-no-flights"));
        v->addWidget(none);
    }
    const QString todayIso = isoDate(bookingToday(repo_));
    for (const LineFlight& f : ofDay) v->addWidget(dimIfPast(isoDate(day_), todayIso, flightTile(theme, f)));
    dynamic_->addWidget(content_);
    updateSettings(canPlan);
}

// "LINE FLIGHTS", a new booking on the chosen day for those who plan, and the passenger view.
QHBoxLayout* BookingFlightList::listHeader(const DisplayTheme& theme, bool canPlan, const QList<LineFlight>& ofDay)
{
    auto* header = new QHBoxLayout;
    header->addWidget(BookingFormat::heading(QStringLiteral("LINE FLIGHTS")));
    header->addStretch(1);
    if (canPlan) {
        auto* book = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("New booking"));
        book->setObjectName(QStringLiteral("booking-new"));
        book->setFlat(true);
        connect(book, &QPushButton::clicked, this, [this, ofDay] {
            StaffBooking::newStaffBooking(this, repo_, bookingClient(this, session_), ofDay);
        });
        header->addWidget(book);
    }
    auto* viewSwitch = new ViewSwitchButton(QStringLiteral("Passenger view"), onPassengerView_, theme.scheme.primary);
    viewSwitch->setObjectName(QStringLiteral("booking-passenger-view"));
    header->addWidget(viewSwitch);
    return header;
}

QWidget* BookingFlightList::flightTile(const DisplayTheme& theme, const LineFlight& f)
{
    const bool selected = highlight_ && *highlight_ == f.id();
    auto* tile = new TapArea;
    tile->setObjectName(QStringLiteral("line-") + f.id());
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setProperty("flightTile", true);
    tile->setProperty("highlighted", selected);
    tile->setStyleSheet(QStringLiteral("[flightTile=\"true\"] { border: 1px solid %1; border-radius: 8px; background: %2; }")
                            .arg((selected ? theme.scheme.primary : theme.scheme.outlineVariant).name(QColor::HexArgb),
                                 (selected ? theme.scheme.surfaceContainerHigh : theme.scheme.surfaceContainerLow).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(tile);
    auto* left = new QVBoxLayout;
    const std::optional<QDateTime> depart = f.departAt();
    auto* time = bookingText(depart ? bookingTime(depart) : QStringLiteral("--:--"), theme.scheme.primary, 20, true);
    time->setObjectName(QStringLiteral("line-time"));
    left->addWidget(time);
    left->addWidget(bookingText(depart ? toLocal(*depart).toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                theme.scheme.onSurfaceVariant, 11));
    row->addLayout(left);
    auto* middle = new QVBoxLayout;
    auto* route = new QLabel;
    route->setObjectName(QStringLiteral("line-route"));
    route->setText(route->fontMetrics().elidedText(f.routeLabel(), Qt::ElideRight, 220));
    route->setToolTip(f.routeLabel());
    middle->addWidget(route);
    QStringList status;
    if (const std::optional<LineRoute> r = f.route()) status.append(r->badge());
    const std::optional<Helicopter> heli = Lookups::helicopter(repo_, f.helicopterId());
    status.append(heli ? heli->registration() : QStringLiteral("no helicopter"));
    status.append(label(f.status()));
    auto* statusLine = bookingText(status.join(QStringLiteral(" · ")), BookingFormat::statusColor(this, f.status()), 12);
    statusLine->setObjectName(QStringLiteral("line-status"));
    middle->addWidget(statusLine);
    row->addLayout(middle, 1);
    row->addWidget(new BookingSeatGauge(f.seatsTaken(), f.maxPax()));
    const LineFlight flight = f;
    connect(tile, &TapArea::tapped, this, [this, flight] { onOpen_(flight); });
    return tile;
}

// The settings keep what is typed into them across redraws.
void BookingFlightList::updateSettings(bool canPlan)
{
    if (canPlan && !settings_) {
        auto* section = new CollapsibleSection(QStringLiteral("booking.settings"), QStringLiteral("Settings"),
                                               {.icon = QStringLiteral("settings"),
                                                .summary = QStringLiteral("Timetable, advanced pricing and standard masses")});
        section->setObjectName(QStringLiteral("booking-settings"));
        timetable_ = new TimetableCard(repo_);
        section->addWidget(timetable_);
        pricing_ = new LinePricingCard(repo_);
        section->addWidget(pricing_);
        masses_ = new StandardMassesCard(repo_);
        section->addWidget(masses_);
        settings_ = section;
        qobject_cast<QVBoxLayout*>(layout())->insertWidget(1, settings_);
    }
    if (settings_) {
        settings_->setVisible(canPlan);
        if (canPlan) {
            timetable_->refresh();
            pricing_->refresh();
            masses_->refresh();
        }
    }
}

// --- Flight detail ---

FlightDetail::FlightDetail(Repo& repo, Session* session, const LineFlight& flight, QWidget* parent)
    : QWidget(parent), repo_(repo), session_(session), flightId_(flight.id()), bookedUpdatedAt_(bookingRaw(flight))
{
    setObjectName(QStringLiteral("flight-detail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    reload();
}

FlightDetail::~FlightDetail() { *alive_ = false; }

void FlightDetail::setFlight(const LineFlight& flight)
{
    const QString raw = bookingRaw(flight);
    if (bookedUpdatedAt_ != raw) {
        bookedUpdatedAt_ = raw;
        reload();
        return;
    }
    // A flight the server did not have yet (just made on this device): its list is asked for
    // again once the flight has been sent.
    if (fetch_ == Fetch::failed && unsent_ && flight.record().seq != 0) {
        reload();
        return;
    }
    draw();
}

void FlightDetail::reload()
{
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(repo_, flightId_);
    const std::shared_ptr<ApiClient> client = bookingClient(this, session_);
    const std::optional<Person> me = bookingMe(repo_);
    ++generation_;
    if (!flight || !client || !me || !BookingRules::canSeePassengers(*me, *flight, repo_)) {
        fetch_ = Fetch::none;
        draw();
        return;
    }
    fetch_ = Fetch::pending;
    unsent_ = flight->record().seq == 0;
    draw();
    const int generation = generation_;
    const std::shared_ptr<bool> alive = alive_;
    [](FlightDetail* self, std::shared_ptr<bool> alive, int generation, std::shared_ptr<ApiClient> client,
       QString id) -> QCoro::Task<> {
        CallResult<BookingManifest> manifest = co_await tryCall(BookingManifest::fetch(client, id));
        // A newer fetch, or a closed detail, leaves this answer unused.
        if (!*alive || self->generation_ != generation) co_return;
        self->fetch_ = manifest ? Fetch::done : Fetch::failed;
        self->manifest_ = manifest ? std::move(*manifest) : BookingManifest();
        self->error_ = manifest                                  ? QString()
                       : manifest.holds<RecordFormatError>() ? QStringLiteral("The passenger list from the server could not be read")
                                                                 : manifest.errorOr(QStringLiteral("Needs a connection to the server"));
        self->draw();
    }(this, alive, generation, client, flightId_);
}

// Made before it is placed in the window, the detail may only find the window's server once shown.
void FlightDetail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // The passenger list comes fresh from the server: the figures beside it are brought up to
    // date with it, not left to the next periodic run.
    BookingCalls::fetchFigures(this);
    if (fetch_ == Fetch::none) reload();
}

void FlightDetail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool two = window()->width() >= 1250;
    if (two != twoColumns_) draw();
}

QWidget* FlightDetail::flightPanel(const LineFlight& flight)
{
    const DisplayTheme& theme = displayThemeOf(this);
    QPushButton* change = nullptr;
    if (bookingCanPlan(repo_)) {
        change = new QPushButton(QStringLiteral("Change"));
        change->setObjectName(QStringLiteral("booking-change"));
        connect(change, &QPushButton::clicked, this, [this, flight] { editLineFlight(this, repo_, flight); });
    }
    auto* panel = new BookingPanel(QStringLiteral("FLIGHT"), change);
    panel->setObjectName(QStringLiteral("booking-flight-panel"));
    auto* title = bookingText(flight.routeLabel(), {}, 18, true);
    title->setObjectName(QStringLiteral("booking-title"));
    panel->addRow(title);
    const auto kv = [&](const QString& icon, const QString& label, const QString& value, const QColor& colour = {},
                        const QString& hint = {}) {
        auto* row = new QWidget;
        row->setProperty("kvLabel", label);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        auto* labelBox = new QWidget;
        labelBox->setFixedWidth(150);
        auto* lh = new QHBoxLayout(labelBox);
        lh->setContentsMargins(0, 0, 0, 0);
        lh->addWidget(new IconLabel(icon, 16, colour.isValid() ? colour : theme.scheme.onSurfaceVariant));
        lh->addWidget(bookingText(label, theme.scheme.onSurfaceVariant), 1);
        if (!hint.isEmpty()) labelBox->setToolTip(hint);
        h->addWidget(labelBox);
        auto* v = bookingText(value, colour);
        v->setObjectName(QStringLiteral("kv-value"));
        h->addWidget(v, 1);
        panel->addRow(row);
    };
    kv(QStringLiteral("flight_takeoff"), QStringLiteral("Departure"), BookingFormat::when(flight.departAt()));
    if (flight.arriveAt()) kv(QStringLiteral("flight_land"), QStringLiteral("Arrival"), BookingFormat::when(flight.arriveAt()));
    if (const std::optional<LineRoute> route = flight.route()) {
        QStringList stops;
        for (const LineStopTime& s : LineRouteLookups::lineStops(repo_, flight)) {
            const std::optional<QDateTime>& t = s.depart ? s.depart : s.arrive;
            stops.append(t ? s.name + u' ' + bookingTime(t) : s.name);
        }
        kv(QStringLiteral("route"), route->badge(), stops.join(QStringLiteral(" → ")));
    }
    const QString reg = bookingHelicopterRegistration(repo_, flight);
    const bool hasHeli = Lookups::helicopter(repo_, flight.helicopterId()).has_value();
    kv(QStringLiteral("helicopter"), QStringLiteral("Helicopter"), hasHeli ? reg : QStringLiteral("–"));
    kv(QStringLiteral("flag"), QStringLiteral("Status"), label(flight.status()), BookingFormat::statusColor(this, flight.status()));
    kv(QStringLiteral("event_seat"), QStringLiteral("Seats"),
       QString::number(flight.seatsTaken()) + QStringLiteral(" of ") + QString::number(flight.maxPax()) + QStringLiteral(" booked, ") +
           QString::number(flight.seatsFree()) + QStringLiteral(" free"));
    kv(QStringLiteral("groups"), QStringLiteral("Passengers"),
       QString::number(flight.bookedAdults()) + QStringLiteral(" adults, ") + QString::number(flight.bookedChildren()) +
           QStringLiteral(" children, ") + QString::number(flight.bookedInfants()) + QStringLiteral(" infants"));
    kv(QStringLiteral("scale"), QStringLiteral("Passenger mass"), QString::number(std::lround(flight.paxMassKg())) + QStringLiteral(" kg"),
       {}, QStringLiteral("Passenger mass: weights given plus the allowance, standard masses for the others"));
    kv(QStringLiteral("euro"), QStringLiteral("Prices"),
       QStringLiteral("adult ") + BookingFormat::euro(flight.price(PaxCategory::adult)) + QStringLiteral(" · child ") +
           BookingFormat::euro(flight.price(PaxCategory::child)) + QStringLiteral(" · infant ") +
           BookingFormat::euro(flight.price(PaxCategory::infant)));
    if (!flight.note().isEmpty()) kv(QStringLiteral("sticky_note_2"), QStringLiteral("Note (crew)"), flight.note());
    return panel;
}

QWidget* FlightDetail::planPanel(const LineFlight& flight, bool canPlan)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* panel = new BookingPanel(QStringLiteral("FLIGHT PLAN"));
    panel->setObjectName(QStringLiteral("booking-plan-panel"));
    std::optional<Tasking> tasking;
    if (const std::optional<QString> id = flight.taskingId())
        for (const Tasking& t : TaskingLookups::taskings(repo_))
            if (t.id() == *id) {
                tasking = t;
                break;
            }
    if (!tasking) {
        panel->addRow(bookingText(canPlan ? QStringLiteral("Not linked. Plan the flight on the Map (\"Fly to\" with date and time), then "
                                                           "link it here with the edit button.")
                                          : QStringLiteral("No preplanned flight linked yet."),
                                  theme.scheme.onSurfaceVariant));
        return panel;
    }
    panel->addRow(bookingText(tasking->routeLabel(), {}, 0, true));
    QStringList line;
    if (tasking->plannedAt()) line.append(QStringLiteral("planned ") + BookingFormat::when(tasking->plannedAt()));
    line.append(tasking->applied() ? QStringLiteral("in the flight plan of the duty") : QStringLiteral("waiting for its day"));
    if (tasking->status() == TaskingStatus::done) line.append(QStringLiteral("Done"));
    if (tasking->status() == TaskingStatus::cancelled) line.append(QStringLiteral("Cancelled"));
    panel->addRow(bookingText(line.join(QStringLiteral(" · ")), theme.scheme.onSurfaceVariant));
    if (tasking->aroSentAt())
        panel->addRow(bookingText(QStringLiteral("ARO flight plan sent ") + BookingFormat::when(tasking->aroSentAt()) +
                                      QStringLiteral(" to ") + tasking->aroTo(),
                                  theme.look.ok));
    else
        panel->addRow(bookingText(QStringLiteral("ARO flight plan not sent yet"), theme.look.warn));
    return panel;
}

QWidget* FlightDetail::passengersPanel()
{
    const DisplayTheme& theme = displayThemeOf(this);
    QToolButton* reloadButton = nullptr;
    if (fetch_ != Fetch::none) {
        reloadButton = iconButton(QStringLiteral("booking-reload"), QStringLiteral("refresh"), QStringLiteral("Reload"));
        connect(reloadButton, &QToolButton::clicked, this, &FlightDetail::reload);
    }
    auto* panel = new BookingPanel(QStringLiteral("PASSENGERS"), reloadButton);
    panel->setObjectName(QStringLiteral("booking-passengers-panel"));
    const auto add = [&](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        panel->addRow(w);
    };
    switch (fetch_) {
    case Fetch::none:
        add(bookingText(QStringLiteral("The passenger list is for the company and the crew of this flight."), theme.scheme.onSurfaceVariant),
            "booking-pax-hidden");
        return panel;
    case Fetch::pending: {
        auto* bar = new QProgressBar;
        bar->setRange(0, 0);
        bar->setMaximumHeight(4);
        bar->setTextVisible(false);
        add(bar, "booking-pax-loading");
        return panel;
    }
    case Fetch::failed:
        if (unsent_)
            add(bookingText(QStringLiteral("Not on the server yet: the passenger list follows once the flight is sent."),
                            theme.scheme.onSurfaceVariant),
                "booking-pax-unsent");
        else
            add(bookingText(error_, theme.look.warn), "booking-pax-error");
        return panel;
    case Fetch::done: break;
    }
    if (manifest_.passengers.isEmpty()) add(bookingText(QStringLiteral("Nobody booked yet."), theme.scheme.onSurfaceVariant), "booking-pax-none");
    double total = 0;
    const bool canPlan = bookingCanPlan(repo_);
    for (const ManifestPax& pax : manifest_.passengers) {
        total += pax.massKg.toDouble();
        panel->addRow(passengerRow(pax, canPlan && pax.bookingRef == u"OFFICE"));
    }
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(repo_, flightId_);
    if (canPlan && flight && StaffBooking::bookable(*flight)) addStaffBookingRows(panel, *flight);
    if (!manifest_.passengers.isEmpty()) addPassengerTotal(panel, theme, total);
    return panel;
}

// "Book a passenger" and the creator's test passengers, for those who plan a bookable flight.
void FlightDetail::addStaffBookingRows(BookingPanel* panel, const LineFlight& f)
{
    auto* book = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("Book a passenger"));
    book->setObjectName(QStringLiteral("booking-add-passenger"));
    connect(book, &QPushButton::clicked, this, [this, f] {
        StaffBooking::bookPassengerOnFlight(this, repo_, bookingClient(this, session_), f, manifest_.passengers, [this, alive = alive_] {
            if (*alive) reload();
        });
    });
    panel->addRow(book);
    auto* sample = new SampleDataButton(
        repo_,
        [this, f] {
            StaffBooking::generateSamplePassengers(this, bookingClient(this, session_), f, manifest_.passengers, [this, alive = alive_] {
                if (*alive) reload();
            });
        },
        {.label = QStringLiteral("Generate test data"),
         .tooltip = QStringLiteral("Creator only. Books a few [Sample] passengers onto this flight (nothing else is made), saved for "
                                   "everybody.")});
    if (sample->button()) sample->button()->setObjectName(QStringLiteral("generate-test-data"));
    panel->addRow(sample);
}

void FlightDetail::addPassengerTotal(BookingPanel* panel, const DisplayTheme& theme, double total)
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    panel->addRow(line);
    auto* sum = bookingText(QString::number(std::lround(total)) + QStringLiteral(" kg in total"), {}, 0, true);
    sum->setObjectName(QStringLiteral("booking-pax-total"));
    panel->addRow(sum);
    panel->addRow(bookingText(QStringLiteral("On the loadsheet automatically: these booked values until the terminal checks the passengers "
                                             "in. The terminal gets this list and ticks who boards."),
                              theme.scheme.onSurfaceVariant, 11));
}

QWidget* FlightDetail::passengerRow(const ManifestPax& pax, bool canRemove)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("booking-pax-") + pax.id);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("booking-checkin-") + pax.id);
    tick->setChecked(pax.checkedIn);
    tick->setEnabled(!pax.bookingId.isEmpty());
    tick->setToolTip(QStringLiteral("Checked in"));
    const QString id = pax.id;
    connect(tick, &QCheckBox::clicked, this, [this, id](bool on) { checkIn(id, on); });
    h->addWidget(tick);
    auto* texts = new QVBoxLayout;
    auto* name = bookingText(pax.name, {}, 0, true);
    name->setObjectName(QStringLiteral("pax-name"));
    texts->addWidget(name);
    const QString mass = QString::number(std::lround(pax.massKg.toDouble())) + (pax.declaredKg ? QStringLiteral(" kg") : QStringLiteral(" kg std"));
    auto* line = bookingText(label(pax.category) + QStringLiteral(" · ") + mass + QStringLiteral(" · ") + pax.bookingRef,
                             theme.scheme.onSurfaceVariant);
    line->setObjectName(QStringLiteral("pax-line"));
    texts->addWidget(line);
    h->addLayout(texts, 1);
    const QList<JsonObject> docs = manifest_.documentsOf(pax.id);
    if (docs.isEmpty()) {
        auto* noDoc = new IconLabel(QStringLiteral("badge"), 18, theme.look.warn);
        noDoc->setObjectName(QStringLiteral("booking-no-document"));
        noDoc->setToolTip(QStringLiteral("No identity document uploaded"));
        h->addWidget(noDoc);
    }
    for (const JsonObject& doc : docs) {
        const Json* type = doc.if_contains("type");
        const Json* kind = doc.if_contains("kind");
        const bool pdf = type && jsonText(*type) == QStringLiteral("application/pdf");
        auto* open = iconButton(QStringLiteral("booking-document"), pdf ? QStringLiteral("picture_as_pdf") : QStringLiteral("badge"),
                                QStringLiteral("Open ") + (kind ? jsonText(*kind).value_or(QString()) : QString()));
        connect(open, &QToolButton::clicked, this, [this, doc] { StaffBooking::openDocument(this, bookingClient(this, session_), doc); });
        h->addWidget(open);
    }
    if (canRemove) {
        auto* remove =
            iconButton(QStringLiteral("booking-remove-") + pax.id, QStringLiteral("person_remove"), QStringLiteral("Take off this flight"));
        const ManifestPax passenger = pax;
        connect(remove, &QToolButton::clicked, this, [this, passenger] {
            [](FlightDetail* self, std::shared_ptr<bool> alive, std::shared_ptr<ApiClient> client, ManifestPax p) -> QCoro::Task<> {
                if (!client || p.bookingId.isEmpty()) co_return;
                const bool sure = co_await confirm(self, QStringLiteral("Take ") + p.name + QStringLiteral(" off this flight?"),
                                                   QStringLiteral("The booking is cancelled. It shows under Cancellations, Passengers."),
                                                   QStringLiteral("Take off"));
                if (!sure || !*alive) co_return;
                const CallResult<JsonObject> cancelled = co_await tryCall(BookingCalls::cancelBooking(client, p.bookingId));
                if (!cancelled) {
                    const QString failure = TerminalApi::errorText(cancelled.failure());
                    if (*alive && self->isVisible()) showMessage(self, failure, {.error = true});
                    co_return;
                }
                if (!*alive) co_return;
                BookingCalls::fetchFigures(self);
                self->reload();
            }(this, alive_, bookingClient(this, session_), passenger);
        });
        h->addWidget(remove);
    }
    return row;
}

void FlightDetail::checkIn(const QString& passengerId, bool ticked)
{
    const std::shared_ptr<ApiClient> client = bookingClient(this, session_);
    std::optional<ManifestPax> pax;
    for (ManifestPax& p : manifest_.passengers)
        if (p.id == passengerId) {
            // The tick shows at once and outlives redraws of the panel.
            if (client && !p.bookingId.isEmpty()) p.checkedIn = ticked;
            pax = p;
        }
    if (!client || !pax || pax->bookingId.isEmpty()) {
        draw();
        return;
    }
    [](FlightDetail* self, std::shared_ptr<bool> alive, std::shared_ptr<ApiClient> client, ManifestPax p, bool on) -> QCoro::Task<> {
        const CallResult<JsonObject> done = co_await tryCall(BookingCalls::checkIn(client, p.bookingId, p.id, on));
        if (done) {
            if (*alive) BookingCalls::fetchFigures(self);
            co_return;
        }
        // A refusal in the server's words, else the connection.
        const QString failure = TerminalApi::errorText(done.failure());
        if (!*alive) co_return;
        for (ManifestPax& q : self->manifest_.passengers)
            if (q.id == p.id) q.checkedIn = !on;
        self->draw();
        if (self->isVisible()) showMessage(self, failure, {.error = true});
    }(this, alive_, client, *pax, ticked);
}

void FlightDetail::draw()
{
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(repo_, flightId_);
    BookingFormat::drop(body_);
    body_ = nullptr;
    if (!flight) return;
    twoColumns_ = window()->width() >= 1250;
    body_ = new QWidget;
    auto* columns = new QHBoxLayout(body_);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* first = new QVBoxLayout;
    first->addWidget(flightPanel(*flight));
    first->addWidget(new FlightActionsPanel(repo_, bookingClient(this, session_), *flight));
    first->addWidget(planPanel(*flight, bookingCanPlan(repo_)));
    if (twoColumns_) {
        first->addStretch(1);
        columns->addLayout(first, 1);
        auto* second = new QVBoxLayout;
        second->addWidget(passengersPanel());
        second->addStretch(1);
        columns->addLayout(second, 1);
    } else {
        first->addWidget(passengersPanel());
        first->addStretch(1);
        columns->addLayout(first, 1);
    }
    layout()->addWidget(body_);
}

// --- Passenger view ---

PassengerView::PassengerView(Repo& repo, std::function<void()> switchBack, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("booking-passenger-view-page"));
    const DisplayTheme& theme = displayThemeOf(this);
    auto* outer = new QHBoxLayout(this);
    auto* column = new QWidget;
    column->setMaximumWidth(760);
    outer->addStretch(1);
    outer->addWidget(column, 100);
    outer->addStretch(1);
    auto* v = new QVBoxLayout(column);
    auto* header = new QHBoxLayout;
    header->addWidget(BookingFormat::heading(QStringLiteral("PASSENGER VIEW")));
    header->addStretch(1);
    auto* back = new ViewSwitchButton(QStringLiteral("Company view"), std::move(switchBack), theme.scheme.primary);
    back->setObjectName(QStringLiteral("booking-company-view"));
    header->addWidget(back);
    v->addLayout(header);
    v->addWidget(bookingText(QStringLiteral("What the Brenvalda website shows passengers."), theme.scheme.onSurfaceVariant));
    QList<LineFlight> onSale;
    for (const LineFlight& f : LineFlightLookups::lineFlights(repo, {.from = bookingNow(repo)}))
        if (f.status() == LineFlightStatus::open) onSale.append(f);
    if (onSale.isEmpty()) v->addWidget(bookingText(QStringLiteral("No flights on sale.")));
    for (const LineFlight& f : onSale) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("pax-") + f.id());
        card->setFrameShape(QFrame::StyledPanel);
        auto* h = new QHBoxLayout(card);
        auto* texts = new QVBoxLayout;
        texts->addWidget(bookingText(f.routeLabel(), {}, 0, true));
        texts->addWidget(bookingText(BookingFormat::when(f.departAt()), theme.scheme.primary));
        auto* prices = bookingText(QStringLiteral("Adult ") + BookingFormat::euro(f.price(PaxCategory::adult)) + QStringLiteral(" · child ") +
                                       BookingFormat::euro(f.price(PaxCategory::child)) + QStringLiteral(" · infant ") +
                                       BookingFormat::euro(f.price(PaxCategory::infant)),
                                   theme.scheme.onSurfaceVariant);
        prices->setObjectName(QStringLiteral("pax-prices"));
        texts->addWidget(prices);
        h->addLayout(texts, 1);
        const bool full = f.seatsFree() < 1;
        auto* seats = bookingText(full ? QStringLiteral("Full") : QString::number(f.seatsFree()) + QStringLiteral(" free"),
                                  full ? theme.look.warn : theme.look.ok, 0, true);
        seats->setObjectName(QStringLiteral("pax-seats"));
        h->addWidget(seats);
        v->addWidget(card);
    }
    v->addStretch(1);
}

// --- Screen ---

BookingScreen::BookingScreen(Repo& repo, Session* session, QWidget* parent) : QWidget(parent), repo_(repo), session_(session)
{
    setObjectName(QStringLiteral("booking-screen"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    passengerView_ = repo_.metaText(kBookingViewKey) == QStringLiteral("yes");
    gate_ = new RebuildGate(this, [this] { refresh(); });
    connect(&repo_, &Repo::changed, gate_, &RebuildGate::request);
    refresh();
}

bool BookingScreen::wide() const { return window()->width() >= 900; }

void BookingScreen::toggle()
{
    passengerView_ = !passengerView_;
    repo_.setMeta(kBookingViewKey, passengerView_ ? "yes" : "no");
    builtWide_.reset();
    refresh();
}

void BookingScreen::open(const LineFlight& flight)
{
    if (wide())
        selected_ = flight.id();
    else
        pageFlight_ = flight.id();
    refresh();
}

void BookingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (builtWide_ && *builtWide_ != wide()) refresh();
}

void BookingScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (builtWide_ && *builtWide_ != wide()) scheduleRefresh();
}

void BookingScreen::scheduleRefresh() { gate_->request(); }

void BookingScreen::refresh()
{
    if (passengerView_) {
        builtWide_.reset();
        replaceContent(new PassengerView(repo_, [this] { toggle(); }));
        return;
    }
    const bool isWide = wide();
    const QDateTime now = bookingNow(repo_);
    const QList<LineFlight> flights = LineFlightLookups::lineFlights(repo_, {.from = now.addSecs(-kBookingPeriodSeconds)});
    std::optional<LineFlight> upcoming;
    for (const LineFlight& f : flights)
        if (*f.departAt() >= now.addSecs(-kBookingDaySeconds)) {
            upcoming = f;
            break;
        }

    // Narrow layout with a flight open: its own page.
    if (!isWide && pageFlight_) {
        builtWide_ = false;
        QWidget* page = flightPage();
        list_ = nullptr;
        replaceContent(page);
        return;
    }

    if (!builtWide_ || *builtWide_ != isWide || !list_) {
        builtWide_ = isWide;
        BookingFormat::drop(detail_);
        detail_ = nullptr;
        replaceContent(listBody(isWide));
    }

    std::optional<LineFlight> shown;
    for (const LineFlight& f : flights)
        if (selected_ && f.id() == *selected_) shown = f;
    if (!shown && isWide) shown = upcoming;
    list_->show(flights, isWide && shown ? std::optional<QString>(shown->id()) : std::nullopt);
    if (isWide) showWideDetail(shown);
}

void BookingScreen::replaceContent(QWidget* next)
{
    BookingFormat::drop(content_);
    content_ = next;
    layout_->addWidget(content_);
}

// The open flight as a page of its own, with a way back to the list.
QWidget* BookingScreen::flightPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("booking-flight-page"));
    auto* v = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    auto* back = iconButton(QStringLiteral("booking-back"), QStringLiteral("arrow_back"), QStringLiteral("Back"));
    connect(back, &QToolButton::clicked, this, [this] {
        pageFlight_.reset();
        builtWide_.reset();
        refresh();
    });
    bar->addWidget(back);
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(repo_, pageFlight_);
    bar->addWidget(bookingText(flight ? flight->routeLabel() : QString(), {}, 16, true), 1);
    v->addLayout(bar);
    if (flight) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        if (detail_ && detail_->flightId() == flight->id()) {
            detail_->setParent(nullptr);
            detail_->setFlight(*flight);
        } else {
            BookingFormat::drop(detail_);
            detail_ = nullptr;
            detail_ = new FlightDetail(repo_, session_, *flight);
        }
        scroll->setWidget(detail_);
        v->addWidget(scroll, 1);
    } else {
        BookingFormat::drop(detail_);
        detail_ = nullptr;
        v->addWidget(new EmptyHint(QStringLiteral("flight"), QStringLiteral("This flight was removed.")), 1);
    }
    return page;
}

// The flight list; when wide, a divider and the area the chosen flight shows in beside it.
QWidget* BookingScreen::listBody(bool isWide)
{
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new BookingFlightList(repo_, [this](const LineFlight& f) { open(f); }, [this] { toggle(); }, nullptr, session_);
    scroll->setWidget(list_);
    if (isWide) {
        scroll->setFixedWidth(400);
        row->addWidget(scroll);
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::VLine);
        row->addWidget(divider);
        auto* detailArea = new QScrollArea;
        detailArea->setObjectName(QStringLiteral("booking-detail-area"));
        detailArea->setWidgetResizable(true);
        detailArea->setFrameShape(QFrame::NoFrame);
        row->addWidget(detailArea, 1);
    } else {
        row->addWidget(scroll, 1);
    }
    return body;
}

// Wide: the shown flight's detail, kept when it is the same flight.
void BookingScreen::showWideDetail(const std::optional<LineFlight>& shown)
{
    auto* area = content_->findChild<QScrollArea*>(QStringLiteral("booking-detail-area"));
    if (shown && detail_ && detail_->flightId() == shown->id()) {
        detail_->setFlight(*shown);
        return;
    }
    if (shown) {
        detail_ = new FlightDetail(repo_, session_, *shown);
        area->setWidget(detail_);
    } else {
        detail_ = nullptr;
        area->setWidget(new EmptyHint(QStringLiteral("confirmation_number"), QStringLiteral("No line flight yet.")));
    }
}
