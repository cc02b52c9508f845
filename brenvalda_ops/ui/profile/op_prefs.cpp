/*
 * Edits a person's roster preferences: bases, shifts, marked days and notes. build() reads the
 * person from the repo and makes the cards anew, and their controls write straight back as patches
 * to that person's record, so there is no save step and no second copy of the values. The small
 * fields go through one shared setter; the day marks go through mark(), which rewrites three lists
 * together. Besides the repo, the state kept here is month_, the month in view, and builder_ is
 * what calls build().
 */
#include "ui/profile/op_prefs.h"

#include "model/base.h"
#include "model/lookups.h"
#include "roster/roster_planner.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The order is tied to the numbers of DayMark: mark() puts a day in list i when the mark's number
// is i + 1. Reordering either side alone would file days under the wrong preference.
const char* const kMarkLists[] = {"pref.mustOff", "pref.preferOff", "pref.preferOn"};

QLabel* prefsText(const QString& text, const char* style = "body")
{
    auto* l = new QLabel(text);
    l->setProperty("textStyle", QString::fromLatin1(style));
    l->setWordWrap(true);
    return l;
}

// Shared by the day cells and the legend, so that the two agree. An unmarked day falls out of the
// switch to the neutral palette colour.
QString markColour(DayMark mark)
{
    switch (mark) {
    case DayMark::mustOff: return cssColour(withOpacity(ScreenColours::now().mustOff, 0.45));
    case DayMark::preferOff: return cssColour(withOpacity(ScreenColours::now().orange, 0.35));
    case DayMark::preferOn: return cssColour(withOpacity(ScreenColours::now().green, 0.30));
    case DayMark::none: break;
    }
    return QStringLiteral("palette(alternate-base)");
}

// Empty for an unmarked day; monthGrid() asks for an icon just when a mark is set.
QString markIcon(DayMark mark)
{
    switch (mark) {
    case DayMark::mustOff: return QStringLiteral("block");
    case DayMark::preferOff: return QStringLiteral("bedtime");
    case DayMark::preferOn: return QStringLiteral("work");
    case DayMark::none: break;
    }
    return {};
}

} // namespace

// Counts the rows of a grid whose weeks start on Monday; first must be the first of its month. The
// w - 1 blank cells plus the n days are rounded up to full weeks. A month of 30 days starting on a
// Saturday gives (6 + 30 - 1 + 6) / 7 = 5, one of 31 days starting on a Sunday gives 43 / 7 = 6,
// and one of 28 days starting on a Monday gives 34 / 7 = 4.
int weekRowsOf(const QDate& first)
{
    const int w = first.dayOfWeek();
    const int n = first.daysInMonth();
    return (w + n - 1 + 6) / 7;
}

OperationalPrefsSection::OperationalPrefsSection(Repo& repo, QString userId, QDate today, QWidget* parent)
    : QWidget(parent), repo_(repo), userId_(std::move(userId))
{
    setObjectName(QStringLiteral("op-prefs"));
    if (!today.isValid()) today = localNow().date();
    // Opens on the month after today's, so 15 December leads to 1 January of the next year. It is
    // set before builder_ is made because build() reads it.
    month_ = QDate(today.year(), today.month(), 1).addMonths(1);
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(builder_);
}

// Any day of the wanted month will do: it is moved to the 1st, which monthGrid() and weekRowsOf()
// rely on when they take the weekday of month_ as the start of the month. The month is not in the
// repo, so a change of it has to ask for the redraw itself.
void OperationalPrefsSection::showMonth(const QDate& first)
{
    month_ = QDate(first.year(), first.month(), 1);
    builder_->rebuild();
}

// Looks the day up in the stored lists. Should a day stand in more than one, the first match wins:
// must be off, then prefer off, then prefer on. An unknown person has no marks.
DayMark OperationalPrefsSection::markOf(const QString& day) const
{
    const SyncRecord* rec = repo_.get(userId_);
    if (!rec) return DayMark::none;
    const OperationalPrefs prefs(*rec);
    if (prefs.mustOff().contains(day)) return DayMark::mustOff;
    if (prefs.preferOff().contains(day)) return DayMark::preferOff;
    if (prefs.preferOn().contains(day)) return DayMark::preferOn;
    return DayMark::none;
}

// Takes the day out of all three lists and adds it to the one that matches, so a day ends up in
// one list at most. For preferOff, number 2, the day is removed at i = 0 and i = 2 and added at i
// = 1. DayMark::none matches no list and so just clears the day.
void OperationalPrefsSection::mark(const QString& day, DayMark mark)
{
    const SyncRecord* rec = repo_.get(userId_);
    FieldChanges changes;
    for (int i = 0; i < 3; ++i) {
        const QString key = QString::fromLatin1(kMarkLists[i]);
        QStringList texts = rec ? rec->strings(key) : QStringList();
        texts.removeAll(day);
        if (int(mark) == i + 1) texts << day;
        texts.removeDuplicates();
        // For ISO dates the order of the text is also the order of the days.
        std::sort(texts.begin(), texts.end());
        JsonArray list;
        for (const QString& t : texts) list.push_back(toJson(t));
        changes.set(key, Json(std::move(list)));
    }
    // One patch carries all three lists, so moving a day from one to another is a single change to
    // the record.
    repo_.patch(Person::recordType, userId_, changes);
}

namespace {

using OpPrefsSet = std::function<void(const QString& key, const Json& value)>;

// Builds the two base choices and the switch. The handlers hold their own copy of set because they
// run long after this function has returned.
QWidget* opPrefsBasesCard(const OperationalPrefs& prefs, const QList<Base>& bases, const OpPrefsSet& set)
{
    auto* basesCard = new SectionCard(QStringLiteral("Bases"), {.icon = QStringLiteral("location_city")});
    for (const auto& [key, text, stored] : {std::tuple{"pref.primaryBase", "Primary preferred base", prefs.primaryBase()},
                                            std::tuple{"pref.secondaryBase", "Secondary preferred base", prefs.secondaryBase()}}) {
        auto* box = new QComboBox;
        box->setObjectName(QString::fromLatin1(key));
        // Item 0 has an empty id, which the handler stores as null. It also stays selected when
        // the stored id matches none of the bases listed.
        box->addItem(QStringLiteral("No preference"), QString());
        for (const Base& b : bases) {
            box->addItem(b.name(), b.id());
            if (stored == b.id()) box->setCurrentIndex(box->count() - 1);
        }
        // activated comes from the user's choice and not from setCurrentIndex(), so filling the
        // box writes nothing to the repo.
        QObject::connect(box, qOverload<int>(&QComboBox::activated), box, [box, set, k = QString::fromLatin1(key)](int i) {
            const QString chosen = box->itemData(i).toString();
            set(k, chosen.isEmpty() ? Json(nullptr) : toJson(chosen));
        });
        basesCard->addWidget(prefsText(QString::fromLatin1(text), "small"));
        basesCard->addWidget(box);
    }
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(QStringLiteral("pref.switchBases"));
    // Set before the signal is connected, or drawing the card would itself write the stored value
    // back.
    toggle->setChecked(prefs.switchBases());
    QObject::connect(toggle, &ToggleSwitch::toggled, toggle, [set](bool on) { set(QStringLiteral("pref.switchBases"), Json(on)); });
    basesCard->addWidget(new ListEntry(QStringLiteral("I like switching bases"),
                                       {.subtitle = QStringLiteral("Also send me to other bases than my preferred ones"), .trailing = toggle,
                                        .tappable = false}));
    return basesCard;
}

// Offers three buttons of which "Either" stands for no preference: it is stored as null, and an
// absent or unknown stored value is shown as it.
QWidget* opPrefsShiftChoice(const Person& person, const OpPrefsSet& set)
{
    auto* seg = new QWidget;
    auto* segRow = new QHBoxLayout(seg);
    segRow->setContentsMargins(0, 0, 0, 0);
    const QString shift = person.record().str("pref.shift").value_or(QString());
    const QString current = shift == u"day" || shift == u"night" ? shift : QStringLiteral("any");
    for (const auto& [value, text, icon] : {std::tuple{"any", "Either", ""}, std::tuple{"day", "Day", "light_mode"},
                                            std::tuple{"night", "Night", "dark_mode"}}) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        // The first choice has an empty icon name and gets no icon.
        if (*icon) b->setIcon(materialIcon(QString::fromLatin1(icon)));
        b->setObjectName(QStringLiteral("pref.shift-") + QString::fromLatin1(value));
        b->setCheckable(true);
        b->setChecked(current == QLatin1String(value));
        QObject::connect(b, &QPushButton::clicked, b, [set, value = QString::fromLatin1(value)] {
            set(QStringLiteral("pref.shift"), value == u"any" ? Json(nullptr) : toJson(value));
        });
        segRow->addWidget(b);
    }
    segRow->addStretch(1);
    return seg;
}

// One chip for each weekday, numbered 1 to 7 as in the stored list. A tap writes the whole list
// again with that day added or removed: from 6 and 7, a tap on 3 stores 3, 6, 7 and a tap on 6
// stores 7.
QWidget* opPrefsWeekdaysOff(const OperationalPrefs& prefs, const OpPrefsSet& set)
{
    auto* days = new QWidget;
    auto* dayRow = new QHBoxLayout(days);
    dayRow->setContentsMargins(0, 0, 0, 0);
    const QSet<int> off = prefs.weekdaysOff();
    for (int d = 1; d <= 7; ++d) {
        auto* chip = new QPushButton(shortWeekdayName(d));
        chip->setObjectName(QStringLiteral("pref.weekday-%1").arg(d));
        chip->setCheckable(true);
        chip->setChecked(off.contains(d));
        // off is the set as it was when the chips were built, so after a write they have to be
        // built again before the next tap, or that tap would start from the old set.
        QObject::connect(chip, &QPushButton::clicked, chip, [set, off, d] {
            QSet<int> next = off;
            if (next.contains(d)) next.remove(d);
            else next.insert(d);
            QList<int> sorted(next.begin(), next.end());
            // A QSet has no fixed order; sorting gives the same stored list for the same days.
            std::sort(sorted.begin(), sorted.end());
            JsonArray list;
            for (int n : sorted) list.push_back(n);
            set(QStringLiteral("pref.weekdaysOff"), Json(std::move(list)));
        });
        dayRow->addWidget(chip);
    }
    dayRow->addStretch(1);
    return days;
}

QWidget* opPrefsShiftsCard(const Person& person, const OperationalPrefs& prefs, const OpPrefsSet& set)
{
    auto* shifts = new SectionCard(QStringLiteral("Shifts"), {.icon = QStringLiteral("schedule")});
    shifts->addWidget(prefsText(QStringLiteral("Preferred shift")));
    shifts->addWidget(opPrefsShiftChoice(person, set));
    auto* most = new AutoField(QString::number(prefs.maxConsecutive()),
                               [set](const QString& t) {
                                   // Whole numbers from 1 up are stored; other input clears the
                                   // preference. " 5 " gives 5, while "0", "-2", "abc" and an
                                   // empty field give null.
                                   bool ok = false;
                                   const int n = t.trimmed().toInt(&ok);
                                   set(QStringLiteral("pref.maxConsecutive"), ok && n >= 1 ? Json(n) : Json(nullptr));
                               },
                               {.label = QStringLiteral("Most duty days in a row"), .helperText = QStringLiteral("Default 6"),
                                .keyboard = KeyboardKind::number});
    most->setObjectName(QStringLiteral("pref.maxConsecutive"));
    shifts->addWidget(most);
    shifts->addWidget(prefsText(QStringLiteral("Weekdays I prefer off")));
    shifts->addWidget(opPrefsWeekdaysOff(prefs, set));
    return shifts;
}

// Explains the three colours of the grid; the unmarked state is left out.
QWidget* opPrefsMarkLegend()
{
    auto* legend = new QWidget;
    auto* lr = new QHBoxLayout(legend);
    lr->setContentsMargins(0, 0, 0, 0);
    for (const auto& [mark, text] : {std::pair{DayMark::mustOff, "Must be off"}, std::pair{DayMark::preferOff, "Prefer off"},
                                     std::pair{DayMark::preferOn, "Prefer on"}}) {
        auto* sq = new QLabel;
        sq->setFixedSize(14, 14);
        sq->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(markColour(mark)));
        lr->addWidget(sq);
        lr->addWidget(prefsText(QString::fromLatin1(text), "small"));
        lr->addSpacing(12);
    }
    lr->addStretch(1);
    return legend;
}

QWidget* opPrefsNotesCard(const Person& person, const OpPrefsSet& set)
{
    auto* notesCard = new SectionCard(QStringLiteral("Anything else"), {.icon = QStringLiteral("notes")});
    // Notes are stored trimmed, and text of nothing but spaces is stored as null, the same as no
    // notes.
    auto* notes = new AutoField(person.record().str("pref.notes").value_or(QString()),
                                [set](const QString& t) {
                                    set(QStringLiteral("pref.notes"), t.trimmed().isEmpty() ? Json(nullptr) : toJson(t.trimmed()));
                                },
                                {.label = QStringLiteral("Notes for the roster"), .hint = QStringLiteral("e.g. not two weekends in a row"),
                                 .lines = 3});
    notes->setObjectName(QStringLiteral("pref.notes"));
    notesCard->addWidget(notes);
    return notesCard;
}

} // namespace

// Makes a new widget tree from the current record at each call, which builder_ then shows. A
// person who is not in the repo gets a hint in place of the cards.
QWidget* OperationalPrefsSection::build()
{
    const std::optional<Person> person = Lookups::person(repo_, userId_);
    if (!person) return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Not found"));
    const OperationalPrefs prefs(*person);
    Repo& repo = repo_;
    const QString id = userId_;
    // Captures the repo by reference and the id by value, not the section, so the repo has to
    // outlive the controls that hold a copy. One call patches one field and leaves the rest of the
    // record alone.
    const OpPrefsSet set = [&repo, id](const QString& key, const Json& value) {
        FieldChanges c;
        c.set(key, value);
        repo.patch(Person::recordType, id, c);
    };
    auto* col = new QWidget;
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    const QList<Base> bases = Lookups::bases(repo_);
    v->addWidget(opPrefsBasesCard(prefs, bases, set));
    v->addWidget(opPrefsShiftsCard(*person, prefs, set));
    v->addWidget(daysCard());
    v->addWidget(opPrefsNotesCard(*person, set));
    return col;
}

// The header, the grid and the legend are made in the same build, so the title and the cells come
// from the same month_.
QWidget* OperationalPrefsSection::daysCard()
{
    auto* daysCard = new SectionCard(QStringLiteral("Days"),
                                     {.subtitle = QStringLiteral("Tap a day to mark it: must be off (a request that is always "
                                                                 "respected), prefer off, prefer on. Tap again for the next mark."),
                                      .icon = QStringLiteral("event_busy")});
    daysCard->addWidget(monthHeader());
    daysCard->addWidget(monthGrid());
    daysCard->addWidget(opPrefsMarkLegend());
    return daysCard;
}

QWidget* OperationalPrefsSection::monthHeader()
{
    auto* header = new QWidget;
    auto* hr = new QHBoxLayout(header);
    hr->setContentsMargins(0, 0, 0, 0);
    auto* prev = new QToolButton;
    prev->setObjectName(QStringLiteral("prefs-previous-month"));
    prev->setToolTip(QStringLiteral("Previous month"));
    prev->setIcon(materialIcon(QStringLiteral("chevron_left")));
    connect(prev, &QToolButton::clicked, this, [this] { showMonth(month_.addMonths(-1)); });
    auto* title = prefsText(monthName(month_.month()) + u' ' + QString::number(month_.year()), "title");
    title->setObjectName(QStringLiteral("prefs-month"));
    title->setAlignment(Qt::AlignCenter);
    // A fixed width keeps the arrows in place while the length of the month's name changes.
    title->setFixedWidth(160);
    auto* next = new QToolButton;
    next->setObjectName(QStringLiteral("prefs-next-month"));
    next->setToolTip(QStringLiteral("Next month"));
    next->setIcon(materialIcon(QStringLiteral("chevron_right")));
    connect(next, &QToolButton::clicked, this, [this] { showMonth(month_.addMonths(1)); });
    hr->addStretch(1);
    hr->addWidget(prev);
    hr->addWidget(title);
    hr->addWidget(next);
    hr->addStretch(1);
    return header;
}

// Lays out the month with Monday in the first column and the weekday names in row 0, so week r
// stands in grid row r + 1.
QWidget* OperationalPrefsSection::monthGrid()
{
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("prefs-grid"));
    auto* g = new QGridLayout(grid);
    g->setSpacing(4);
    for (int c = 0; c < 7; ++c) {
        auto* l = prefsText(shortWeekdayName(c + 1), "small");
        l->setAlignment(Qt::AlignCenter);
        g->addWidget(l, 0, c);
    }
    const int w = month_.dayOfWeek(), n = month_.daysInMonth(), rows = weekRowsOf(month_);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 7; ++c) {
            // Turns a cell into a day of the month. In a month that starts on a Wednesday w is 3,
            // so row 0, column 2 gives 0 + 2 - 2 + 1 = 1. Column 0 gives -1, which is before the
            // month and becomes a gap, as do numbers beyond n.
            const int d = 7 * r + c - (w - 1) + 1;
            if (d < 1 || d > n) {
                auto* gap = new QWidget;
                gap->setFixedHeight(46);
                g->addWidget(gap, r + 1, c);
                continue;
            }
            // This text is the key in the three stored lists, so markOf() and mark() must get it
            // in the same form.
            const QString iso = isoDate(QDate(month_.year(), month_.month(), d));
            const DayMark m = markOf(iso);
            auto* cell = new QPushButton(QString::number(d));
            cell->setObjectName(QStringLiteral("prefs-day-") + iso);
            cell->setFixedHeight(42);
            if (m != DayMark::none) cell->setIcon(materialIcon(markIcon(m)));
            cell->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 8px; }").arg(markColour(m)));
            // A tap moves to the next mark and wraps round: 0 none, 1 must be off, 2 prefer off, 3
            // prefer on, then (3 + 1) % 4 = 0. m is the mark at the time the cell was drawn, so
            // the step counts from what the person sees.
            connect(cell, &QPushButton::clicked, this, [this, iso, m] { mark(iso, DayMark((int(m) + 1) % 4)); });
            g->addWidget(cell, r + 1, c);
        }
    return grid;
}
