/*
 * Edits the line timetable as loose text and stores it only when all of it reads. The constructor
 * copies the stored seasons into seasons_, a list of forms, and rebuild() draws one card per form.
 * The handlers of a card write straight into seasons_[index], so the list holds the edits and the
 * widgets can be dropped and redrawn at will. As the handlers keep an index, a change to the list
 * itself must be followed by rebuild(). save() turns the forms into seasons, checks them, sorts
 * them by start and patches the settings.
 */
#include "ui/booking/timetable_editor.h"

#include "line/line_timetable.h"
#include "line/line_types.h"
#include "line/price_text.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/timetable.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "util/dates.h"
#include "util/weekdays.h"
#include "util/owned_coroutine.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

QString timetableHeliLabel(const Helicopter& h) { return h.registration() + u' ' + h.model(); }

// Runs of commas, semicolons and blanks count as one separator: "08:30, 11:00;16:00" gives three
// pieces. Empty pieces are skipped, so an empty text gives an empty list.
QStringList timetablePieces(const QString& text)
{
    static const QRegularExpression split(QStringLiteral("[,;\\s]+"));
    return text.split(split, Qt::SkipEmptyParts);
}

QLineEdit* timetableField(const QString& key, const QString& text, const QString& placeholder, std::function<void(const QString&)> onEdit)
{
    auto* field = new QLineEdit(text);
    field->setObjectName(key);
    field->setPlaceholderText(placeholder);
    // Connected after the text is set, so onEdit does not run for the starting value, only for
    // changes after it.
    QObject::connect(field, &QLineEdit::textChanged, field, std::move(onEdit));
    return field;
}

QWidget* timetableLabelled(const QString& label, QWidget* field, const QString& prefix = {})
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(new QLabel(label));
    // A name set by the caller before this goes ahead of the label.
    if (field->accessibleName().isEmpty()) field->setAccessibleName(label);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (!prefix.isEmpty()) row->addWidget(new QLabel(prefix));
    row->addWidget(field, 1);
    v->addLayout(row);
    return box;
}

// The line trip types, and the given route when none of them has its id.
QList<LineRoute> timetableTypes(const Repo& repo, const LineRoute& shown)
{
    QList<LineRoute> out = LineTypeLookups::lineTypes(repo);
    // Keeps a season's route on offer when it is no longer among the types. Without it indexOf()
    // would give -1 and the box would show no choice.
    if (!out.contains(shown)) out.append(shown);
    return out;
}

QComboBox* timetableRouteChoice(const Repo& repo, const LineRoute& shown, std::function<void(const LineRoute&)> onChoose)
{
    auto* box = new QComboBox;
    const QList<LineRoute> routes = timetableTypes(repo, shown);
    for (const LineRoute& r : routes) box->addItem(r.name, r.id);
    box->setCurrentIndex(int(routes.indexOf(shown)));
    // activated comes only from the user's choice, not from setCurrentIndex() above, so drawing a
    // card writes nothing. The handler keeps its own copy of the routes, so the positions go on
    // matching the items in the box.
    QObject::connect(box, &QComboBox::activated, box, [routes, onChoose = std::move(onChoose)](int i) {
        if (i >= 0 && i < routes.size()) onChoose(routes[i]);
    });
    return box;
}

} // namespace

// Reads the departures while they are still being typed: pieces that are no time yet are skipped
// without a message, and save() is where they are reported. "16:00, 08:30, 16:00" gives 08:30 and
// 16:00, so each time gets one route row.
QStringList TimetableSeasonForm::parsedTimes() const
{
    QStringList out;
    for (const QString& piece : timetablePieces(departures))
        if (const auto t = LineSeason::parseTime(piece); t && !out.contains(*t)) out.append(*t);
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

TimetableSeasonForm timetableForm(const LineSeason& s)
{
    TimetableSeasonForm f;
    f.name = s.name;
    f.departures = s.times.join(QStringLiteral(", "));
    // Zero seats show as an empty field, which save() refuses until a number is typed.
    f.seats = s.maxPax == 0 ? QString() : QString::number(s.maxPax);
    f.adult = PriceText::plain(s.priceAdult);
    f.child = PriceText::plain(s.priceChild);
    f.infant = PriceText::plain(s.priceInfant);
    f.start = s.start;
    // The set drops repeated days and has no order; save() sorts the days again.
    f.weekdays = QSet<int>(s.weekdays.begin(), s.weekdays.end());
    f.route = s.route;
    f.routes = s.routes;
    f.helicopterId = s.helicopterId;
    return f;
}

} // namespace

TimetableEditor::TimetableEditor(Repo& repo, QWidget* parent) : PageScaffold(QStringLiteral("Line timetable"), new QWidget, parent), repo_(repo)
{
    setObjectName(QStringLiteral("timetable-editor"));
    const LineTimetable tt = LineTimetableLookups::lineTimetable(repo_);
    enabled_ = tt.enabled;
    days_ = QString::number(tt.daysAhead);
    for (const LineSeason& s : tt.seasons) seasons_.append(timetableForm(s));

    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("tt-save"));
    save->setProperty("filled", true);
    // The local button hides the method of the same name, hence this->save().
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    addAction(save);

    auto* page = new PageBody(900);
    auto* v = new QVBoxLayout(body());
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(page);

    auto* onSale = new QCheckBox(QStringLiteral("Put the flights on sale"));
    onSale->setObjectName(QStringLiteral("tt-enabled"));
    onSale->setChecked(enabled_);
    connect(onSale, &QCheckBox::toggled, this, [this](bool on) { enabled_ = on; });
    page->addWidget(onSale);
    auto* sub = new QLabel(QStringLiteral("The server makes each flight of the timetable. Flights you change or delete by hand stay as you left them."));
    sub->setWordWrap(true);
    page->addWidget(sub);

    auto* daysRow = new QWidget;
    auto* dh = new QHBoxLayout(daysRow);
    dh->setContentsMargins(0, 0, 0, 0);
    dh->addWidget(new QLabel(QStringLiteral("How many days ahead")), 1);
    auto* days = timetableField(QStringLiteral("tt-days"), days_, {}, [this](const QString& t) { days_ = t; });
    days->setAccessibleName(QStringLiteral("How many days ahead"));
    days->setInputMethodHints(Qt::ImhDigitsOnly);
    days->setMaximumWidth(90);
    dh->addWidget(days);
    dh->addWidget(new QLabel(QStringLiteral("days")));
    page->addWidget(daysRow);

    auto* listHolder = new QWidget;
    // The cards have a holder of their own, so rebuild() can clear them without touching the rest
    // of the page.
    list_ = new QVBoxLayout(listHolder);
    list_->setContentsMargins(0, 0, 0, 0);
    page->addWidget(listHolder);

    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add season"));
    add->setObjectName(QStringLiteral("tt-add"));
    connect(add, &QPushButton::clicked, this, [this] {
        LineSeason fresh;
        // The first season starts on 1 January and each one added to a list that is not empty on 1
        // July. Since save() refuses two equal starts, a further season needs another date before
        // it can be stored.
        fresh.start = seasons_.isEmpty() ? QStringLiteral("01-01") : QStringLiteral("07-01");
        TimetableSeasonForm f = timetableForm(fresh);
        seasons_.append(f);
        rebuild();
    });
    page->addWidget(add);
    page->addWidget(new QLabel(QStringLiteral("Each season runs from its start day until the next season starts, every year.")));
    rebuild();
}

// Makes every card anew so that the index in its handlers matches the list again: after season 0
// is removed, the former season 1 is number 0. Nothing typed is lost, because the cards are filled
// from seasons_.
void TimetableEditor::rebuild()
{
    BookingFormat::dropAll(list_);
    for (int i = 0; i < seasons_.size(); ++i) list_->addWidget(seasonCard(i));
}

QWidget* TimetableEditor::seasonCard(int index)
{
    const QString n = QString::number(index);
    TimetableSeasonForm& f = seasons_[index];
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("tt-season-") + n);
    card->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(card);
    v->addLayout(seasonTop(index));

    // Created before the departures field because the field's handler needs the pointer; it enters
    // the layout only later, to stand below the field.
    auto* rows = new QWidget;
    auto* departures = timetableField(QStringLiteral("tt-times-") + n, f.departures, QStringLiteral("08:30, 11:00, 16:00"),
                                      [this, index, rows](const QString& t) {
                                          // Stored first, as fillRouteRows() reads the departures
                                          // from seasons_ and not from the field.
                                          seasons_[index].departures = t;
                                          fillRouteRows(index, rows);
                                      });
    v->addWidget(timetableLabelled(QStringLiteral("Departures (local time)"), departures));
    // The starting text sends no textChanged, so the first rows have to be filled here.
    fillRouteRows(index, rows);
    v->addWidget(rows);

    v->addLayout(seasonWeekdays(index));
    v->addLayout(seasonFlightRow(index));
    v->addLayout(seasonFares(index));
    auto* note = new QLabel(QStringLiteral("Empty price: \"Price to be announced\", and passengers cannot pay yet."));
    note->setWordWrap(true);
    v->addWidget(note);
    return card;
}

// The season's name, its start day and removing it.
QHBoxLayout* TimetableEditor::seasonTop(int index)
{
    const QString n = QString::number(index);
    const TimetableSeasonForm& f = seasons_[index];
    auto* top = new QHBoxLayout;
    auto* seasonName = timetableField(QStringLiteral("tt-name-") + n, f.name, QStringLiteral("Season (e.g. Summer)"),
                                      [this, index](const QString& t) { seasons_[index].name = t; });
    seasonName->setAccessibleName(QStringLiteral("Season"));
    top->addWidget(seasonName, 1);
    auto* start = new QPushButton(materialIcon(QStringLiteral("event")), QStringLiteral("From ") + seasonStartLabel(f.start));
    start->setObjectName(QStringLiteral("tt-start-") + n);
    connect(start, &QPushButton::clicked, this, [this, index] { pickStart(index); });
    top->addWidget(start);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("tt-remove-") + n);
    remove->setIcon(materialIcon(QStringLiteral("delete")));
    remove->setToolTip(QStringLiteral("Remove season"));
    connect(remove, &QToolButton::clicked, this, ownedSlot([this, index]() -> QCoro::Task<> {
        // The closure may go with the card while the question is open: copy what is used after it.
        QPointer<TimetableEditor> self(this);
        const int at = index;
        const bool yes = co_await confirmDelete(this, QStringLiteral("this season"));
        // The answer may come after the page has gone or the list has shrunk. self is tested
        // before the list is reached through it, and the position before it is removed.
        if (!yes || !self || at >= self->seasons_.size()) co_return;
        self->seasons_.removeAt(at);
        self->rebuild();
    }));
    top->addWidget(remove);
    return top;
}

QHBoxLayout* TimetableEditor::seasonWeekdays(int index)
{
    const TimetableSeasonForm& f = seasons_[index];
    auto* chips = new QHBoxLayout;
    for (int d = 1; d <= 7; ++d) {
        auto* chip = new QToolButton;
        chip->setObjectName(QStringLiteral("tt-day-%1-%2").arg(index).arg(d));
        chip->setText(shortWeekdayName(d));
        chip->setCheckable(true);
        // Set before the handler is connected, so the starting state is not taken for a change.
        chip->setChecked(f.weekdays.contains(d));
        connect(chip, &QToolButton::toggled, this, [this, index, d](bool on) {
            if (on) seasons_[index].weekdays.insert(d);
            else seasons_[index].weekdays.remove(d);
        });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    return chips;
}

// The route, the helicopter and the seats of the season's flights.
QHBoxLayout* TimetableEditor::seasonFlightRow(int index)
{
    const QString n = QString::number(index);
    const TimetableSeasonForm& f = seasons_[index];
    auto* row = new QHBoxLayout;
    auto* route = timetableRouteChoice(repo_, f.route, [this, index](const LineRoute& r) { seasons_[index].route = r; });
    route->setObjectName(QStringLiteral("tt-route-") + n);
    row->addWidget(timetableLabelled(QStringLiteral("Route"), route), 2);
    auto* heli = new QComboBox;
    heli->setObjectName(QStringLiteral("tt-heli-") + n);
    for (const Helicopter& h : Lookups::helicopters(repo_)) heli->addItem(timetableHeliLabel(h), h.id());
    // A season without a helicopter, or with one not in the list, gives -1 and a box with no
    // choice. The form keeps its id until the user picks another.
    heli->setCurrentIndex(heli->findData(f.helicopterId));
    connect(heli, &QComboBox::activated, this, [this, index, heli](int i) { seasons_[index].helicopterId = heli->itemData(i).toString(); });
    row->addWidget(timetableLabelled(QStringLiteral("Helicopter"), heli), 2);
    auto* seats = timetableField(QStringLiteral("tt-seats-") + n, f.seats, {}, [this, index](const QString& t) { seasons_[index].seats = t; });
    seats->setInputMethodHints(Qt::ImhDigitsOnly);
    seats->setMaximumWidth(80);
    row->addWidget(timetableLabelled(QStringLiteral("Seats"), seats));
    return row;
}

QHBoxLayout* TimetableEditor::seasonFares(int index)
{
    const QString n = QString::number(index);
    const TimetableSeasonForm& f = seasons_[index];
    auto* prices = new QHBoxLayout;
    // Pairs each key with a pointer to the form's member, so one loop serves the three prices. For
    // season 0 the first pass makes the field "tt-adult-0" labelled "Adult", which reads and
    // writes the form's adult text.
    const QList<std::pair<const char*, QString TimetableSeasonForm::*>> fares{
        {"adult", &TimetableSeasonForm::adult}, {"child", &TimetableSeasonForm::child}, {"infant", &TimetableSeasonForm::infant}};
    for (const auto& [key, member] : fares) {
        const QString k = QString::fromLatin1(key);
        auto* field = timetableField(QStringLiteral("tt-") + k + u'-' + n, f.*member, {},
                                     [this, index, member](const QString& t) { seasons_[index].*member = t; });
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        QString label = k;
        label[0] = label[0].toUpper();
        prices->addWidget(timetableLabelled(label, field, QStringLiteral("€ ")), 1);
    }
    return prices;
}

// Redraws one route box per departure time, at first and after each change to the departures text.
void TimetableEditor::fillRouteRows(int index, QWidget* rows)
{
    // A widget takes a new layout only once the old one is gone. Deleting the layout leaves the
    // row widgets in place, so they are dropped one by one; direct children are enough, since each
    // row takes its label and box with it.
    delete rows->layout();
    for (QWidget* child : rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) BookingFormat::drop(child);
    auto* v = new QVBoxLayout(rows);
    v->setContentsMargins(0, 0, 0, 0);
    const TimetableSeasonForm& f = seasons_[index];
    for (const QString& time : f.parsedTimes()) {
        auto* row = new QWidget(rows);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* t = new QLabel(QStringLiteral("<b>%1</b>").arg(time));
        h->addWidget(t);
        // A time without a route of its own shows the season's route.
        const LineRoute shown = f.routes.value(time, f.route);
        // The choice is kept under its time even when the time is later erased from the
        // departures, so typing the time again brings it back. save() leaves out the ones no
        // longer needed.
        auto* choice = timetableRouteChoice(repo_, shown, [this, index, time](const LineRoute& r) { seasons_[index].routes.insert(time, r); });
        choice->setObjectName(QStringLiteral("tt-route-%1-%2").arg(index).arg(time));
        h->addWidget(choice, 1);
        v->addWidget(row);
    }
}

void TimetableEditor::pickStart(int index)
{
    // The year only gives the calendar something to show: a season's start is stored as month and
    // day.
    const int year = localNow().date().year();
    const QString start = seasons_[index].start;
    // A day beyond its month's end rolls over: 02-29 opens on 1 March in a common year.
    const QDate opening = QDate(year, start.left(2).toInt(), 1).addDays(start.mid(3, 2).toInt() - 1);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("tt-start-picker"));
    dialog->setWindowTitle(QStringLiteral("Season starts every year on"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(dialog);
    l->addWidget(new QLabel(QStringLiteral("Season starts every year on")));
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("tt-start-calendar"));
    calendar->setDateRange(QDate(year, 1, 1), QDate(year, 12, 31));
    // A start that gives no date, such as one with month 0, leaves the calendar on its own first
    // choice.
    if (opening.isValid()) calendar->setSelectedDate(opening);
    l->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    l->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPointer<TimetableEditor> self(this);
    // open() returns at once, so the choice arrives here through the signal. The season is looked
    // up again by its index, which must still lie within the list, and rebuild() then puts the new
    // date on the button.
    connect(dialog, &QDialog::accepted, this, [self, index, calendar] {
        if (!self || index >= self->seasons_.size()) return;
        self->seasons_[index].start = calendar->selectedDate().toString(QStringLiteral("MM-dd"));
        self->rebuild();
    });
    dialog->open();
}

bool TimetableEditor::save()
{
    // Holds one message only: the checks go on after a problem and a later one replaces it, so the
    // user sees the last problem found. Nothing is written while it is set.
    QString failure;
    QList<LineSeason> built;
    for (const TimetableSeasonForm& f : seasons_) {
        LineSeason s;
        QStringList times;
        for (const QString& piece : timetablePieces(f.departures)) {
            if (const auto t = LineSeason::parseTime(piece)) times.append(*t);
            else failure = QStringLiteral("Departure \"%1\" is not a time like 08:30").arg(piece);
        }
        std::sort(times.begin(), times.end());
        bool ok = false;
        // An empty text does not read as a number, so a season without seats is refused too.
        const int seats = f.seats.trimmed().toInt(&ok);
        if (!ok || seats < 1 || seats > 30) failure = QStringLiteral("Seats from 1 to 30");
        if (f.helicopterId.isEmpty()) failure = QStringLiteral("Choose the helicopter of each season");
        if (f.weekdays.isEmpty()) failure = QStringLiteral("Choose at least one weekday");
        for (auto it = f.routes.cbegin(); it != f.routes.cend(); ++it)
            if (times.contains(it.key()) && it->id != f.route.id) s.routes.insert(it.key(), *it);
        std::optional<int> fares[3];
        // The same order as fares: 0 is the adult, 1 the child, 2 the infant, as assigned to the
        // season below.
        const QString* texts[3] = {&f.adult, &f.child, &f.infant};
        for (int i = 0; i < 3; ++i) {
            const TypedPrice p = PriceText::read(*texts[i]);
            if (!p.valid) failure = QStringLiteral("Prices in euro, like 49 or 49,50");
            else if (p.cents) fares[i] = int(std::min<qint64>(*p.cents, std::numeric_limits<int>::max()));
        }
        s.name = f.name.trimmed();
        s.start = f.start;
        s.times = times;
        // A set has no fixed order; sorting makes the same days give the same stored list.
        QList<int> days(f.weekdays.begin(), f.weekdays.end());
        std::sort(days.begin(), days.end());
        s.weekdays = days;
        s.route = f.route;
        s.helicopterId = f.helicopterId;
        s.maxPax = ok ? seats : 0;
        s.priceAdult = fares[0];
        s.priceChild = fares[1];
        s.priceInfant = fares[2];
        built.append(s);
    }
    // Compares each pair of seasons once. A season runs until the next one starts, so two with the
    // same start would leave one of them no days.
    for (int i = 0; i < built.size(); ++i)
        for (int j = i + 1; j < built.size(); ++j)
            if (built[i].start == built[j].start) failure = QStringLiteral("Two seasons start on the same day");
    bool daysOk = false;
    const int days = days_.trimmed().toInt(&daysOk);
    if (!daysOk || days < 1 || days > 366) failure = QStringLiteral("Days ahead from 1 to 366");
    // Only a timetable on sale needs a season; one that is off can be stored empty.
    if (enabled_ && built.isEmpty()) failure = QStringLiteral("Add a season first");
    if (!failure.isEmpty()) {
        showMessage(this, failure, {.error = true});
        return false;
    }
    // Text order is calendar order here, because month and day have two digits each with the month
    // first: "02-15" comes before "07-01". Only the built list is sorted, so the cards keep their
    // order and their indexes.
    std::stable_sort(built.begin(), built.end(), [](const LineSeason& a, const LineSeason& b) { return a.start < b.start; });
    LineTimetable tt;
    tt.enabled = enabled_;
    tt.daysAhead = days;
    tt.seasons = built;
    // Reached only when every check has passed, so the timetable is stored whole or not at all;
    // after a refusal the page stays open with the typed text.
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), FieldChanges{}.set(QStringLiteral("lineTimetable"), Json(tt.toJson())));
    showMessage(this, enabled_ ? QStringLiteral("Timetable saved: the server puts the flights on sale") : QStringLiteral("Timetable saved (off)"));
    popPage(this);
    return true;
}
