/*
 * Edits one line flight on a page of its own. The constructor copies the flight into separate
 * fields, the controls write each change back to those fields, and choices that affect other
 * controls call rebuild(), which makes the whole content anew from the fields. Nothing reaches the
 * repo until save() has checked the fields, turned them into a patch and closed the page. remove()
 * deletes the flight instead, after a question, and refuses when it has bookings.
 */
#include "ui/booking/line_flight_editor.h"

#include "duty/tasking.h"
#include "flight/flight_log.h"
#include "line/line_types.h"
#include "line/price_text.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QList<int> kFlightEditorMinutes{10, 15, 20, 25, 30, 40, 45, 60, 75, 90, 120};

// Whole euros are shown without decimals and other amounts with two: 4900 gives "49", 4950 gives
// "49.50", 4905 gives "49.05". No price gives an empty field, which is distinct from "0".
QString flightEditorPrice(std::optional<int> cents)
{
    if (!cents) return {};
    if (*cents % 100 == 0) return QString::number(*cents / 100);
    return QStringLiteral("%1.%2").arg(*cents / 100).arg(*cents % 100, 2, 10, QLatin1Char('0'));
}

QWidget* flightEditorLabelled(const QString& label, QWidget* field)
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(new QLabel(label));
    v->addWidget(field);
    return box;
}

// Two controls side by side on a wide window, one above the other otherwise.
QWidget* flightEditorPair(bool wide, QWidget* a, QWidget* b)
{
    auto* box = new QWidget;
    // The cast gives both branches a common type; pointers to the two layout classes do not
    // convert to each other.
    QBoxLayout* l = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(a, 1);
    l->addWidget(b, 1);
    return box;
}

// Keeps the string behind bound equal to the field on each keystroke, so typed text survives a
// rebuild(). The pointer must outlive the field; the callers pass members of the editor. The first
// text is set before the connection exists and so triggers nothing.
QLineEdit* flightEditorField(const QString& key, QString* bound)
{
    auto* field = new QLineEdit(*bound);
    field->setObjectName(key);
    QObject::connect(field, &QLineEdit::textChanged, field, [bound](const QString& t) { *bound = t; });
    return field;
}

std::vector<LandingSite> flightEditorSites(const Repo& repo)
{
    // Already by name ignoring case, and only those with a position.
    return LandingSiteLookups::landingSites(repo);
}

} // namespace

void editLineFlight(QWidget* from, Repo& repo, const LineFlight& flight) { pushPage(from, new LineFlightEditor(repo, flight)); }

LineFlightEditor::LineFlightEditor(Repo& repo, const LineFlight& flight, QWidget* parent)
    : PageScaffold(QStringLiteral("Line flight"), new QWidget, parent), repo_(repo), flight_(flight)
{
    setObjectName(QStringLiteral("line-flight-editor"));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis());
    // A flight with a departure keeps its own times. The flight time is the gap to the arrival in
    // whole minutes, with odd seconds cut off: 07:00:00 to 07:45:30 gives 45. Without an arrival,
    // minutes_ keeps its default.
    if (const auto d = flight.departAt()) {
        depart_ = toLocal(*d);
        if (const auto a = flight.arriveAt()) minutes_ = int(d->secsTo(*a) / 60);
    } else {
        // A new flight is proposed for tomorrow at 09:00 local time: the day comes from the repo's
        // clock plus 24 hours, the hour is fixed.
        depart_ = QDateTime(toLocal(now.addSecs(24 * 3600)).date(), QTime(9, 0), localZone());
    }
    if (const auto p = flight.from()) fromSite_ = p->siteId;
    if (const auto p = flight.to()) toSite_ = p->siteId;
    if (!flight.helicopterId().isEmpty()) helicopterId_ = flight.helicopterId();
    taskingId_ = flight.taskingId();
    status_ = flight.status();
    const std::optional<LineRoute> own = flight.route();
    // "other" is the id that stands for a flight without a route. route() and routeSegments() test
    // for the same word, so the three must agree.
    routeId_ = own ? own->id : QStringLiteral("other");
    // Seats and prices are held as text, since a half-typed number must survive a rebuild; save()
    // is where they are parsed.
    maxPax_ = QString::number(flight.maxPax());
    adult_ = flightEditorPrice(flight.price(PaxCategory::adult));
    child_ = flightEditorPrice(flight.price(PaxCategory::child));
    infant_ = flightEditorPrice(flight.price(PaxCategory::infant));
    note_ = flight.note();

    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("line-remove"));
    remove->setIcon(materialIcon(QStringLiteral("delete")));
    remove->setToolTip(QStringLiteral("Remove"));
    // this-> is needed because the local button named remove hides the member function inside the
    // lambda. The task it returns is dropped, and the coroutine carries on by itself.
    connect(remove, &QToolButton::clicked, this, [this] { this->remove(); });
    addAction(remove);
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("line-save"));
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    addAction(save);
    layout_ = new QVBoxLayout(body());
    layout_->setContentsMargins(0, 0, 0, 0);
    // Comes last, as it reads the fields filled above and puts the page into layout_.
    rebuild();
}

std::optional<LineRoute> LineFlightEditor::route() const
{
    const std::optional<LineRoute> own = flight_.route();
    // The flight's own route is preferred over the lookup, so a route that is no longer listed
    // still resolves while it stays selected.
    if (own && own->id == routeId_) return own;
    if (routeId_ == u"other") return std::nullopt;
    return LineTypeLookups::lineType(repo_, routeId_);
}

// Safe to think of as "fields to screen": no control holds a value that is not also in a field, so
// anything added here must write its changes to a field or lose them at the next rebuild.
void LineFlightEditor::rebuild()
{
    // There is no content yet on the first call, from the constructor.
    if (content_) BookingFormat::drop(content_);
    auto* page = new PageBody(820);
    content_ = page;
    // Measured anew at each rebuild; from 760 pixels on, paired controls stand side by side.
    const bool wide = window() && window()->width() >= 760;

    page->addWidget(BookingFormat::heading(QStringLiteral("Route")));
    page->addWidget(routeSegments());
    page->addWidget(routeEnds(wide));
    page->addWidget(departureRow(wide));
    page->addWidget(helicopterRow(wide));
    page->addWidget(faresRow());
    page->addWidget(BookingFormat::heading(QStringLiteral("On the website")));
    page->addWidget(websiteStatusRow());
    page->addWidget(taskingField());
    page->addWidget(noteField());
    layout_->addWidget(content_);
}

// One button for each passengers' route, the flight's own if it is no longer listed, and "Other".
QWidget* LineFlightEditor::routeSegments()
{
    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("line-route"));
    auto* sh = new QHBoxLayout(segments);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(0);
    // Each entry is the route id, then the text on the button and its tooltip.
    QList<std::pair<QString, std::pair<QString, QString>>> options;
    QList<LineRoute> types = LineTypeLookups::lineTypes(repo_);
    for (const LineRoute& t : types) options.append({t.id, {t.badge(), t.name}});
    if (const auto own = flight_.route(); own && !types.contains(*own)) options.append({own->id, {own->badge(), own->name}});
    options.append({QStringLiteral("other"), {QStringLiteral("Other"), QString()}});
    for (const auto& [id, texts] : options) {
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("line-route-") + id);
        b->setText(texts.first);
        b->setToolTip(texts.second);
        b->setCheckable(true);
        // No button group keeps the buttons exclusive. After a click the row is rebuilt and this
        // comparison checks the one that matches routeId_.
        b->setChecked(id == routeId_);
        // Takes the id by value and rebuilds, because the row of end points below depends on the
        // route: site pickers for "other", a line of stops for the rest.
        connect(b, &QToolButton::clicked, this, [this, id] {
            routeId_ = id;
            rebuild();
        });
        sh->addWidget(b);
    }
    sh->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(segments);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Fixed to the height of the buttons plus a small margin, so that the scroll area, there for
    // many routes on a narrow window, does not take up spare height.
    scroll->setFixedHeight(segments->sizeHint().height() + 6);
    return scroll;
}

// The end sites to pick for an "Other" flight, else the stops of its route.
QWidget* LineFlightEditor::routeEnds(bool wide)
{
    const std::optional<LineRoute> r = route();
    if (!r) {
        const auto sites = flightEditorSites(repo_);
        // The helper captures by reference and is used just within this call. The connection
        // inside it captures the combo box and the pointer to the member by value, since it runs
        // later.
        const auto picker = [&](const QString& key, std::optional<QString>* bound) {
            auto* box = new QComboBox;
            box->setObjectName(key);
            box->setEditable(true);
            // The box is editable so that a site can be searched by typing; without this policy,
            // typed text could be added as a new entry with no site id behind it.
            box->setInsertPolicy(QComboBox::NoInsert);
            for (const LandingSite& s : sites)
                box->addItem(s.code().isEmpty() ? s.name() : s.name() + QStringLiteral(" (") + s.code() + u')', s.id());
            // No site chosen, or one that is not in the list, leaves the box without a selection
            // instead of showing the first site as if it had been picked.
            box->setCurrentIndex(*bound ? box->findData(**bound) : -1);
            connect(box, &QComboBox::activated, this, [box, bound](int i) { *bound = box->itemData(i).toString(); });
            return box;
        };
        return flightEditorPair(wide, flightEditorLabelled(QStringLiteral("From"), picker(QStringLiteral("line-from"), &fromSite_)),
                                flightEditorLabelled(QStringLiteral("To"), picker(QStringLiteral("line-to"), &toSite_)));
    }
    QString line;
    if (r->stops.size() >= 2) {
        QStringList parts;
        for (const QString& s : r->stops) {
            QString name = r->stopName(s);
            // Warns while editing; save() looks the stops up again and names the ones without a
            // landing site in its message.
            if (!LineTypeLookups::lineStopPoint(repo_, s)) name += QStringLiteral(" (no landing site yet)");
            parts.append(name);
        }
        line = parts.join(QStringLiteral(" → "));
    } else {
        line = QStringLiteral("No passengers' route yet: choose it in the Line settings");
    }
    auto* stops = new QLabel(line);
    stops->setObjectName(QStringLiteral("line-stops"));
    stops->setWordWrap(true);
    return stops;
}

// Departure day and time, and the flight time.
QWidget* LineFlightEditor::departureRow(bool wide)
{
    auto* when = new QWidget;
    auto* wh = new QHBoxLayout(when);
    wh->setContentsMargins(0, 0, 0, 0);
    auto* date = new QPushButton(materialIcon(QStringLiteral("calendar_today")), formDate(isoDate(depart_.date())));
    date->setObjectName(QStringLiteral("line-date"));
    connect(date, &QPushButton::clicked, this, [this] { pickDate(); });
    auto* time = new QPushButton(materialIcon(QStringLiteral("schedule")), QStringLiteral("Departure ") + depart_.toString(QStringLiteral("HH:mm")));
    time->setObjectName(QStringLiteral("line-time"));
    connect(time, &QPushButton::clicked, this, [this] { pickTime(); });
    wh->addWidget(date);
    wh->addWidget(time);
    auto* minutes = new QComboBox;
    minutes->setObjectName(QStringLiteral("line-minutes"));
    for (int m : kFlightEditorMinutes) minutes->addItem(QStringLiteral("%1 min").arg(m), m);
    // The list holds fixed steps. A flight of 35 minutes matches none and shows no selection,
    // while minutes_ stays 35 and is saved as such until a step is picked.
    minutes->setCurrentIndex(minutes->findData(minutes_));
    connect(minutes, &QComboBox::activated, this, [this, minutes](int i) { minutes_ = minutes->itemData(i).toInt(); });
    return flightEditorPair(wide, when, flightEditorLabelled(QStringLiteral("Flight time"), minutes));
}

// The helicopter, whose choice lists its flight plans, and the seats.
QWidget* LineFlightEditor::helicopterRow(bool wide)
{
    auto* heli = new QComboBox;
    heli->setObjectName(QStringLiteral("line-heli"));
    for (const Helicopter& h : Lookups::helicopters(repo_)) heli->addItem(h.registration() + u' ' + h.model(), h.id());
    heli->setCurrentIndex(helicopterId_ ? heli->findData(*helicopterId_) : -1);
    connect(heli, &QComboBox::activated, this, [this, heli](int i) {
        helicopterId_ = heli->itemData(i).toString();
        // The linked flight plan belongs to the helicopter chosen before, so the link is dropped,
        // and the rebuild fills the plan list for the new one.
        taskingId_.reset();
        rebuild();
    });
    auto* seats = flightEditorField(QStringLiteral("line-maxpax"), &maxPax_);
    // Merely a hint for on-screen keyboards; other text can still be entered, and save() checks
    // the number and its range.
    seats->setInputMethodHints(Qt::ImhDigitsOnly);
    return flightEditorPair(wide, flightEditorLabelled(QStringLiteral("Helicopter"), heli),
                            flightEditorLabelled(QStringLiteral("Maximum passengers (seats)"), seats));
}

QWidget* LineFlightEditor::faresRow()
{
    auto* prices = new QWidget;
    auto* ph = new QHBoxLayout(prices);
    ph->setContentsMargins(0, 0, 0, 0);
    // Label and bound field side by side; the lower-case label also makes the object name, so
    // "Adult" gives "line-adult".
    const std::pair<const char*, QString*> fares[] = {{"Adult", &adult_}, {"Child", &child_}, {"Infant", &infant_}};
    for (const auto& [label, bound] : fares) {
        auto* f = flightEditorField(QStringLiteral("line-") + QString::fromLatin1(label).toLower(), bound);
        f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        ph->addWidget(flightEditorLabelled(QString::fromLatin1(label) + QStringLiteral(" €"), f), 1);
    }
    return prices;
}

// Whether and how the flight is sold on the website.
QWidget* LineFlightEditor::websiteStatusRow()
{
    auto* statusRow = new QWidget;
    auto* sr = new QHBoxLayout(statusRow);
    sr->setContentsMargins(0, 0, 0, 0);
    sr->setSpacing(0);
    for (LineFlightStatus st : allLineFlightStatuses) {
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("line-status-") + key(st));
        b->setText(label(st));
        b->setCheckable(true);
        b->setChecked(st == status_);
        connect(b, &QToolButton::clicked, this, [this, st] {
            status_ = st;
            rebuild();
        });
        sr->addWidget(b);
    }
    sr->addStretch(1);
    return statusRow;
}

// The crew's flight plan: the helicopter's active ones, and the linked one even when done.
QWidget* LineFlightEditor::taskingField()
{
    auto* tasking = new QComboBox;
    tasking->setObjectName(QStringLiteral("line-tasking"));
    tasking->addItem(QStringLiteral("None yet"), QString());
    for (const Tasking& t : TaskingLookups::taskings(repo_, {.activeOnly = false, .helicopterId = helicopterId_})) {
        // Finished plans are fetched too and skipped here, except the linked one. Without that
        // exception, a flight whose plan is done would show as having none. With no link, the
        // comparison differs for each plan, so just the active ones remain.
        if (!t.isActive() && t.id() != taskingId_) continue;
        const std::optional<QDateTime> at = t.plannedAt();
        // A plan without a planned time reads "now" in place of date and time.
        QString text = at ? formDate(isoDate(toLocal(*at).date())) + u' ' + toLocal(*at).toString(QStringLiteral("HH:mm")) : QStringLiteral("now");
        QStringList names;
        for (const TaskPoint& p : t.points()) names.append(p.routeName());
        text += QStringLiteral(" · ") + names.join(QStringLiteral(" → "));
        // Long routes are cut to 520 pixels with an ellipsis so that they do not stretch the page;
        // the id in the item data is what counts.
        tasking->addItem(tasking->fontMetrics().elidedText(text, Qt::ElideRight, 520), t.id());
    }
    // findData() gives -1 for a plan not in the list, and the box then falls back to entry 0,
    // "None yet".
    const int linked = taskingId_ ? tasking->findData(*taskingId_) : -1;
    tasking->setCurrentIndex(linked > 0 ? linked : 0);
    connect(tasking, &QComboBox::activated, this, [this, tasking](int i) {
        const QString id = tasking->itemData(i).toString();
        // "None yet" carries an empty id, which becomes nullopt so that save() writes null and not
        // an empty string.
        taskingId_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });
    return flightEditorLabelled(QStringLiteral("Preplanned flight (flight plan, crew only)"), tasking);
}

QWidget* LineFlightEditor::noteField()
{
    auto* note = new QPlainTextEdit(note_);
    note->setObjectName(QStringLiteral("line-note"));
    note->setFixedHeight(note->fontMetrics().lineSpacing() * 3 + 16);
    connect(note, &QPlainTextEdit::textChanged, this, [this, note] { note_ = note->toPlainText(); });
    return flightEditorLabelled(QStringLiteral("Note for the crew (not shown to passengers)"), note);
}

void LineFlightEditor::pickDate()
{
    const QDate today = toLocal(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis())).date();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("line-date-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget;
    // From yesterday to 730 days ahead, counted from today by the repo's clock in local time.
    calendar->setDateRange(today.addDays(-1), today.addDays(730));
    calendar->setSelectedDate(depart_.date());
    l->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    l->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPointer<LineFlightEditor> self(this);
    // open() returns at once, so the result arrives here. The new day is joined with the time of
    // day already set, and the rebuild puts it on the button.
    connect(dialog, &QDialog::accepted, this, [self, calendar] {
        if (!self) return;
        self->depart_ = QDateTime(calendar->selectedDate(), self->depart_.time(), localZone());
        self->rebuild();
    });
    dialog->open();
}

void LineFlightEditor::pickTime()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("line-time-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(dialog);
    auto* edit = new QTimeEdit(depart_.time());
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    l->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    l->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPointer<LineFlightEditor> self(this);
    connect(dialog, &QDialog::accepted, this, [self, edit] {
        if (!self) return;
        // Built from hour and minute alone, so seconds carried over from the stored departure are
        // dropped once a time is picked; the day stays.
        self->depart_ = QDateTime(self->depart_.date(), QTime(edit->time().hour(), edit->time().minute()), localZone());
        self->rebuild();
    });
    dialog->open();
}

// Returns false and leaves the page open, with the fields as typed, when a check fails; true once
// the patch is made and the page is closed.
bool LineFlightEditor::save()
{
    const std::optional<LineRoute> r = route();
    std::optional<TaskPoint> from;
    std::optional<TaskPoint> to;
    QStringList missing;
    if (r) {
        // An index past the end gives none, so a route with too few stops ends in a message below
        // instead of a read beyond the list.
        const auto pointOf = [&](int i) -> std::optional<TaskPoint> {
            if (i >= r->stops.size()) return std::nullopt;
            return LineTypeLookups::lineStopPoint(repo_, r->stops[i], r->stopName(r->stops[i]));
        };
        from = pointOf(0);
        to = pointOf(1);
        // Each stop is looked up once, so a round trip A → B → A names A at most once in the
        // message.
        QStringList seen;
        for (const QString& s : r->stops) {
            if (seen.contains(s)) continue;
            seen.append(s);
            if (!LineTypeLookups::lineStopPoint(repo_, s, r->stopName(s))) missing.append(r->stopName(s));
        }
    } else {
        const auto sites = flightEditorSites(repo_);
        // A site that has since left the list gives none, the same as no choice, and the person is
        // asked to choose again.
        const auto pointOf = [&](const std::optional<QString>& id) -> std::optional<TaskPoint> {
            if (!id) return std::nullopt;
            for (const LandingSite& s : sites)
                if (s.id() == *id) return TaskPoint::site(s);
            return std::nullopt;
        };
        from = pointOf(fromSite_);
        to = pointOf(toSite_);
    }
    bool seatsOk = false;
    const int seats = maxPax_.trimmed().toInt(&seatsOk);
    // Two separate answers per price: valid says whether the text could be read, cents whether
    // there is a price at all.
    const TypedPrice prices[3] = {PriceText::read(adult_), PriceText::read(child_), PriceText::read(infant_)};

    // The first check that fails decides the message, so the order matters: a route with too few
    // stops is caught before the missing landing sites, where the list of names could be empty.
    QString failure;
    if (r && r->stops.size() < 2) failure = QStringLiteral("The trip type has no passengers' route yet: choose it in the Line settings");
    else if (r && (!from || !to))
        failure = QStringLiteral("No landing site for ") + missing.join(QStringLiteral(", ")) + QStringLiteral(": add it on the Map or choose it in the Website tab");
    else if (!r && (!from || !to)) failure = QStringLiteral("Choose where the flight leaves from and goes to");
    else if (!helicopterId_ || helicopterId_->isEmpty()) failure = QStringLiteral("Choose the helicopter");
    else if (!seatsOk || seats < 1 || seats > 30) failure = QStringLiteral("Maximum passengers: 1 to 30");
    else if (!prices[0].valid || !prices[1].valid || !prices[2].valid) failure = QStringLiteral("Prices in euro, e.g. 49 or 49.50");
    else if (status_ == LineFlightStatus::open && !prices[0].cents) failure = QStringLiteral("Set the adult price before putting the flight on sale");
    if (!failure.isEmpty()) {
        showMessage(this, failure, {.error = true});
        return false;
    }
    // The fields hold local time and the record gets UTC. The arrival is counted from the UTC
    // value, so a clock change during the flight does not alter its length: 45 minutes adds 2700
    // seconds.
    const QDateTime departUtc = QDateTime(depart_.date(), depart_.time(), localZone()).toUTC();
    // The optionals are dereferenced here without a test; the checks above have already returned
    // if one was empty.
    JsonObject values = LineFlight::fields({.departAt = departUtc,
                                            .from = *from,
                                            .to = *to,
                                            .helicopterId = *helicopterId_,
                                            .maxPax = seats,
                                            .status = status_,
                                            .arriveAt = departUtc.addSecs(qint64(minutes_) * 60),
                                            .route = r});
    // An "Other" flight carries both route keys as explicit nulls, so the patch names them instead
    // of leaving them out.
    if (!r) {
        values["route"] = nullptr;
        values["routeType"] = nullptr;
    }
    values["taskingId"] = taskingId_ ? ::toJson(*taskingId_) : Json();
    const QString note = note_.trimmed();
    values["note"] = note.isEmpty() ? Json() : ::toJson(note);
    const char* keys[3] = {"priceAdult", "priceChild", "priceInfant"};
    // A blank price is written as null, not as 0. For a flight on sale the check above rules this
    // out for adults; child and infant may stay blank.
    for (int i = 0; i < 3; ++i) values[keys[i]] = prices[i].cents ? Json(*prices[i].cents) : Json();
    repo_.patch(LineFlight::recordType, flight_.id(), FieldChanges::fromJson(values));
    popPage(this);
    return true;
}

QCoro::Task<> LineFlightEditor::remove()
{
    // The page can be closed while the question is open. Repo and flight are therefore held in the
    // coroutine itself, and this is not used after the wait.
    QPointer<LineFlightEditor> self(this);
    Repo& repo = repo_;
    const LineFlight f = flight_;
    // Asked before the question, so nobody confirms a removal that is then refused.
    if (f.hasBookings()) {
        showMessage(this, QStringLiteral("This flight has bookings: cancel it instead (status Cancelled)."), {.error = true});
        co_return;
    }
    const bool yes = co_await confirm(this, QStringLiteral("Remove this line flight?"), f.routeLabel(), QStringLiteral("Remove"));
    if (!yes) co_return;
    repo.remove(LineFlight::recordType, f.id());
    // The flight is removed even if the page has gone meanwhile; closing the page is the one step
    // that needs it.
    if (self) popPage(self);
}
