/*
 * Draws the form for one trip or one proposal and writes the result through TravelActions. The
 * constructor copies a stored trip into plain fields, or fills in defaults, and rebuild() draws
 * the form from those fields. The widgets write edits back into the fields, so save() reads the
 * fields and not the widgets. Edits that change what is shown, such as a day, a person or a file,
 * call rebuild() again, while typed text only updates its field. The pickers let the event loop
 * run, so the page may be gone when they return, and their callers check for that.
 */
#include "ui/travel/trip_editor.h"

#include "model/hangar.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/person.h"
#include "personnel/pay.h"
#include "services/repo.h"
#include "ui/travel/travel_actions.h"
#include "ui/travel/travel_file_chips.h"
#include "ui/travel/travel_parts.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/toggle_switch.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString tripEditorToday(const Repo& repo) { return todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC)); }

// Empty text becomes an empty Json, so the record holds no value rather than an empty string.
Json tripEditorText(const QString& text) { return text.isEmpty() ? Json() : toJson(text); }

Json tripEditorNumber(const QString& text)
{
    const std::optional<Number> n = Numbers::parse(text);
    return n ? n->toJson() : Json();
}

// The way back from a stored number to field text; no number gives empty text, which lets a
// placeholder show.
QString tripEditorNumberText(const std::optional<Number>& n) { return n ? n->toText() : QString(); }

// bound must outlive the field, because each keystroke writes through it; callers pass a member of
// the page. It is null when the caller connects a handler of its own.
QLineEdit* tripEditorField(const QString& key, const QString& text, const QString& placeholder, QString* bound)
{
    auto* e = new QLineEdit(text);
    e->setObjectName(key);
    e->setPlaceholderText(placeholder);
    // textEdited fires for typing only, not for text set by code.
    if (bound) QObject::connect(e, &QLineEdit::textEdited, e, [bound](const QString& t) { *bound = t; });
    return e;
}

QString tripEditorRoles(const Person& p)
{
    QStringList out;
    for (UserRole r : p.roles()) out << label(r);
    return out.join(QStringLiteral(", "));
}

// A day dialog over 2020 to 2100.
std::optional<QDate> tripEditorAskDay(QWidget* context, const QDate& initial)
{
    // The upper bound is the first day of 2100, so the rest of that year is out of range.
    return askDayNow(context, QStringLiteral("Date"),
                     AskDayOptions{.initial = initial, .first = QDate(2020, 1, 1), .last = QDate(2100, 1, 1),
                                   .dialogName = QStringLiteral("trip-date-picker")});
}

// Runs modally and returns nothing on Cancel, which keeps a cancelled dialog apart from a chosen
// 00:00.
std::optional<QTime> tripEditorAskTime(QWidget* context, const QTime& initial)
{
    // The parent is the window and not the page: a page deleted during exec() would delete its
    // child dialogs too, and this one lives on the stack.
    QDialog dialog(context ? context->window() : nullptr);
    dialog.setObjectName(QStringLiteral("trip-time-picker"));
    auto* l = new QVBoxLayout(&dialog);
    auto* edit = new QTimeEdit(initial);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    l->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    l->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edit->time();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Trip editor

TripEditorPage::TripEditorPage(Repo& repo, TripEditorOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options))
{
    setObjectName(QStringLiteral("trip-editor"));
    std::optional<Trip> trip;
    if (options_.tripId)
        if (const SyncRecord* r = repo_.get(*options_.tripId); r && !r->isDeleted() && r->type == Trip::recordType) {
            // Only a live record of the trip type is taken. With an unknown id, a deleted record
            // or another type trip_ stays empty, and the page acts as the form for a new trip.
            trip_ = *r;
            trip.emplace(*trip_);
        }
    const QString today = tripEditorToday(repo_);
    if (trip) {
        userId_ = trip->userId();
        // Each end is a base, a simulator or a free place, in that order.
        from_ = {trip->fromBaseId(), trip->fromSimId(), trip->fromPlace()};
        to_ = {trip->toBaseId(), trip->toSimId(), trip->toPlace()};
        date_ = trip->date();
        endDate_ = trip->endDate();
        time_ = trip->time();
        endTime_ = trip->endTime();
        means_ = trip->means();
        hotel_ = trip->needsHotel();
        notes_ = trip->notes();
        estimate_ = tripEditorNumberText(trip->estimate());
        allowance_ = tripEditorNumberText(trip->allowance());
        files_ = trip->files();
    } else {
        userId_ = options_.userId;
        date_ = options_.date.value_or(today);
        // A new trip starts as a single day; save() then stores no end date.
        endDate_ = date_;
    }
    // A new proposal is for the person who writes it, so a person passed in the options is dropped
    // and save() takes repo_.me() instead.
    if (!trip && options_.proposal) userId_.reset();

    const bool isNew = !trip_.has_value();
    const QString title = options_.proposal ? (isNew ? QStringLiteral("Propose a trip") : QStringLiteral("Your proposal"))
                                            : (isNew ? QStringLiteral("New trip") : QStringLiteral("Trip"));
    auto* body = new PageBody(640);
    // rebuild() adds its content to this layout, so it must be set before the first rebuild()
    // below.
    column_ = body->columnLayout();
    scaffold_ = new PageScaffold(title, body);
    auto* action = new QPushButton(isNew && options_.proposal ? QStringLiteral("Send") : QStringLiteral("Save"));
    action->setObjectName(QStringLiteral("trip-save-top"));
    action->setFlat(true);
    connect(action, &QPushButton::clicked, this, [this] { save(); });
    scaffold_->addAction(action);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    rebuild();
    // Runs once the event loop is reached, after the constructor has finished, and not at all if
    // the page is destroyed first. A saved trip keeps its stored allowance, and a proposal has
    // none to fill in.
    if (isNew && !options_.proposal) QTimer::singleShot(0, this, [this] { presetAllowance(); });
}

bool TripEditorPage::proposalView() const
{
    // Also true for a stored trip that is still proposed but was opened without options_.proposal.
    // Such a page shows the estimate as well as the person and allowance cards, which depend on
    // options_.proposal alone.
    return options_.proposal || (trip_ && Trip(*trip_).state() == TripState::proposed);
}

// The text as it stands in the field, typed or preset; it becomes a number only in save().
QString TripEditorPage::allowanceText() const { return allowance_; }

void TripEditorPage::presetAllowance()
{
    // An amount typed by hand wins over the preset, even when another person is chosen later.
    if (allowanceEdited_) return;
    const std::optional<double> amount = PayLookups::travelAllowanceFor(repo_, Lookups::person(repo_, userId_));
    // Without a preset the field is emptied, so the amount for the person chosen before does not
    // stay behind.
    allowance_ = amount ? travelAmountText(*amount) : QString();
    rebuild();
}

void TripEditorPage::setPerson(const QString& userId)
{
    userId_ = userId;
    // Changing the person of a saved trip leaves its allowance alone.
    if (!trip_) presetAllowance();
    // Still needed after presetAllowance(), which returns without drawing when the allowance was
    // typed by hand and is not called for a saved trip.
    rebuild();
}

// Moves the whole trip and keeps its length: for a trip from the 10th to the 13th, leaving on the
// 20th gives a length of 3 and an arrival on the 23rd.
void TripEditorPage::setLeaving(const QDate& day)
{
    const QDate oldStart = tryParseIsoDay(date_).value_or(day);
    const QDate oldEnd = tryParseIsoDay(endDate_).value_or(day);
    // An end before the start counts as length 0, so the new end never falls before the new start.
    // A date that can't be read is replaced by the new day above.
    const qint64 length = std::max<qint64>(0, oldStart.daysTo(oldEnd));
    date_ = isoDate(day);
    endDate_ = isoDate(day.addDays(length));
    rebuild();
}

void TripEditorPage::setArrival(const QDate& day)
{
    // Only the end moves here; the start stays, unlike in setLeaving().
    endDate_ = isoDate(day);
    rebuild();
}

// An empty hhmm takes the time away, which is what the clear button in whenRow() passes.
void TripEditorPage::setTime(bool end, const QString& hhmm)
{
    (end ? endTime_ : time_) = hhmm;
    rebuild();
}

void TripEditorPage::pickDate(bool end)
{
    const QDate now = tryParseIsoDay(tripEditorToday(repo_)).value_or(localNow().date());
    const QDate initial = tryParseIsoDay(end ? endDate_ : date_).value_or(now);
    // The dialog runs its own event loop, in which this page can be deleted; self turns null then,
    // and no member may be touched.
    QPointer<TripEditorPage> self(this);
    const std::optional<QDate> picked = tripEditorAskDay(this, initial);
    if (!self || !picked) return;
    if (end) setArrival(*picked);
    else setLeaving(*picked);
}

void TripEditorPage::pickTime(bool end)
{
    const std::optional<int> minutes = minutesOfDay(end ? endTime_ : time_);
    // Minutes since midnight are split into hour and minute: 875 gives 14 and 35. Without a time
    // the dialog starts at 08:00.
    const QTime initial = minutes ? QTime(*minutes / 60, *minutes % 60) : QTime(8, 0);
    QPointer<TripEditorPage> self(this);
    const std::optional<QTime> picked = tripEditorAskTime(this, initial);
    if (!self || !picked) return;
    setTime(end, picked->toString(QStringLiteral("HH:mm")));
}

void TripEditorPage::addFile()
{
    QPointer<TripEditorPage> self(this);
    // The page and the repo are parameters and not captures, because a coroutine keeps its
    // parameters in its own frame, while the captures would go with the temporary lambda at the
    // first suspension.
    [](QPointer<TripEditorPage> page, Repo& repo) -> QCoro::Task<> {
        const std::optional<TravelFile> file = co_await TravelActions::pickTravelFile(page, repo);
        // The page may close while the file is being picked, so it is tested again before files_
        // is changed.
        if (!page || !file) co_return;
        page->files_.append(*file);
        page->rebuild();
    }(self, repo_);
}

// end must be a member of the page, as the handlers below keep a reference to it after this method
// returns. The item data tells the choices apart: a plain id is a base, "sim|" and an id is a
// simulator, and empty text is another place.
QWidget* TripEditorPage::endBlock(const QString& label, End& end)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("trip-end-") + label.toLower());
    const QList<Base> bases = Lookups::bases(repo_);
    const QList<Simulator> sims = HangarLookups::simulators(repo_);
    for (const Base& b : bases) choice->addItem(b.name(), b.id());
    for (const Simulator& s : sims) {
        const QString text = s.place().isEmpty() ? s.label() : s.label() + QStringLiteral(" · ") + s.place();
        choice->addItem(materialIcon(QStringLiteral("flight_class")), text, QStringLiteral("sim|") + s.id());
    }
    choice->addItem(QStringLiteral("Another place"), QString());
    // The last entry, "Another place", is the default; a simulator found in the list is preferred
    // to a base.
    int index = choice->count() - 1;
    if (end.simId && choice->findData(QStringLiteral("sim|") + *end.simId) >= 0)
        index = choice->findData(QStringLiteral("sim|") + *end.simId);
    else if (end.baseId && !end.baseId->isEmpty() && choice->findData(*end.baseId) >= 0)
        index = choice->findData(*end.baseId);
    choice->setCurrentIndex(index);
    l->addWidget(TravelParts::labelled(label, choice));
    // activated fires only when the user picks an entry, so setting the index above doesn't change
    // end.
    connect(choice, &QComboBox::activated, this, [this, choice, &end](int i) {
        const QString value = choice->itemData(i).toString();
        if (value.startsWith(QStringLiteral("sim|"))) {
            // Cuts off the four characters of "sim|", so "sim|abc" gives "abc". Setting one id
            // clears the other, so a choice made here never leaves both set.
            end.simId = value.mid(4);
            end.baseId.reset();
        } else {
            end.baseId = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
            end.simId.reset();
        }
        // The caption and the place field depend on the choice, so the form is drawn again, but
        // only after this combo box, which rebuild() replaces, has finished its signal.
        QTimer::singleShot(0, this, [this] { rebuild(); });
    });
    if (const std::optional<Simulator> sim = HangarLookups::simulator(repo_, end.simId);
        sim && (!sim->trainingCentre().isEmpty() || !sim->address().isEmpty())) {
        QStringList parts{sim->trainingCentre(), sim->address(), sim->place()};
        if (!sim->icao().isEmpty()) parts << QStringLiteral("nearest airport ") + sim->icao();
        // An empty QString equals a null one, so this drops all blank parts and leaves no doubled
        // separators.
        parts.removeAll(QString());
        auto* caption = new QLabel(parts.join(QStringLiteral(" · ")));
        caption->setObjectName(QStringLiteral("trip-end-caption"));
        caption->setProperty("muted", true);
        l->addWidget(caption);
    }
    // The free place is asked for only when neither id is set; typing goes straight into end.place
    // without a rebuild.
    if (!end.baseId && !end.simId) {
        auto* place = tripEditorField(QStringLiteral("trip-place-") + label.toLower(), end.place,
                                      QStringLiteral("A city, home, an airport…"), &end.place);
        l->addWidget(TravelParts::labelled(label + QStringLiteral(" (place)"), place));
    }
    return w;
}

QWidget* TripEditorPage::whenRow(const QString& label, bool end)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    const QString day = end ? endDate_ : date_;
    const QString time = end ? endTime_ : time_;
    const QString key = end ? QStringLiteral("trip-arrives") : QStringLiteral("trip-leaves");
    // The time is passed empty because it has a button of its own beside the date.
    auto* date = new QPushButton(materialIcon(QStringLiteral("event")), label + u' ' + tripWhen(day, {}));
    date->setObjectName(key + QStringLiteral("-date"));
    l->addWidget(date, 3);
    auto* clock = new QPushButton(materialIcon(QStringLiteral("schedule")), time.isEmpty() ? QStringLiteral("Time") : time);
    clock->setObjectName(key + QStringLiteral("-time"));
    l->addWidget(clock, 2);
    connect(date, &QPushButton::clicked, this, [this, end] { pickDate(end); });
    connect(clock, &QPushButton::clicked, this, [this, end] { pickTime(end); });
    if (!time.isEmpty()) {
        auto* clear = new QToolButton;
        clear->setObjectName(key + QStringLiteral("-no-time"));
        clear->setIcon(materialIcon(QStringLiteral("close")));
        clear->setToolTip(QStringLiteral("No time"));
        l->addWidget(clear);
        // Delayed because setTime() rebuilds the form, and this button is part of what gets
        // replaced.
        connect(clear, &QToolButton::clicked, this, [this, end] { QTimer::singleShot(0, this, [this, end] { setTime(end, {}); }); });
    }
    return w;
}

void TripEditorPage::rebuild()
{
    // Often called from a signal or callback of a widget inside the old content, so that content
    // is deleted later, from the event loop, and not at once.
    if (content_) content_->deleteLater();
    content_ = new QWidget;
    auto* l = new QVBoxLayout(content_);
    l->setContentsMargins(0, 0, 0, 0);
    const bool proposal = options_.proposal;
    const bool view = proposalView();

    // A proposal has no choice of person, so the card is left out.
    if (!proposal) l->addWidget(personCard());
    l->addWidget(routeCard());

    auto* when = new SectionCard(QStringLiteral("When"), {.icon = QStringLiteral("event")});
    when->addWidget(whenRow(QStringLiteral("Leaves"), false));
    when->addWidget(whenRow(QStringLiteral("Arrives"), true));
    l->addWidget(when);

    l->addWidget(notesCard(proposal, view));
    if (!proposal) l->addWidget(allowanceCard());

    // Only the first save of a proposal is worded as sending; a stored one is saved like a trip,
    // and both wordings call the same save().
    const bool send = proposal && !trip_;
    auto* button = new QPushButton(materialIcon(send ? QStringLiteral("send") : QStringLiteral("check")),
                                   send ? QStringLiteral("Send to the company") : QStringLiteral("Save"));
    button->setObjectName(QStringLiteral("trip-save"));
    button->setProperty("filled", true);
    connect(button, &QPushButton::clicked, this, [this] { save(); });
    l->addWidget(button);
    column_->addWidget(content_);
}

// Who travels; a tap picks another person.
QWidget* TripEditorPage::personCard()
{
    const std::optional<Person> person = Lookups::person(repo_, userId_);
    auto* card = new TapArea;
    card->setObjectName(QStringLiteral("trip-person"));
    auto* cl = new QHBoxLayout(card);
    cl->addWidget(new PersonAvatar(repo_, person ? &person->record() : nullptr, 36));
    auto* names = new QVBoxLayout;
    auto* name = new QLabel(person ? person->fullName() : QStringLiteral("Choose the person"));
    name->setObjectName(QStringLiteral("trip-person-name"));
    names->addWidget(name);
    if (person) {
        auto* roles = new QLabel(tripEditorRoles(*person));
        roles->setProperty("muted", true);
        names->addWidget(roles);
    }
    cl->addLayout(names, 1);
    cl->addWidget(new IconLabel(QStringLiteral("edit"), 20));
    connect(card, &TapArea::tapped, this, [this] {
        // The this pointer becomes a QPointer in the call, so a page closed while the picker is
        // open is noticed after the wait.
        [](QPointer<TripEditorPage> page, Repo& repo) -> QCoro::Task<> {
            const std::optional<Person> chosen = co_await pickPerson(page, repo, QStringLiteral("Who travels?"), std::nullopt, true);
            if (!page || !chosen) co_return;
            page->setPerson(chosen->id());
        }(this, repo_);
    });
    return card;
}

QWidget* TripEditorPage::routeCard()
{
    auto* route = new SectionCard(QStringLiteral("Route"), {.icon = QStringLiteral("route")});
    route->addWidget(endBlock(QStringLiteral("From"), from_));
    route->addWidget(endBlock(QStringLiteral("To"), to_));
    auto* means = new QComboBox;
    means->setObjectName(QStringLiteral("trip-means"));
    means->addItem(QStringLiteral("Not decided"), QString());
    for (TravelMeans m : TravelMeansRules::transport()) means->addItem(materialIcon(meansIcon(m)), label(m), key(m));
    // findData() gives -1 for means that transport() doesn't list; max turns that into 0, "Not
    // decided", while means_ keeps its value until the user picks an entry.
    means->setCurrentIndex(means_ ? std::max(0, means->findData(key(*means_))) : 0);
    connect(means, &QComboBox::activated, this, [this, means](int i) {
        means_ = TravelMeansRules::parse(toJson(means->itemData(i).toString()));
    });
    route->addWidget(TravelParts::labelled(QStringLiteral("Travelling by"), means));
    auto* hotelRow = new QWidget;
    auto* hl = new QHBoxLayout(hotelRow);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(new IconLabel(QStringLiteral("hotel"), 20));
    hl->addWidget(new QLabel(QStringLiteral("Hotel needed")), 1);
    auto* hotel = new ToggleSwitch;
    hotel->setObjectName(QStringLiteral("trip-needs-hotel"));
    hotel->setChecked(hotel_);
    connect(hotel, &QAbstractButton::toggled, this, [this](bool on) { hotel_ = on; });
    hl->addWidget(hotel);
    route->addWidget(hotelRow);
    return route;
}

// The notes and files; a proposal being looked at also says what it costs.
QWidget* TripEditorPage::notesCard(bool proposal, bool view)
{
    // Three cases: the writer's own page, a stored proposal opened as a trip, and an ordinary
    // trip. The first two count as view and get the estimate field below.
    const QString notesTitle = proposal ? QStringLiteral("Your proposal") : view ? QStringLiteral("Proposal") : QStringLiteral("Notes and files");
    auto* notesCard = new SectionCard(notesTitle, {.icon = view ? QStringLiteral("edit_note") : QStringLiteral("notes")});
    auto* notes = new QPlainTextEdit(notes_);
    notes->setObjectName(QStringLiteral("trip-notes"));
    notes->setPlaceholderText(view ? QStringLiteral("What you would like and why") : QStringLiteral("Notes"));
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 4 + 16);
    // Connected after the text is set, so filling the box doesn't write to notes_.
    connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] { notes_ = notes->toPlainText(); });
    notesCard->addWidget(TravelParts::labelled(view ? QStringLiteral("What you would like and why") : QStringLiteral("Notes"), notes));
    if (view)
        notesCard->addWidget(TravelParts::labelled(QStringLiteral("What it costs"),
                                                   tripEditorField(QStringLiteral("trip-estimate"), estimate_, {}, &estimate_),
                                                   QStringLiteral("€ ")));
    notesCard->addWidget(new TravelFileChips(
        repo_, files_,
        [this](const TravelFile& f) {
            // Files are matched by blob, so entries that share one are removed together.
            QList<TravelFile> kept;
            for (const TravelFile& x : files_)
                if (x.blob != f.blob) kept << x;
            files_ = kept;
            // The call comes from the chips inside the content that rebuild() replaces, so it
            // waits for the event loop.
            QTimer::singleShot(0, this, [this] { rebuild(); });
        },
        [this] { addFile(); }));
    return notesCard;
}

QWidget* TripEditorPage::allowanceCard()
{
    auto* money = new SectionCard(QStringLiteral("Travel allowance"),
                                  {.subtitle = QStringLiteral("Paid with the paycheck of the month the trip leaves. Filled in from the "
                                                              "preset of the person's role."),
                                   .icon = QStringLiteral("euro")});
    // No bound text is passed, because the handler below must also note that the amount was typed.
    auto* field = tripEditorField(QStringLiteral("trip-allowance"), allowance_, QStringLiteral("None"), nullptr);
    connect(field, &QLineEdit::textEdited, this, [this](const QString& t) {
        allowance_ = t;
        // From here on presetAllowance() leaves the field alone, even if the text was cleared.
        allowanceEdited_ = true;
    });
    money->addWidget(TravelParts::labelled(QStringLiteral("Allowance for this trip"), field, QStringLiteral("€ ")));
    return money;
}

// Returns false with a message and leaves the page open when the person or an end is missing;
// otherwise it stores the trip, closes the page and returns true.
bool TripEditorPage::save()
{
    std::optional<QString> person = userId_;
    // A proposal is stored for the repo's own user, whatever userId_ holds.
    if (options_.proposal) person = repo_.me() ? std::optional<QString>(repo_.me()->id) : std::nullopt;
    if (!person || person->isEmpty()) {
        showMessage(this, QStringLiteral("Choose the person who travels."), {.error = true});
        return false;
    }
    if (!from_.isSet() || !to_.isSet()) {
        showMessage(this, QStringLiteral("Say where the trip starts and where it goes."), {.error = true});
        return false;
    }
    const QString id = trip_ ? trip_->id : QStringLiteral("trip:") + newId();
    // Taken from the record as it was when the page opened, so that the estimate of a stored
    // proposal can be saved from the trip form too.
    const bool wasProposed = trip_ && Trip(*trip_).state() == TripState::proposed;
    // Writes all three fields of an end each time, so an earlier choice is cleared. With a
    // simulator chosen as the start, fromSimId gets its id while fromBaseId and fromPlace are
    // emptied.
    const auto ends = [](FieldChanges& c, const QString& prefix, const End& e) {
        c.set(prefix + QStringLiteral("BaseId"), e.baseId ? toJson(*e.baseId) : Json());
        c.set(prefix + QStringLiteral("SimId"), e.simId ? toJson(*e.simId) : Json());
        // A place typed before a base or simulator was chosen stays in the page but isn't stored.
        c.set(prefix + QStringLiteral("Place"), !e.baseId && !e.simId ? tripEditorText(e.place.trimmed()) : Json());
    };
    FieldChanges c;
    c.set(QStringLiteral("userId"), *person);
    ends(c, QStringLiteral("from"), from_);
    ends(c, QStringLiteral("to"), to_);
    c.set(QStringLiteral("date"), date_);
    c.set(QStringLiteral("time"), tripEditorText(time_));
    // ISO days sort as text in date order, so a plain comparison works. An end on the same day as
    // the start, or before it, is stored as no end date.
    c.set(QStringLiteral("endDate"), endDate_ > date_ ? toJson(endDate_) : Json());
    c.set(QStringLiteral("endTime"), tripEditorText(endTime_));
    c.set(QStringLiteral("means"), means_ ? toJson(key(*means_)) : Json());
    c.set(QStringLiteral("notes"), tripEditorText(notes_.trimmed()));
    // No hotel is stored as no value, not as false.
    c.set(QStringLiteral("needsHotel"), hotel_ ? Json(true) : Json());
    JsonArray files;
    for (const TravelFile& f : files_) files.push_back(Json(f.toJson()));
    c.set(QStringLiteral("files"), files.empty() ? Json() : Json(files));
    if (options_.proposal || wasProposed) c.set(QStringLiteral("estimate"), tripEditorNumber(estimate_));
    // Saving from the proposal form sets the status to proposed each time, while a new trip starts
    // as accepted. A stored trip saved from the trip form gets no status change here, so saving a
    // proposal there doesn't accept it.
    if (options_.proposal) c.set(QStringLiteral("status"), Json("proposed"));
    else if (!trip_) c.set(QStringLiteral("status"), Json("accepted"));
    // The proposal form doesn't show the allowance, so it puts no change for it in the set.
    if (!options_.proposal) c.set(QStringLiteral("allowance"), tripEditorNumber(allowance_));
    TravelActions::saveTrip(repo_, id, c);
    // Emitted while the page still exists, before popPage() takes it away.
    Q_EMIT saved(id);
    popPage(this);
    return true;
}
