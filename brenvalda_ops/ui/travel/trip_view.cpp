/*
 * Shows one trip and lets a manager or the traveller act on it. A build reads the trip from the
 * repo by its id, works out who is looking and which state the trip has, and picks cards and
 * buttons from these two. The actions that ask something first are coroutines: they wait for a
 * dialog, check that the view still exists and then hand the change to TravelActions. Files,
 * bookings and costs are written as whole lists, rebuilt from the trip with one entry added,
 * changed or dropped. Editing the trip or a booking opens another page instead.
 */
#include "ui/travel/trip_view.h"

#include "model/hangar.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/person.h"
#include "personnel/pay.h"
#include "personnel/paycheck.h"
#include "services/repo.h"
#include "travel/travel.h"
#include "ui/theme/hud.h"
#include "ui/theme/screen_colours.h"
#include "ui/travel/booking_editor_page.h"
#include "ui/travel/travel_actions.h"
#include "ui/travel/travel_file_chips.h"
#include "ui/travel/trip_editor.h"
#include "ui/travel/trip_state_chip.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/hint_icon.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The means offered in the menu for adding a booking, in the order shown there; a means left out
// here cannot be picked in that menu.
const QList<TravelMeans> tripViewMeans{TravelMeans::train, TravelMeans::plane,      TravelMeans::bus,
                                       TravelMeans::ferry, TravelMeans::ownCar,     TravelMeans::companyCar,
                                       TravelMeans::taxi,  TravelMeans::hotel,      TravelMeans::other};

// Makes a wrapping label without a parent; the layout it is put into gives it one. An empty key
// leaves the object name unset.
QLabel* tripViewText(const QString& text, const QString& key = {}, bool muted = false, bool bold = false)
{
    auto* l = new QLabel(text);
    if (!key.isEmpty()) l->setObjectName(key);
    l->setWordWrap(true);
    if (muted) l->setProperty("muted", true);
    if (bold) l->setStyleSheet(QStringLiteral("font-weight: 700;"));
    return l;
}

// An icon with a short text. Unlike tripViewText() the label does not wrap, so a fact is laid out
// as one piece.
QWidget* tripViewFact(const QString& icon, const QString& text, const QString& key)
{
    auto* w = new QWidget;
    w->setObjectName(key);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 8, 0);
    l->setSpacing(4);
    l->addWidget(new IconLabel(icon, 16, Hud::s().onSurfaceVariant));
    auto* t = new QLabel(text);
    t->setObjectName(QStringLiteral("trip-fact-text"));
    l->addWidget(t);
    return w;
}

// Gives an empty text both for a missing id and for a person who is not found; callers test for
// that to leave out the name.
QString tripViewName(const Repo& repo, const std::optional<QString>& id)
{
    const std::optional<Person> p = Lookups::person(repo, id);
    return p ? p->fullName() : QString();
}

QString tripViewRoles(const Person& p)
{
    QStringList out;
    for (UserRole r : p.roles()) out << label(r);
    return out.join(QStringLiteral(", "));
}

// A missing amount reads "-", while an amount of 0 is formatted like any other.
QString tripViewEuro(const std::optional<Number>& n) { return n ? Paycheck::formatEuro(n->toDouble()) : QStringLiteral("-"); }

// Opens the dialog without blocking and returns a result to wait for: true after accept, false
// after any other close. The second handler covers a dialog destroyed without being finished, as
// happens when its parent goes, so that the waiting coroutine does not hang.
ModalResult<bool> tripViewOpen(QDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

// Builds the tile of one booking and leaves out the lines whose field is empty. The menu is made
// for a manager only. Removal goes through the function passed in, so the tile itself writes
// nothing.
QWidget* tripViewBookingTile(Repo& repo, TripView* view, const Trip& trip, const TravelBooking& b, bool manager,
                             std::function<void(QString, QString)> remove)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("booking-") + b.id);
    box->setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    row->addWidget(new IconLabel(meansIcon(b.means), 22), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->addWidget(tripViewText(b.title(), QStringLiteral("booking-title"), false, true));
    QStringList times;
    // For a hotel, departs is shown as the check-in and the nights take the place of an arrival:
    // departs "15:00" with 2 nights reads "Check-in 15:00 · 2 nights". Only exactly 1 gets the
    // singular.
    if (b.means == TravelMeans::hotel) {
        if (!b.departs.isEmpty()) times << QStringLiteral("Check-in ") + b.departs;
        if (b.nights) times << b.nights->toText() + (b.nights->toDouble() == 1 ? QStringLiteral(" night") : QStringLiteral(" nights"));
        if (!times.isEmpty()) col->addWidget(tripViewText(times.join(QStringLiteral(" · ")), QStringLiteral("booking-times")));
    } else {
        // Either time may be missing: "08:10" and "11:45" give "08:10 – 11:45", while one alone
        // stands without a dash.
        for (const QString& t : {b.departs, b.arrives})
            if (!t.isEmpty()) times << t;
        if (!times.isEmpty()) col->addWidget(tripViewText(times.join(QStringLiteral(" – ")), QStringLiteral("booking-times")));
    }
    if (!b.address.isEmpty()) col->addWidget(tripViewText(b.address, QStringLiteral("booking-address"), true));
    QStringList extra;
    auto* facts = new QHBoxLayout;
    if (!b.reference.isEmpty()) {
        auto* code = tripViewText(QStringLiteral("Code ") + b.reference, QStringLiteral("booking-code"));
        // Lets the code be marked with the mouse and copied.
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        facts->addWidget(code);
    }
    if (!b.seat.isEmpty()) facts->addWidget(tripViewText(QStringLiteral("Seat ") + b.seat, QStringLiteral("booking-seat")));
    // Tests whether a cost is there, not how large it is: 0 is shown, a missing cost is not.
    if (b.cost) facts->addWidget(tripViewText(Paycheck::formatEuro(b.cost->toDouble()), QStringLiteral("booking-cost"), false, true));
    facts->addStretch();
    col->addLayout(facts);
    if (!b.notes.isEmpty()) col->addWidget(tripViewText(b.notes, QStringLiteral("booking-notes"), true));
    row->addLayout(col, 1);
    if (manager) {
        auto* menuButton = new QToolButton;
        menuButton->setObjectName(QStringLiteral("booking-menu"));
        menuButton->setIcon(materialIcon(QStringLiteral("more_vert")));
        menuButton->setToolTip(QStringLiteral("Booking"));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        // The button is the menu's parent and so deletes it; setMenu() alone does not take
        // ownership.
        auto* menu = new QMenu(menuButton);
        QAction* edit = menu->addAction(QStringLiteral("Edit"));
        edit->setObjectName(QStringLiteral("booking-edit"));
        QAction* del = menu->addAction(QStringLiteral("Remove"));
        del->setObjectName(QStringLiteral("booking-remove"));
        menuButton->setMenu(menu);
        // The handler keeps copies of the record and the booking, because the trip passed in
        // belongs to the running build and is gone when the menu is used. With the view as
        // context, the handler no longer runs once the view is destroyed.
        QObject::connect(edit, &QAction::triggered, view, [&repo, view, record = trip.record(), b] {
            pushPage(view, new BookingEditorPage(repo, Trip(record), b));
        });
        QObject::connect(del, &QAction::triggered, view, [remove, id = b.id, title = b.title()] { remove(id, title); });
        row->addWidget(menuButton, 0, Qt::AlignTop);
    }
    outer->addLayout(row);
    if (!b.files.isEmpty()) outer->addWidget(new TravelFileChips(repo, b.files));
    return box;
}

} // namespace

// An empty onRemoved is allowed; it is tested before the call.
TripView::TripView(Repo& repo, QString tripId, std::function<void()> onRemoved, QWidget* parent)
    : QWidget(parent), repo_(repo), tripId_(std::move(tripId)), onRemoved_(std::move(onRemoved))
{
    setObjectName(QStringLiteral("trip-view"));
    // The builder gets a function rather than a finished widget, so the content can be made again
    // from what the repo holds by then.
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(builder_);
}

// Who looks at the trip and where it stands, read once before building.
struct TripView::TripFacts {
    // A reference to the trip held by build(). These facts may be used only while the cards are
    // being made; a handler that runs later must not capture them.
    const Trip& trip;
    std::optional<Person> person;
    bool manager = false;
    bool traveller = false;
    TripState state = TripState::proposed;
};

// Picks the cards by state and viewer. A traveller who is no manager sees for a proposed trip the
// trip card, the proposal, the costs and the edit row, but no decision row and no bookings. Once
// it is denied, the denial and the bookings appear, the costs go and the edit row stays.
QWidget* TripView::build()
{
    const std::optional<Trip> found = TravelLookups::trip(repo_, tripId_);
    // The trip can be removed while its page is open; a hint then takes the place of all the
    // cards.
    if (!found) return new EmptyHint(QStringLiteral("luggage"), QStringLiteral("This trip is no longer there."));
    const Trip& trip = *found;
    const std::optional<Person> me = repo_.signedInPerson();
    // With nobody signed in, both flags are false and no editing controls are offered. Both can
    // also be true, when a manager travels.
    const bool manager = me && PersonTravel::canManageTravel(*me);
    const bool traveller = me && me->id() == trip.userId();
    const TripState state = trip.state();
    const TripFacts f{.trip = trip, .person = Lookups::person(repo_, trip.userId()), .manager = manager, .traveller = traveller, .state = state};

    auto* body = new PageBody(760);
    body->addWidget(tripCard(f));
    if (state == TripState::proposed) body->addWidget(tripProposalCard(f));
    if (state == TripState::denied) body->addWidget(tripDeniedCard(f));
    // A denied trip shows its note inside the denied card, so only accepted and booked trips get a
    // card for it.
    if ((state == TripState::accepted || state == TripState::booked) && !trip.reviewNote().isEmpty()) {
        auto* note = new SectionCard(trip.reviewNote(), {.subtitle = tripViewName(repo_, trip.reviewedBy()), .icon = QStringLiteral("comment")});
        note->setObjectName(QStringLiteral("trip-review-note"));
        body->addWidget(note);
    }
    if (manager && state == TripState::proposed) body->addWidget(tripDecisionRow());
    // Someone who is no manager sees the bookings only after the decision; a manager can already
    // add some to a proposal.
    if (state != TripState::proposed || manager) body->addWidget(tripBookingsCard(f));
    if (state != TripState::denied) body->addWidget(costsCard(trip, manager));
    // A traveller can change or withdraw the trip only while it is proposed or denied. After
    // acceptance these buttons are left to managers, who have them in every state.
    if (manager || (traveller && (state == TripState::proposed || state == TripState::denied))) body->addWidget(tripEditRow(manager));
    if (trip.createdBy() || trip.reviewedAt()) body->addWidget(tripFooter(f));
    return body;
}

// Who travels, the route, the facts of the trip, its notes and files.
QWidget* TripView::tripCard(const TripFacts& f)
{
    const Trip& trip = f.trip;
    const std::optional<Person>& person = f.person;
    auto* card = new SectionCard(QString());
    card->setObjectName(QStringLiteral("trip-card"));
    auto* head = new QWidget;
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 0, 0, 0);
    // An unknown person has no record, so the avatar gets null and the name below falls back to a
    // fixed text.
    hl->addWidget(new PersonAvatar(repo_, person ? &person->record() : nullptr, 36));
    auto* names = new QVBoxLayout;
    names->addWidget(tripViewText(person ? person->fullName() : QStringLiteral("Unknown person"), QStringLiteral("trip-person"), false, true));
    if (person) names->addWidget(tripViewText(tripViewRoles(*person), QStringLiteral("trip-roles"), true));
    hl->addLayout(names, 1);
    hl->addWidget(new TripStateChip(f.state));
    card->addWidget(head);
    auto* routeRow = new QWidget;
    auto* rl = new QHBoxLayout(routeRow);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new IconLabel(meansIcon(trip.means()), 26, tripStateColor(f.state)));
    auto* route = tripViewText(TravelLookups::tripRoute(repo_, trip), QStringLiteral("trip-route"));
    route->setProperty("textStyle", QStringLiteral("titleLarge"));
    rl->addWidget(route, 1);
    card->addWidget(routeRow);
    card->addWidget(tripFacts(trip));
    if (!trip.notes().isEmpty()) card->addWidget(tripViewText(trip.notes(), QStringLiteral("trip-notes")));
    // A manager gets this row even without files, because the first one is added from it. For
    // anyone else both functions stay empty.
    if (!trip.files().isEmpty() || f.manager) {
        std::function<void(const TravelFile&)> remove;
        std::function<void()> add;
        if (f.manager) {
            // The returned task may be dropped here: a QCoro task starts at once and runs on
            // without its task object.
            remove = [this](const TravelFile& file) { removeFile(file.blob, file.name); };
            add = [this] { addFile(); };
        }
        card->addWidget(new TravelFileChips(repo_, trip.files(), remove, add));
    }
    return card;
}

// Dates, means, hotel, travel days and the simulators at either end.
QWidget* TripView::tripFacts(const Trip& trip)
{
    auto* facts = new QWidget;
    facts->setObjectName(QStringLiteral("trip-facts"));
    auto* fl = new FlowLayout(facts, 8, 4);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(tripViewFact(QStringLiteral("calendar_today"), tripDates(trip), QStringLiteral("trip-fact-dates")));
    fl->addWidget(tripViewFact(QStringLiteral("commute"), trip.means() ? label(*trip.means()) : QStringLiteral("Means not decided"),
                               QStringLiteral("trip-fact-means")));
    if (trip.needsHotel()) fl->addWidget(tripViewFact(QStringLiteral("hotel"), QStringLiteral("Hotel needed"), QStringLiteral("trip-fact-hotel")));
    // One day adds nothing; three add "3 travel days".
    if (const int days = int(trip.days().size()); days > 1)
        fl->addWidget(tripViewFact(QStringLiteral("date_range"), QString::number(days) + QStringLiteral(" travel days"),
                                   QStringLiteral("trip-fact-days")));
    // Checks both ends. An end without a simulator, or with one that is not found, is skipped, so
    // there can be none, one or two of these facts, all under the same object name.
    for (const std::optional<QString>& simId : {trip.fromSimId(), trip.toSimId()}) {
        const std::optional<Simulator> sim = HangarLookups::simulator(repo_, simId);
        if (!sim) continue;
        QStringList parts{sim->label(), sim->level(), sim->trainingCentre(), sim->address(), sim->place()};
        if (!sim->icao().isEmpty()) parts << QStringLiteral("nearest airport ") + sim->icao();
        // QString() compares equal to any empty text, so blank fields drop out and leave no
        // doubled separators. With level and address blank, the remaining parts are still joined
        // by one separator each.
        parts.removeAll(QString());
        fl->addWidget(tripViewFact(QStringLiteral("flight_class"), parts.join(QStringLiteral(" · ")), QStringLiteral("trip-fact-sim")));
    }
    return facts;
}

// The title speaks to the traveller directly and names the proposer to everyone else, a manager
// included. The estimate is shown as given and does not enter the costs card.
QWidget* TripView::tripProposalCard(const TripFacts& f)
{
    const Trip& trip = f.trip;
    const QString title = f.traveller ? QStringLiteral("Proposed - waiting for the company")
                                      : QStringLiteral("Proposed by ") + (f.person ? f.person->firstName() : QStringLiteral("the person"));
    auto* proposal = new SectionCard(title, {.subtitle = trip.estimate() ? QStringLiteral("Cost given: ") + tripViewEuro(trip.estimate())
                                                                          : QStringLiteral("No cost given"),
                                             .icon = QStringLiteral("hourglass_empty")});
    proposal->setObjectName(QStringLiteral("trip-proposal"));
    return proposal;
}

// A written reason comes first. Without one, the traveller reads that the proposal can be changed
// and sent again, which matches the edit row build() still gives them; others read that there is
// no reason.
QWidget* TripView::tripDeniedCard(const TripFacts& f)
{
    const Trip& trip = f.trip;
    const QString reviewer = tripViewName(repo_, trip.reviewedBy());
    const QString reason = !trip.reviewNote().isEmpty() ? QStringLiteral("Reason: ") + trip.reviewNote()
                           : f.traveller                ? QStringLiteral("You can change the proposal and send it again.")
                                                        : QStringLiteral("No reason given.");
    auto* denied = new SectionCard(QStringLiteral("Denied") + (reviewer.isEmpty() ? QString() : QStringLiteral(" by ") + reviewer),
                                   {.subtitle = reason, .icon = QStringLiteral("cancel")});
    denied->setObjectName(QStringLiteral("trip-denied"));
    // Set on the card, so child labels turn red too unless they have a colour of their own.
    denied->setStyleSheet(QStringLiteral("color: %1;").arg(Hud::red().name()));
    return denied;
}

// "Accept" and "Deny", for a manager while the trip is proposed.
QWidget* TripView::tripDecisionRow()
{
    auto* row = new QWidget;
    auto* bl = new QHBoxLayout(row);
    bl->addStretch();
    auto* accept = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("Accept"));
    accept->setObjectName(QStringLiteral("trip-accept"));
    accept->setProperty("filled", true);
    accept->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(cssColour(ScreenColours::now().tripBooked), cssColour(ScreenColours::now().onFill)));
    auto* deny = new QPushButton(materialIcon(QStringLiteral("close"), Hud::red()), QStringLiteral("Deny"));
    deny->setObjectName(QStringLiteral("trip-deny"));
    deny->setStyleSheet(QStringLiteral("color: %1;").arg(Hud::red().name()));
    bl->addWidget(accept);
    bl->addWidget(deny);
    bl->addStretch();
    // The local button has the same name as the method and hides it, so this-> is needed to reach
    // the method.
    connect(accept, &QPushButton::clicked, this, [this] { this->accept(); });
    connect(deny, &QPushButton::clicked, this, [this] { this->deny(); });
    return row;
}

// The bookings of the trip; a manager adds one by its means from the card's menu.
QWidget* TripView::tripBookingsCard(const TripFacts& f)
{
    const Trip& trip = f.trip;
    const bool manager = f.manager;
    QToolButton* addMenu = nullptr;
    // A denied trip takes no new bookings. In that case, and for viewers who are no managers, the
    // pointer stays null and the card has no trailing button.
    if (manager && f.state != TripState::denied) {
        addMenu = new QToolButton;
        addMenu->setObjectName(QStringLiteral("trip-add-booking"));
        addMenu->setIcon(materialIcon(QStringLiteral("add")));
        addMenu->setToolTip(QStringLiteral("Add a booking"));
        addMenu->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(addMenu);
        for (TravelMeans m : tripViewMeans) {
            QAction* a = menu->addAction(materialIcon(meansIcon(m)), label(m));
            a->setObjectName(QStringLiteral("trip-add-booking-") + key(m));
            // The means travels as an int and is cast back in addBooking().
            connect(a, &QAction::triggered, this, [this, m] { addBooking(int(m)); });
        }
        addMenu->setMenu(menu);
    }
    const QList<TravelBooking> bookings = trip.bookings();
    QString subtitle;
    // The subtitle appears only while the list is empty: it tells a manager what to do and others
    // how things stand.
    if (bookings.isEmpty())
        subtitle = manager ? QStringLiteral("Add the tickets and the hotel once they are booked.") : QStringLiteral("Nothing booked yet.");
    auto* section = new SectionCard(QStringLiteral("Bookings"),
                                    {.subtitle = subtitle, .icon = QStringLiteral("confirmation_number"), .trailing = addMenu});
    section->setObjectName(QStringLiteral("trip-bookings"));
    // Each tile is given a way to removeBooking(), which asks before it writes.
    for (const TravelBooking& b : bookings)
        section->addWidget(tripViewBookingTile(repo_, this, trip, b, manager,
                                               [this](QString id, QString title) { removeBooking(id, title); }));
    return section;
}

// Edit or remove the trip (a traveller changes or withdraws their proposal).
QWidget* TripView::tripEditRow(bool manager)
{
    auto* row = new QWidget;
    auto* al = new QHBoxLayout(row);
    al->addStretch();
    auto* edit = new QPushButton(materialIcon(QStringLiteral("edit")), manager ? QStringLiteral("Edit trip") : QStringLiteral("Change proposal"));
    edit->setObjectName(QStringLiteral("trip-edit"));
    auto* remove = new QPushButton(materialIcon(QStringLiteral("delete"), Hud::red()),
                                   manager ? QStringLiteral("Remove trip") : QStringLiteral("Withdraw"));
    remove->setObjectName(QStringLiteral("trip-remove"));
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(Hud::red().name()));
    al->addWidget(edit);
    al->addWidget(remove);
    al->addStretch();
    connect(edit, &QPushButton::clicked, this, [this] { this->edit(); });
    // One method serves both wordings; it works out the role again when clicked.
    connect(remove, &QPushButton::clicked, this, [this] { removeOrWithdraw(); });
    return row;
}

// Who made the trip, and who answered it when.
QWidget* TripView::tripFooter(const TripFacts& f)
{
    const Trip& trip = f.trip;
    QStringList parts;
    if (const QString maker = tripViewName(repo_, trip.createdBy()); !maker.isEmpty()) parts << QStringLiteral("Made by ") + maker;
    const QString reviewer = tripViewName(repo_, trip.reviewedBy());
    // Needs both a known reviewer and a time; if either is missing, this part is left out. A time
    // that cannot be read still leaves the answer and the name, only without date and hour.
    if (!reviewer.isEmpty() && trip.reviewedAt()) {
        const QDateTime at = QDateTime::fromString(*trip.reviewedAt(), Qt::ISODateWithMs);
        const QDateTime local = toLocal(at);
        parts << (f.state == TripState::denied ? QStringLiteral("Denied") : QStringLiteral("Accepted")) + QStringLiteral(" by ") + reviewer +
                     u' ' + (at.isValid() ? formDate(isoDate(local)) + u' ' + hhmm(local) : QString());
    }
    auto* footer = tripViewText(parts.join(QStringLiteral(" · ")), QStringLiteral("trip-footer"), true);
    footer->setAlignment(Qt::AlignCenter);
    return footer;
}

// Lists the bookings' sum, the single costs, the allowance and the total as rows of one shape. For
// a manager, a single cost and the allowance open their dialogs when tapped. The sum and the total
// are computed from the trip and have no action.
QWidget* TripView::costsCard(const Trip& trip, bool manager)
{
    QToolButton* add = nullptr;
    if (manager) {
        add = new QToolButton;
        add->setObjectName(QStringLiteral("trip-add-cost"));
        add->setIcon(materialIcon(QStringLiteral("add")));
        add->setToolTip(QStringLiteral("Add a cost"));
        connect(add, &QToolButton::clicked, this, [this] { editCost(std::nullopt); });
    }
    auto* card = new SectionCard(QStringLiteral("Costs"), {.icon = QStringLiteral("euro"), .trailing = add});
    card->setObjectName(QStringLiteral("trip-costs"));
    // Captures the locals by reference, which holds because it is called only within this method.
    // The tap action outlives the call and is therefore copied into its handler.
    const auto row = [&](const QString& key, const QString& label, const QString& amount, bool bold, QWidget* lead,
                         std::function<void()> onTap) {
        auto* r = new TapArea;
        r->setObjectName(key);
        auto* l = new QHBoxLayout(r);
        l->setContentsMargins(0, 2, 0, 2);
        if (lead) l->addWidget(lead);
        auto* name = tripViewText(label, QStringLiteral("cost-label"), false, bold);
        l->addWidget(name, 1);
        auto* value = tripViewText(amount, QStringLiteral("cost-amount"), false, bold);
        l->addWidget(value);
        // The action runs from the event loop after the tap has been handled, not inside the tap
        // signal. A row with an empty action is not connected at all.
        if (onTap) connect(r, &TapArea::tapped, this, [onTap] { QTimer::singleShot(0, onTap); });
        card->addWidget(r);
    };
    bool anyCost = false;
    // One booking with a cost is enough, even a cost of 0. If none has one, the row is left out
    // instead of showing a zero sum.
    for (const TravelBooking& b : trip.bookings()) anyCost = anyCost || b.cost.has_value();
    if (anyCost) row(QStringLiteral("cost-bookings"), QStringLiteral("Bookings"), Paycheck::formatEuro(trip.bookingsCost()), false, nullptr, {});
    for (const PaycheckCost& c : trip.costs()) {
        std::function<void()> tap;
        // The handler needs its own copy of the cost, as the list it comes from is gone when the
        // row is tapped.
        if (manager) tap = [this, c] { editCost(c); };
        row(QStringLiteral("cost-") + c.id, c.what.isEmpty() ? QStringLiteral("Cost") : c.what, tripViewEuro(c.amount), false, nullptr, tap);
    }
    std::function<void()> tapAllowance;
    if (manager) tapAllowance = [this] { editAllowance(); };
    // Shown even without an allowance, then with "-", so that a manager has a row to tap for
    // entering one.
    row(QStringLiteral("cost-allowance"), QStringLiteral("Travel allowance"), tripViewEuro(trip.allowance()), false,
        new HintIcon(QStringLiteral("payments"), QStringLiteral("Paid with the paycheck of the month the trip leaves"), 18, Hud::s().onSurfaceVariant), tapAllowance);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    card->addWidget(line);
    row(QStringLiteral("cost-total"), QStringLiteral("Total"), Paycheck::formatEuro(trip.total()), true, nullptr, {});
    return card;
}

// Asks for a remark and then accepts the trip. No value ends it without a write, while an empty
// remark still counts as an answer. The trip is looked up only after the wait, because it may have
// changed or gone in the meantime.
QCoro::Task<> TripView::accept()
{
    // The view can be destroyed while the dialog is open, for example with its page. After the
    // wait no member may be used before this pointer has been checked.
    QPointer<TripView> self(this);
    const std::optional<QString> remark =
        co_await TravelActions::askReason(this, QStringLiteral("Accept"), QStringLiteral("Accept the proposal?"), QStringLiteral("Remark (optional)"));
    if (!self || !remark) co_return;
    if (const std::optional<Trip> trip = TravelLookups::trip(repo_, tripId_)) TravelActions::acceptTrip(repo_, *trip, *remark);
}

// Takes the same course as accept(): first the view is checked, then the answer, then the trip is
// read again. If the trip is gone by then, nothing happens.
QCoro::Task<> TripView::deny()
{
    QPointer<TripView> self(this);
    const std::optional<QString> reason = co_await TravelActions::askReason(this, QStringLiteral("Deny"), QStringLiteral("Deny the proposal?"));
    if (!self || !reason) co_return;
    if (const std::optional<Trip> trip = TravelLookups::trip(repo_, tripId_)) TravelActions::denyTrip(repo_, *trip, *reason);
}

// The role changes only the words of the question; managers and travellers both end in the same
// removeTrip().
QCoro::Task<> TripView::removeOrWithdraw()
{
    QPointer<TripView> self(this);
    const std::optional<Person> me = repo_.signedInPerson();
    const bool manager = me && PersonTravel::canManageTravel(*me);
    const QString title = manager ? QStringLiteral("Remove this trip?") : QStringLiteral("Withdraw your proposal?");
    const QString message = manager ? QStringLiteral("The trip, its bookings and its travel days in the roster go.")
                                    : QStringLiteral("The company no longer sees it.");
    const QString action = manager ? QStringLiteral("Remove") : QStringLiteral("Withdraw");
    const bool yes = co_await confirm(this, title, message, action);
    if (!self || !yes) co_return;
    // If the trip has already gone when the answer comes, the method stops here and onRemoved_ is
    // not called.
    const std::optional<Trip> trip = TravelLookups::trip(repo_, tripId_);
    if (!trip) co_return;
    TravelActions::removeTrip(repo_, *trip);
    // Stays the last step: the callback may close the page that holds this view, so no member
    // should be used after it.
    if (onRemoved_) onRemoved_();
}

// Passes the editor the trip's id, not its data. The role is read at the click, and anyone who is
// no manager gets the editor for a proposal.
void TripView::edit()
{
    const std::optional<Trip> trip = TravelLookups::trip(repo_, tripId_);
    if (!trip) return;
    const std::optional<Person> me = repo_.signedInPerson();
    const bool manager = me && PersonTravel::canManageTravel(*me);
    pushPage(this, new TripEditorPage(repo_, {.tripId = tripId_, .proposal = !manager}));
}

// The int must hold a value of TravelMeans, as the add menu supplies it; the cast does not check
// it. The editor is given no booking, only the means for a new one.
void TripView::addBooking(int means)
{
    const std::optional<Trip> trip = TravelLookups::trip(repo_, tripId_);
    if (!trip) return;
    pushPage(this, new BookingEditorPage(repo_, *trip, std::nullopt, static_cast<TravelMeans>(means)));
}

// Puts the picked file at the end of the list. The list is read after the picker has closed, so
// files added in the meantime are kept.
QCoro::Task<> TripView::addFile()
{
    QPointer<TripView> self(this);
    const std::optional<TravelFile> file = co_await TravelActions::pickTravelFile(this, repo_);
    if (!self || !file) co_return;
    const std::optional<Trip> trip = TravelLookups::trip(repo_, tripId_);
    if (!trip) co_return;
    JsonArray files;
    for (const TravelFile& f : trip->files()) files.push_back(Json(f.toJson()));
    files.push_back(Json(file->toJson()));
    TravelActions::saveTrip(repo_, tripId_, {{QStringLiteral("files"), Json(files)}});
}

// Takes both texts by value: a coroutine keeps such parameters in its own frame, while references
// to the caller's file could be dead once the question is answered.
QCoro::Task<> TripView::removeFile(QString blob, QString name)
{
    QPointer<TripView> self(this);
    // The order matters: the view is tested only after the wait, since || evaluates its left side
    // first.
    if (!co_await confirm(this, QStringLiteral("Remove this file?"), name, QStringLiteral("Remove")) || !self) co_return;
    const std::optional<Trip> trip = TravelLookups::trip(repo_, tripId_);
    if (!trip) co_return;
    // Matches by blob alone, so entries sharing one go together; the name serves only for the
    // question.
    JsonArray files;
    for (const TravelFile& f : trip->files())
        if (f.blob != blob) files.push_back(Json(f.toJson()));
    // Taking out the last file writes null, not an empty list.
    TravelActions::saveTrip(repo_, tripId_, {{QStringLiteral("files"), files.empty() ? Json() : Json(files)}});
}

// Finds the booking by id in the list as it stands after the question, so a changed order does no
// harm: from a, b and c with the id of b, a and c are written back. An id no longer there leaves
// the entries as they were.
QCoro::Task<> TripView::removeBooking(QString bookingId, QString title)
{
    QPointer<TripView> self(this);
    if (!co_await confirm(this, QStringLiteral("Remove this booking?"), title, QStringLiteral("Remove")) || !self) co_return;
    const std::optional<Trip> trip = TravelLookups::trip(repo_, tripId_);
    if (!trip) co_return;
    JsonArray list;
    for (const TravelBooking& b : trip->bookings())
        if (b.id != bookingId) list.push_back(Json(b.toJson()));
    // Unlike the files, the last booking removed leaves an empty list instead of null.
    TravelActions::saveTrip(repo_, tripId_, {{QStringLiteral("bookings"), Json(list)}});
}

// Asks for the allowance in a dialog and writes it only after Save. Its text is collected while
// the dialog closes, since the field may no longer exist when the coroutine goes on.
QCoro::Task<> TripView::editAllowance()
{
    QPointer<TripView> self(this);
    const std::optional<Trip> trip = TravelLookups::trip(repo_, tripId_);
    if (!trip) co_return;
    auto* dialog = new AskDialog(this, QStringLiteral("Travel allowance"), QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("trip-allowance-dialog"));
    auto* body = new QWidget(dialog);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Paid for this trip")));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("€ ")));
    auto* field = new QLineEdit(trip->allowance() ? trip->allowance()->toText() : QString());
    field->setObjectName(QStringLiteral("trip-allowance-field"));
    field->setPlaceholderText(QStringLiteral("None"));
    row->addWidget(field, 1);
    l->addLayout(row);
    const std::optional<Person> person = Lookups::person(repo_, trip->userId());
    // Without a preset for this person the button is not made.
    if (const std::optional<double> preset = PayLookups::travelAllowanceFor(repo_, person)) {
        auto* use = new QPushButton(QStringLiteral("Use the preset (") + Paycheck::formatEuro(*preset) + u')');
        use->setObjectName(QStringLiteral("trip-allowance-preset"));
        use->setFlat(true);
        // Only fills the field; nothing is stored until Save.
        connect(use, &QPushButton::clicked, field, [field, p = *preset] { field->setText(travelAmountText(p)); });
        l->addWidget(use);
    }
    dialog->setBody(body);
    // A local of the coroutine, so it stays valid while the coroutine is suspended and the handler
    // can write to it by reference.
    QString typed;
    // Must be connected before tripViewOpen() adds its own handler. Qt calls slots in the order
    // they were connected, so the text is in place before the wait can end.
    connect(dialog, &QDialog::finished, field, [field, &typed] { typed = field->text(); });
    field->setFocus();
    // A result without a value counts as cancelled. In that case, or when the view has gone, the
    // stored allowance is left alone.
    if (!(co_await tripViewOpen(dialog)).value_or(false) || !self) co_return;
    // When the text yields no number, null is written as the allowance.
    const std::optional<Number> amount = Numbers::parse(typed);
    TravelActions::saveTrip(repo_, tripId_, {{QStringLiteral("allowance"), amount ? amount->toJson() : Json()}});
}

// Adds, changes or removes one cost through a single dialog. Without a cost the fields start
// empty; with one they are filled and a Remove button is added.
QCoro::Task<> TripView::editCost(std::optional<PaycheckCost> cost)
{
    QPointer<TripView> self(this);
    const std::optional<Trip> first = TravelLookups::trip(repo_, tripId_);
    if (!first) co_return;
    // Kept for the case that the trip cannot be found after the dialog; the cost list is then
    // built on this earlier record.
    const SyncRecord fallback = first->record();
    auto* dialog = new AskDialog(this, cost ? QStringLiteral("Cost") : QStringLiteral("New cost"), QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("trip-cost-dialog"));
    auto* body = new QWidget(dialog);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("What")));
    auto* what = new QLineEdit(cost ? cost->what : QString());
    what->setObjectName(QStringLiteral("trip-cost-what"));
    what->setPlaceholderText(QStringLiteral("Parking, meals, taxi..."));
    l->addWidget(what);
    l->addWidget(new QLabel(QStringLiteral("Amount")));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("€ ")));
    auto* amount = new QLineEdit(cost && cost->amount ? cost->amount->toText() : QString());
    amount->setObjectName(QStringLiteral("trip-cost-amount"));
    row->addWidget(amount, 1);
    l->addLayout(row);
    bool removed = false;
    if (cost) {
        auto* remove = new QPushButton(QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("trip-cost-remove"));
        remove->setFlat(true);
        connect(remove, &QPushButton::clicked, dialog, [dialog, &removed] {
            // Set before accept(), which emits finished at once and may let the waiting code
            // continue. Using accept() sends a removal down the same path as Save, where the flag
            // tells them apart.
            removed = true;
            dialog->accept();
        });
        l->addWidget(remove);
    }
    dialog->setBody(body);
    QString whatText, amountText;
    // Reads both fields as the dialog closes, and is connected ahead of the handler that ends the
    // wait, as in editAllowance().
    connect(dialog, &QDialog::finished, what, [&] {
        whatText = what->text();
        amountText = amount->text();
    });
    what->setFocus();
    if (!(co_await tripViewOpen(dialog)).value_or(false) || !self) co_return;
    // Read again after the dialog, so costs that changed while it was open are not overwritten
    // with old ones.
    const std::optional<Trip> stored = TravelLookups::trip(repo_, tripId_);
    const Trip trip = stored ? *stored : Trip(fallback);
    // A changed cost keeps its id, by which the loop below finds it; a new one gets a fresh id. A
    // description of blanks only is trimmed to an empty text, which costsCard() shows as "Cost".
    const PaycheckCost entry{.id = cost ? cost->id : newId(), .what = whatText.trimmed(), .amount = Numbers::parse(amountText), .receipt = std::nullopt};
    JsonArray list;
    bool found = false;
    // Keeps the order of the list. From a, b and c, changing b gives a, the new b and c; removing
    // b gives a and c.
    for (const PaycheckCost& c : trip.costs()) {
        if (c.id != entry.id) {
            list.push_back(Json(c.toJson()));
            continue;
        }
        found = true;
        if (!removed) list.push_back(Json(entry.toJson()));
    }
    // Nothing was found for a new cost, or for one that disappeared while the dialog was open.
    // Both are put at the end, unless Remove was pressed.
    if (!found && !removed) list.push_back(Json(entry.toJson()));
    TravelActions::saveTrip(repo_, tripId_, {{QStringLiteral("costs"), Json(list)}});
}
