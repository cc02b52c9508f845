/*
 * The form for one logbook line, in three uses: a new entry, a change to an entry made by hand,
 * and a correction to a line the app filled. The constructor copies the given line, or the
 * defaults, into the fields, counts, date and category, and buildPage lays out the cards that suit
 * the use. Typing changes only the editor's own state; save() runs check(), patches one record in
 * the Repo and emits saved(), after which the button closes the page. A correction stores just
 * what differs from the recorded line, so removing its record undoes it.
 */
#include "ui/logbook/log_entry_editor.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/logbook/logbook_editor.h"
#include "ui/logbook/logbook_parts.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"
#include "util/owned_coroutine.h"

#include <QCompleter>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

// These keys find the fields in text_, end their object names and name the values in the saved
// record. A new key also needs a branch in logEntryLineText, which would otherwise answer with the
// remarks.
const char* const kEntryTextKeys[] = {"registration", "aircraftType", "from", "to", "blockOff", "blockOn", "picName", "remarks"};

QWidget* logEntryPair(QWidget* a, QWidget* b)
{
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return w;
}

// A key without a branch gives the remarks, so only keys from kEntryTextKeys belong here. save()
// uses this too, to compare a field with the recorded line.
QString logEntryLineText(const LogbookLine& l, const QString& key)
{
    if (key == u"registration") return l.registration;
    if (key == u"aircraftType") return l.aircraftType;
    if (key == u"from") return l.from;
    if (key == u"to") return l.to;
    if (key == u"blockOff") return l.blockOff;
    if (key == u"blockOn") return l.blockOn;
    if (key == u"picName") return l.picName;
    return l.remarks;
}

} // namespace

LogEntryEditor::LogEntryEditor(Repo& repo, QString userId, LogEntryEditorOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), userId_(std::move(userId)), options_(std::move(options))
{
    setObjectName(QStringLiteral("log-entry-editor"));
    // today is the date of a new line and sets the end of the date range, so it has to be valid
    // before either is worked out.
    if (!options_.today.isValid()) options_.today = localNow().date();
    const std::optional<LogbookLine>& line = options_.line;
    // A line that was not made by hand turns the page into a correction; without a line it is a
    // new entry.
    correction_ = line && !line->byHand();
    // A given line decides for itself whether it is a simulator session; options_.simulator counts
    // for a new one only.
    sim_ = line ? line->isSimulator() : options_.simulator;
    category_ = line ? line->category : LogCategory::helicopter;
    date_ = line ? line->date : isoDate(options_.today);
    // A field is made for each key, also where the simulator page does not show it, because save()
    // looks them all up with at(), which throws on a missing key.
    for (const char* k : kEntryTextKeys) {
        const QString key = QString::fromLatin1(k);
        text_[key] = LogbookParts::field(QStringLiteral("log-field-") + key, line ? logEntryLineText(*line, key) : QString());
    }
    for (LogColumn c : allLogColumns) {
        // 0 is shown as an empty field with "0:00" as its placeholder, and minutesOf reads the
        // empty field as 0 again.
        const qint64 m = line ? (*line)[c] : 0;
        minutes_[c] = LogbookParts::field(QStringLiteral("log-min-") + key(c), m ? formatDuration(m) : QString(), QStringLiteral("0:00"));
    }
    // A new flight starts with one take-off and one landing by day, a new simulator session with
    // none. A given line brings its own counts.
    for (LogCount c : allLogCounts) {
        if (line) counts_[c] = line->count(c);
        else counts_[c] = (!sim_ && (c == LogCount::takeoffsDay || c == LogCount::landingsDay)) ? 1 : 0;
    }
    // Has to come last: the cards place the fields and show the counts made above, and their
    // choice depends on sim_ and correction_.
    buildPage();
}

void LogEntryEditor::buildPage()
{
    const std::optional<LogbookLine>& line = options_.line;
    const QString title = correction_ ? QStringLiteral("Correct logbook line")
                          : !line     ? (sim_ ? QStringLiteral("New simulator session") : QStringLiteral("New flight"))
                                      : (sim_ ? QStringLiteral("Simulator session") : QStringLiteral("Flight"));
    auto* body = new PageBody(900);
    auto* scaffold = new PageScaffold(title, body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // addDeleteAction dereferences entryId, so the button is added only for a line that has a
    // stored entry.
    if (line && line->entryId) addDeleteAction(scaffold);
    if (correction_)
        body->addWidget(LogbookParts::text(QStringLiteral("The app filled this line from the flight. What you change here is kept as your "
                                                          "correction; the rest still follows the flight.")));

    auto* flight = new SectionCard(sim_ ? QStringLiteral("Session") : QStringLiteral("Flight"));
    // A correction offers neither category nor date, and save() does not write them in that case.
    if (!correction_ && !sim_) addCategorySwitch(flight);
    if (!correction_) addDateField(flight);
    addAircraftFields(flight);
    body->addWidget(flight);

    body->addWidget(timesCard());
    if (!sim_) body->addWidget(countsCard());
    auto* remarks = new SectionCard(QStringLiteral("Remarks and endorsements"));
    remarks->addWidget(LogbookParts::labelled(QStringLiteral("Remarks"), text_.at(QStringLiteral("remarks"))));
    body->addWidget(remarks);
    auto* saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("log-entry-save"));
    saveButton->setProperty("filled", true);
    // save() is false when check() finds a problem; the page then stays open with what was typed.
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save()) popPage(this);
    });
    body->addWidget(saveButton);
}

// "Delete" for a line of our own, "Undo corrections" for a line the app filled.
void LogEntryEditor::addDeleteAction(PageScaffold* scaffold)
{
    auto* del = new QToolButton;
    del->setObjectName(QStringLiteral("log-entry-delete"));
    del->setText(correction_ ? QStringLiteral("Undo corrections") : QStringLiteral("Delete"));
    del->setIcon(materialIcon(correction_ ? QStringLiteral("undo") : QStringLiteral("delete")));
    del->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(del, &QToolButton::clicked, this, ownedSlot([this]() -> QCoro::Task<> {
        // The editor can be destroyed while the question is open. The QPointer is null then, and
        // it has to be tested before a member is touched again.
        QPointer<LogEntryEditor> self(this);
        const QString question = correction_ ? QStringLiteral("Undo the corrections?") : QStringLiteral("Delete this line?");
        const QString detail =
            correction_ ? QStringLiteral("The line goes back to what the app recorded.") : QStringLiteral("It is removed from the logbook.");
        const QString button = correction_ ? QStringLiteral("Undo") : QStringLiteral("Delete");
        const bool ok = co_await confirm(this, question, detail, button);
        if (!ok || !self) co_return;
        // Both uses remove the line's stored entry. For a correction that entry holds only the
        // changes, so the recorded values show again. The signal goes out before the page closes,
        // while the editor still exists.
        repo_.remove(LogEntry::recordType, *options_.line->entryId);
        Q_EMIT saved();
        popPage(this);
    }));
    scaffold->addAction(del);
}

void LogEntryEditor::addCategorySwitch(SectionCard* flight)
{
    auto* seg = new QWidget;
    seg->setObjectName(QStringLiteral("log-category"));
    auto* row = new QHBoxLayout(seg);
    row->setContentsMargins(0, 0, 0, 0);
    // Auto-exclusive buttons with the same parent form a group, so checking one releases the
    // others. That is why they all sit in seg.
    for (LogCategory c : allLogCategories) {
        auto* b = new QPushButton(label(c));
        b->setObjectName(QStringLiteral("log-category-") + key(c));
        b->setCheckable(true);
        b->setChecked(c == category_);
        b->setAutoExclusive(true);
        connect(b, &QPushButton::clicked, this, [this, c] { category_ = c; });
        row->addWidget(b);
    }
    row->addStretch(1);
    flight->addWidget(seg);
}

void LogEntryEditor::addDateField(SectionCard* flight)
{
    auto* date = new QDateEdit(tryParseIsoDay(date_).value_or(options_.today));
    date->setObjectName(QStringLiteral("log-date"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The last day on offer is the one after options_.today.
    date->setDateRange(QDate(1950, 1, 1), options_.today.addDays(1));
    // date_ is kept as ISO text, the form that check() tests and save() writes; dd/MM/yyyy is for
    // display only.
    connect(date, &QDateEdit::dateChanged, this, [this](const QDate& d) { date_ = isoDate(d); });
    flight->addWidget(date);
}

// The simulator's type, or the helicopter, the route, the block times and the PIC.
void LogEntryEditor::addAircraftFields(SectionCard* flight)
{
    if (sim_) {
        // The simulator's type stays under the aircraftType key and is saved there; only the
        // object name, the placeholder and the label differ. The return below leaves out the
        // registration, route, block times and PIC.
        QLineEdit* type = text_.at(QStringLiteral("aircraftType"));
        type->setObjectName(QStringLiteral("log-field-simType"));
        type->setPlaceholderText(QStringLiteral("AW169 FFS"));
        flight->addWidget(LogbookParts::labelled(QStringLiteral("Simulator (FSTD type)"), type));
        return;
    }
    QStringList registrations;
    // Inactive helicopters are included, so the completer also helps with a past flight in one of
    // them.
    for (const Helicopter& h : Lookups::helicopters(repo_, {.includeInactive = true})) registrations << h.registration();
    QLineEdit* reg = text_.at(QStringLiteral("registration"));
    // Matches any part of a registration in either case: typing "ab" offers "XX-ABC". It only
    // suggests, so a registration outside the list can still be typed.
    auto* completer = new QCompleter(registrations, reg);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    reg->setCompleter(completer);
    // Runs when a suggestion is chosen, not on plain typing. A type that is already filled in is
    // kept; otherwise the model of the chosen helicopter goes in.
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& chosen) {
        QLineEdit* type = text_.at(QStringLiteral("aircraftType"));
        if (!type->text().isEmpty()) return;
        for (const Helicopter& h : Lookups::helicopters(repo_, {.includeInactive = true}))
            if (h.registration() == chosen) type->setText(h.model());
    });
    text_.at(QStringLiteral("aircraftType"))->setPlaceholderText(QStringLiteral("AW169"));
    flight->addWidget(logEntryPair(LogbookParts::labelled(QStringLiteral("Registration"), reg),
                                   LogbookParts::labelled(QStringLiteral("Make, model, variant"), text_.at(QStringLiteral("aircraftType")))));
    flight->addWidget(logEntryPair(LogbookParts::labelled(QStringLiteral("Departure"), text_.at(QStringLiteral("from"))),
                                   LogbookParts::labelled(QStringLiteral("Arrival"), text_.at(QStringLiteral("to")))));
    for (const char* k : {"blockOff", "blockOn"}) text_.at(QString::fromLatin1(k))->setPlaceholderText(QStringLiteral("hh:mm"));
    flight->addWidget(logEntryPair(LogbookParts::labelled(QStringLiteral("Off blocks"), text_.at(QStringLiteral("blockOff"))),
                                   LogbookParts::labelled(QStringLiteral("On blocks"), text_.at(QStringLiteral("blockOn")))));
    flight->addWidget(LogbookParts::labelled(QStringLiteral("Name of PIC"), text_.at(QStringLiteral("picName"))));
}

// One row a column, each but the total with a tick that copies the total.
SectionCard* LogEntryEditor::timesCard()
{
    auto* times = new SectionCard(QStringLiteral("Logbook times"), {.subtitle = QStringLiteral("h:mm. Tick a time to fill it with the total.")});
    // This list decides only what is shown. A hidden column still has its field in minutes_, so
    // save() goes on reading the value the line came with.
    QList<LogColumn> shown;
    if (sim_) shown = {LogColumn::sim, LogColumn::pic, LogColumn::copilot, LogColumn::dual, LogColumn::instructor, LogColumn::examiner};
    else
        for (LogColumn c : allLogColumns)
            if (c != LogColumn::sim) shown << c;
    // The simulator page has no total, so the session time takes its place as the source of the
    // ticks.
    const LogColumn source = sim_ ? LogColumn::sim : LogColumn::total;
    for (LogColumn c : shown) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(LogbookParts::labelled(label(c), minutes_.at(c)), 1);
        if (c != LogColumn::total && c != LogColumn::sim) {
            auto* tick = new QToolButton;
            tick->setObjectName(QStringLiteral("log-same-") + key(c));
            tick->setToolTip(QStringLiteral("Same as total"));
            tick->setIcon(materialIcon(QStringLiteral("done")));
            // Copies the text as it stands at the click; a later change of the source does not
            // follow.
            connect(tick, &QToolButton::clicked, this, [this, c, source] { minutes_.at(c)->setText(minutes_.at(source)->text()); });
            h->addWidget(tick);
        }
        times->addWidget(row);
    }
    return times;
}

// A minus, the count and a plus for each kind of take-off and landing.
SectionCard* LogEntryEditor::countsCard()
{
    auto* counts = new SectionCard(QStringLiteral("Take-offs and landings"));
    for (LogCount c : allLogCounts) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(LogbookParts::text(label(c)), 1);
        auto* minus = new QToolButton;
        minus->setObjectName(QStringLiteral("log-count-") + key(c) + QStringLiteral("-minus"));
        minus->setIcon(materialIcon(QStringLiteral("remove")));
        auto* value = LogbookParts::text(QString::number(counts_.at(c)));
        value->setObjectName(QStringLiteral("log-count-") + key(c));
        countLabels_[c] = value;
        auto* plus = new QToolButton;
        plus->setObjectName(QStringLiteral("log-count-") + key(c) + QStringLiteral("-plus"));
        plus->setIcon(materialIcon(QStringLiteral("add")));
        minus->setEnabled(counts_.at(c) >= 1);
        // counts_ holds the number and the label only shows it, so both buttons change counts_
        // first and then call this. The handlers take their own copy of it, since the local one
        // ends with this loop step.
        auto update = [this, c, value, minus] {
            value->setText(QString::number(counts_.at(c)));
            minus->setEnabled(counts_.at(c) >= 1);
        };
        connect(minus, &QToolButton::clicked, this, [this, c, update] {
            // Keeps the count from going below 0, whatever the state of the button. At 1 the click
            // makes it 0, and update then switches the minus off.
            if (counts_.at(c) >= 1) --counts_.at(c);
            update();
        });
        connect(plus, &QToolButton::clicked, this, [this, c, update] {
            ++counts_.at(c);
            update();
        });
        h->addWidget(minus);
        h->addWidget(value);
        h->addWidget(plus);
        counts->addWidget(row);
    }
    return counts;
}

// Gives the first problem as a text for the user, or an empty string when there is none, in the
// order date, times, block times. Empty times pass, since a line need not fill every column.
// Fields that the page does not show are tested as well.
QString LogEntryEditor::check() const
{
    if (!tryParseIsoDate(date_)) return QStringLiteral("Pick the date.");
    for (LogColumn c : allLogColumns) {
        const QString t = minutes_.at(c)->text().trimmed();
        if (!t.isEmpty() && !parseHm(t)) return label(c) + QStringLiteral(": type the time as h:mm.");
    }
    for (const char* k : {"blockOff", "blockOn"}) {
        const QString t = text_.at(QString::fromLatin1(k))->text().trimmed();
        if (!t.isEmpty() && !normalizeTime(t)) return QStringLiteral("Type the block times as hh:mm.");
    }
    return {};
}

// The trimmed text as it goes into the record. Block times are written the way normalizeTime gives
// them; one that it cannot read becomes empty, but check() has refused such text before save()
// gets here.
QString LogEntryEditor::savedText(const QString& key) const
{
    const QString t = text_.at(key)->text().trimmed();
    if (key == u"blockOff" || key == u"blockOn") return normalizeTime(t).value_or(QString());
    return t;
}

// A field without a readable time counts as 0. For the total of a flight save() looks at the text
// as well, because an empty total and a typed 0:00 differ there.
qint64 LogEntryEditor::minutesOf(LogColumn column) const { return parseHm(minutes_.at(column)->text()).value_or(0); }

// True once the record is patched and saved() is emitted; false, with a message and nothing
// written, when check() objects. A newly made id is not kept in options_, so a second call for a
// new line would make a second record; the button closes the page after the first.
bool LogEntryEditor::save()
{
    if (const QString problem = check(); !problem.isEmpty()) {
        showMessage(this, problem, {.error = true});
        return false;
    }
    FieldChanges f;
    f.set(QStringLiteral("userId"), toJson(userId_));
    if (correction_) {
        // The fields are compared with the line as recorded, because the line on the page may
        // already have earlier corrections in it. When no recordedLine is given, the line itself
        // counts as recorded.
        const LogbookLine base = options_.recordedLine.value_or(*options_.line);
        f.set(QStringLiteral("kind"), Json("edit"));
        f.set(QStringLiteral("rowKey"), toJson(options_.line->rowKey));
        // What equals the flight is null, so it goes on following the flight.
        for (const char* k : kEntryTextKeys) {
            const QString key = QString::fromLatin1(k);
            const QString v = savedText(key);
            f.set(key, v == logEntryLineText(base, key) ? Json(nullptr) : toJson(v));
        }
        // With 1:20 recorded and 1:25 typed, 85 differs from 80 and is stored. Once 1:20 is typed
        // again, the next save stores null and the correction of that column is gone.
        for (LogColumn c : allLogColumns) {
            const qint64 m = minutesOf(c);
            f.set(LogEntry::minutesKey(c), m == base[c] ? Json(nullptr) : Json(m));
        }
        // 0 is a value of its own here: correcting 1 landing to 0 stores 0, as null would bring
        // the recorded 1 back.
        for (LogCount c : allLogCounts) {
            const qint64 n = counts_.at(c);
            f.set(LogEntry::countKey(c), n == base.count(c) ? Json(nullptr) : Json(n));
        }
        // The id is made from the user and the row key alone, so correcting the same line again
        // goes to the same record.
        repo_.patch(LogEntry::recordType, LogEntry::editId(userId_, options_.line->rowKey), f);
    } else {
        // An entry that is already stored keeps its id and is changed in place; otherwise a new id
        // is made.
        const QString id = options_.line && options_.line->entryId ? *options_.line->entryId
                                                                    : LogEntry::newId(userId_, newId());
        f.set(QStringLiteral("kind"), Json(sim_ ? "simulator" : "flight"));
        f.set(QStringLiteral("date"), toJson(date_));
        f.set(QStringLiteral("category"), toJson(key(category_)));
        for (const char* k : kEntryTextKeys) f.set(QString::fromLatin1(k), toJson(savedText(QString::fromLatin1(k))));
        qint64 total = minutesOf(LogColumn::total);
        // A total left empty on a flight is worked out from the block times: 09:10 to 10:25 gives
        // 75 minutes, and 0 is saved when they give no result. A typed total, even 0:00, wins over
        // the block times. A simulator session is left out, as its page shows neither.
        if (minutes_.at(LogColumn::total)->text().trimmed().isEmpty() && !sim_)
            total = minutesBetween(savedText(QStringLiteral("blockOff")), savedText(QStringLiteral("blockOn"))).value_or(0);
        // The total comes from the variable, because its field may be empty while the block times
        // gave a value.
        for (LogColumn c : allLogColumns) f.set(LogEntry::minutesKey(c), Json(c == LogColumn::total ? total : minutesOf(c)));
        // A session made by hand is saved with 0 take-offs and landings whatever counts_ holds,
        // since its page has no card to change them.
        for (LogCount c : allLogCounts) f.set(LogEntry::countKey(c), Json(sim_ ? qint64(0) : counts_.at(c)));
        repo_.patch(LogEntry::recordType, id, f);
    }
    // Comes after the patch in both branches, so listeners are not told before the change has gone
    // to the Repo.
    Q_EMIT saved();
    return true;
}
