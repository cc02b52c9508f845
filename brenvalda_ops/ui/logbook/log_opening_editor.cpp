/*
 * Lets a person type the totals flown before the app and stores them as one record. The
 * constructor reads the stored opening once and builds a page of fields per category; the pages
 * all exist from then on, and the switch merely changes which one is visible. categoryPage()
 * registers its inputs in fields_ under category and key, and save() reads them back through the
 * same pairs, so the two must agree on the keys. Nothing reaches the store until save() has
 * accepted the times of every category.
 */
#include "ui/logbook/log_opening_editor.h"

#include "model/number.h"
#include "services/repo.h"
#include "ui/logbook/logbook_editor.h"
#include "ui/logbook/logbook_parts.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// None when the text is no number or has a fraction: "12" gives 12, "1.5" gives none.
std::optional<qint64> logOpeningWhole(const QString& text)
{
    const std::optional<Number> n = Numbers::parse(text);
    return n && n->isWhole() ? std::optional(n->toInt()) : std::nullopt;
}

} // namespace

LogOpeningEditor::LogOpeningEditor(Repo& repo, QString userId, QDate today, QWidget* parent)
    : QWidget(parent), repo_(repo), userId_(std::move(userId))
{
    setObjectName(QStringLiteral("log-opening-editor"));
    // The default argument is an invalid date, which stands for the local day. The result is also
    // the latest day the date dialog offers.
    if (!today.isValid()) today = localNow().date();
    const std::optional<LogOpening> opening = PersonLogbook(repo_, userId_).opening();
    // Kept as ISO text, empty while no day has been chosen, and saved in that same form.
    asOf_ = opening ? opening->asOf() : QString();
    auto* body = new PageBody(900);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Previous experience"), body));
    body->addWidget(LogbookParts::text(QStringLiteral("The totals of your logbook before the app. They are added to every total; the flights "
                                                      "in the app are counted on top.")));
    licence_ = LogbookParts::field(QStringLiteral("opening-licence"), opening ? opening->licence() : QString(),
                                   QStringLiteral("For the front page of the FCL.050 export"));
    body->addWidget(LogbookParts::labelled(QStringLiteral("Licence number"), licence_));
    body->addWidget(categorySwitch());
    addDateButton(body, today);
    // Has to come before showCategory() below, which goes through pages_ to show one page and hide
    // the others.
    for (LogCategory cat : allLogCategories) {
        QWidget* page = categoryPage(cat, opening ? opening->totals(cat) : LogTotals{});
        pages_[cat] = page;
        body->addWidget(page);
    }
    // Helicopter is the normal start. Aeroplane comes first only when it alone has totals; with no
    // opening both flags are true and helicopter is shown.
    const bool heliEmpty = !opening || opening->totals(LogCategory::helicopter).isEmpty();
    const bool aeroEmpty = !opening || opening->totals(LogCategory::aeroplane).isEmpty();
    showCategory(heliEmpty && !aeroEmpty ? LogCategory::aeroplane : LogCategory::helicopter);
    auto* saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("opening-save"));
    saveButton->setProperty("filled", true);
    connect(saveButton, &QPushButton::clicked, this, [this] {
        // A refused save keeps the page open with what was typed.
        if (save()) popPage(this);
    });
    body->addWidget(saveButton);
}

QWidget* LogOpeningEditor::categorySwitch()
{
    auto* seg = new QWidget;
    auto* segRow = new QHBoxLayout(seg);
    segRow->setContentsMargins(0, 0, 0, 0);
    for (LogCategory c : allLogCategories) {
        auto* b = new QPushButton(label(c));
        b->setObjectName(QStringLiteral("opening-category-") + key(c));
        b->setCheckable(true);
        // Exclusive among buttons of the same parent, so they all have to sit directly in seg.
        // None is checked here; showCategory() checks the right one by its object name.
        b->setAutoExclusive(true);
        connect(b, &QPushButton::clicked, this, [this, c] { showCategory(c); });
        segRow->addWidget(b);
    }
    segRow->addStretch(1);
    return seg;
}

// The day the totals run up to, chosen in a small dialog.
void LogOpeningEditor::addDateButton(PageBody* body, QDate today)
{
    dateButton_ = new QPushButton;
    dateButton_->setObjectName(QStringLiteral("opening-date"));
    // The click handler keeps its own copy of this lambda, as it runs long after this method has
    // returned.
    auto dateText = [this] {
        dateButton_->setText(asOf_.isEmpty() ? QStringLiteral("Totals up to (date)") : QStringLiteral("Totals up to ") + formDate(asOf_));
    };
    dateText();
    connect(dateButton_, &QPushButton::clicked, this, [this, today, dateText] {
        QDialog dialog(this);
        auto* col = new QVBoxLayout(&dialog);
        // Opens on the day chosen earlier, or on today when asOf_ holds no readable day.
        auto* edit = new QDateEdit(tryParseIsoDay(asOf_).value_or(today));
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setDateRange(QDate(1950, 1, 1), today);
        col->addWidget(edit);
        auto* ok = new QPushButton(QStringLiteral("OK"));
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        col->addWidget(ok);
        // Closing the dialog any other way leaves asOf_ as it was. Even an accepted day stays in
        // memory until save() writes it.
        if (dialog.exec() == QDialog::Accepted) asOf_ = isoDate(edit->date());
        dateText();
    });
    body->addWidget(dateButton_);
}

// The times and the counts of one category, shown while its switch is on.
QWidget* LogOpeningEditor::categoryPage(LogCategory cat, const LogTotals& t)
{
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    auto* times = new SectionCard(label(cat) + QStringLiteral(" times"), {.subtitle = QStringLiteral("h:mm")});
    for (LogColumn c : allLogColumns) {
        // A zero is shown as an empty field with the 0:00 hint, and save() turns an empty field
        // back into 0.
        auto* e = LogbookParts::field(QStringLiteral("opening-") + key(cat) + u'-' + key(c), t[c] ? formatDuration(t[c]) : QString(),
                                      QStringLiteral("0:00"));
        fields_[{cat, key(c)}] = e;
        times->addWidget(LogbookParts::labelled(label(c), e));
    }
    col->addWidget(times);
    auto* counts = new SectionCard(QStringLiteral("Flights, take-offs and landings"));
    auto* flights = LogbookParts::field(QStringLiteral("opening-") + key(cat) + QStringLiteral("-flights"),
                                        t.flights ? QString::number(t.flights) : QString());
    // Columns, counts and "flights" share one key space within a category: an equal key would
    // replace the earlier field in the map, and its input would no longer be read.
    fields_[{cat, QStringLiteral("flights")}] = flights;
    counts->addWidget(LogbookParts::labelled(QStringLiteral("Flights"), flights));
    for (LogCount c : allLogCounts) {
        auto* e = LogbookParts::field(QStringLiteral("opening-") + key(cat) + u'-' + key(c), t.count(c) ? QString::number(t.count(c)) : QString());
        fields_[{cat, key(c)}] = e;
        counts->addWidget(LogbookParts::labelled(label(c), e));
    }
    col->addWidget(counts);
    return page;
}

// Serves both the constructor and the switch. setChecked() does not emit clicked, so checking the
// button here does not call this method again.
void LogOpeningEditor::showCategory(LogCategory category)
{
    shown_ = category;
    for (auto& [c, page] : pages_) page->setVisible(c == category);
    if (auto* b = findChild<QPushButton*>(QStringLiteral("opening-category-") + key(category))) b->setChecked(true);
}

bool LogOpeningEditor::save()
{
    // All times are checked before anything is written, including those on the hidden page, which
    // is why the message names the category as well as the column.
    for (LogCategory cat : allLogCategories)
        for (LogColumn c : allLogColumns) {
            const QString t = fields_.at({cat, key(c)})->text().trimmed();
            // An empty time is accepted and ends up as 0 minutes.
            if (!t.isEmpty() && !parseHm(t)) {
                showMessage(this, label(cat) + u' ' + label(c) + QStringLiteral(": type the time as h:mm."), {.error = true});
                return false;
            }
        }
    FieldChanges f;
    f.set(QStringLiteral("asOf"), toJson(asOf_));
    f.set(QStringLiteral("licence"), toJson(licence_->text().trimmed()));
    // Every field is written, zeros included, so that a figure the user has cleared replaces the
    // one stored before. Times go under "<category>.m.<column>" in minutes, counts under
    // "<category>.n.<count>".
    for (LogCategory cat : allLogCategories) {
        const QString k = key(cat);
        f.set(LogOpening::flightsKey(cat), Json(logOpeningWhole(fields_.at({cat, QStringLiteral("flights")})->text()).value_or(0)));
        for (LogColumn c : allLogColumns)
            f.set(k + QStringLiteral(".m.") + key(c), Json(parseHm(fields_.at({cat, key(c)})->text()).value_or(0)));
        for (LogCount c : allLogCounts)
            f.set(k + QStringLiteral(".n.") + key(c), Json(logOpeningWhole(fields_.at({cat, key(c)})->text()).value_or(0)));
    }
    // The id is derived from the user alone, so saving again changes the same record instead of
    // adding a second one.
    repo_.patch(LogOpening::recordType, LogOpening::idOf(userId_), f);
    Q_EMIT saved();
    return true;
}
