/*
 * Draws one person's roster for one month as count chips and a day grid, with a list of days
 * beside the grid when there is room. RepoBuilder calls build(), which reads the entries and
 * counts afresh and creates all the widgets again. A tap on a day goes through open(): on a wide
 * layout it sets selected_ and rebuilds, on a narrow one it shows a bottom sheet. builtWide_
 * remembers which layout was last built, so that resizeEvent() can tell when it no longer fits.
 * The chips, cells and detail rows share look() for icon and colour.
 */
#include "ui/paychecks/personal_calendar.h"

#include "roster/roster_events.h"
#include "services/repo.h"
#include "ui/shared/duty/roster_event_icon.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* personalCalendarIcon(const PersonalLook& look, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    // The pixmap is rendered at the parent's pixel ratio to stay sharp on scaled screens; without
    // a parent the ratio is 1.
    l->setPixmap(materialIconPixmap(look.icon, size, look.colour, parent ? parent->devicePixelRatioF() : 1.0));
    // A pixmap does not carry the name it was made from, so the name is kept as a property.
    l->setProperty("icon", look.icon);
    return l;
}

QString personalCalendarTitle(const PersonalEntry& e)
{
    return e.time.isEmpty() ? e.title : e.title + QStringLiteral(" · ") + e.time;
}

} // namespace

// Whatever day is passed, month_ becomes the first of its month: 17 March is stored as 1 March.
// grid() depends on this when it takes month_.dayOfWeek() as the weekday of day 1.
PersonalCalendar::PersonalCalendar(Repo& repo, QString personId, QDate month, QWidget* parent)
    : QWidget(parent), repo_(repo), personId_(std::move(personId)), month_(QDate(month.year(), month.month(), 1))
{
    setObjectName(QStringLiteral("personal-calendar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo, [this] { return build(); }, this);
    layout->addWidget(builder_);
    // Makes the first content. If wide() answers differently once the widget gets its real size,
    // resizeEvent() schedules another build.
    builder_->rebuild();
}

// Number of Monday-to-Sunday rows the month needs, from 4 to 6.
int PersonalCalendar::weekRows(QDate month)
{
    const QDate first(month.year(), month.month(), 1);
    const int w = first.dayOfWeek();
    const int days = first.daysInMonth();
    int rows = 0;
    while (rows * 7 - w + 1 < days) ++rows;
    return rows;
}

PersonalLook PersonalCalendar::look(const QWidget* context, const Repo& repo, const PersonalEntry& entry)
{
    const ColorScheme& s = displayThemeOf(context).scheme;
    // A scheme may leave tertiary unset; secondary then stands in for standby and off.
    const QColor third = s.tertiary.isValid() ? s.tertiary : s.secondary;
    switch (entry.kind) {
    case PersonalKind::shift: return {s.primary, QStringLiteral("flight")};
    case PersonalKind::office: return {s.outline, QStringLiteral("business_outlined")};
    case PersonalKind::maintenance: return {s.outline, QStringLiteral("build_outlined")};
    case PersonalKind::event:
        // An event without a kind looks up its colour with an empty string and takes the general
        // event icon.
        return {QColor::fromRgba(RosterEventLookups::eventColor(repo, entry.eventKind.value_or(QString()))),
                entry.eventKind ? rosterEventIcon(*entry.eventKind) : QStringLiteral("event_note_outlined")};
    case PersonalKind::travelling: return {s.secondary, QStringLiteral("luggage_outlined")};
    case PersonalKind::standby: return {third, QStringLiteral("hourglass_bottom")};
    case PersonalKind::off: return {third, QStringLiteral("event_busy_outlined")};
    }
    // Reached only by a value outside the cases above, which then looks like a shift.
    return {s.primary, QStringLiteral("flight")};
}

// Null before there is content and for a date outside the month, as the blank cells carry no name.
// Look the cell up again after a rebuild, because build() creates new ones.
QWidget* PersonalCalendar::dayCell(const QString& iso) const
{
    return builder_->content() ? builder_->content()->findChild<QWidget*>(QStringLiteral("calendar-day-") + iso) : nullptr;
}

void PersonalCalendar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizing within the same layout rebuilds nothing; only a change in what wide() answers does.
    if (wide() != builtWide_) builder_->scheduleRebuild();
}

QWidget* PersonalCalendar::build()
{
    // Recorded before anything is laid out, so that the rest of this build and later resizes go by
    // the same answer.
    builtWide_ = wide();
    const auto [first, last] = PersonalDays::monthRange(month_);
    const QMap<QString, QList<PersonalEntry>> days = PersonalDays::personalDays(repo_, personId_, first, last);
    const QMap<PersonalKind, int> counts = PersonalDays::personalCounts(repo_, personId_, first, last);
    // Read on each build, so the mark on today moves to the next day only when the calendar is
    // rebuilt.
    const QString today = todayIso();

    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* summary = countSummary(counts, root);
    layout->addWidget(summary);
    layout->addSpacing(8);
    if (!builtWide_) {
        layout->addWidget(grid(days, today));
        layout->addStretch();
        return root;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    // Grid and list share the width 3 to 2. The top alignment keeps the grid's rows together when
    // the list is taller.
    row->addWidget(grid(days, today), 3, Qt::AlignTop);
    QWidget* list = dayList(days, root);
    row->addWidget(list, 2);
    layout->addLayout(row);
    return root;
}

// A chip a kind with its count of the month, or a line saying there is nothing.
QWidget* PersonalCalendar::countSummary(const QMap<PersonalKind, int>& counts, QWidget* root)
{
    auto* summary = new QWidget(root);
    summary->setObjectName(QStringLiteral("calendar-summary"));
    auto* flow = new FlowLayout(summary, 6, 6);
    // The chips follow this fixed order, and a kind missing from this list would get no chip.
    for (PersonalKind kind : {PersonalKind::shift, PersonalKind::office, PersonalKind::maintenance, PersonalKind::event,
                              PersonalKind::travelling, PersonalKind::standby, PersonalKind::off}) {
        const int n = counts.value(kind);
        if (n <= 0) continue;
        // look() reads only the kind and, for events, eventKind. The probe leaves eventKind unset,
        // so one chip with the general icon stands for all events.
        PersonalEntry probe;
        probe.kind = kind;
        auto* chip = new QFrame(summary);
        chip->setObjectName(QStringLiteral("calendar-count-") + label(kind));
        chip->setProperty("chip", true);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(6, 2, 8, 2);
        row->setSpacing(4);
        row->addWidget(personalCalendarIcon(look(this, repo_, probe), 16, chip));
        auto* text = new QLabel(label(kind) + u' ' + QString::number(n), chip);
        text->setObjectName(QStringLiteral("count-text"));
        row->addWidget(text);
        flow->addWidget(chip);
    }
    if (counts.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Nothing on the roster this month"), summary);
        none->setObjectName(QStringLiteral("calendar-nothing"));
        none->setProperty("textStyle", QStringLiteral("bodySmall"));
        flow->addWidget(none);
    }
    return summary;
}

// Beside the grid on wide layouts: the selected day first, then every other day with entries.
QWidget* PersonalCalendar::dayList(const QMap<QString, QList<PersonalEntry>>& days, QWidget* root)
{
    auto* list = new QWidget(root);
    list->setObjectName(QStringLiteral("calendar-day-list"));
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (selected_) {
        auto* date = new QLabel(formDate(*selected_), list);
        date->setObjectName(QStringLiteral("calendar-selected-date"));
        date->setProperty("textStyle", QStringLiteral("titleSmall"));
        col->addWidget(date);
        // A selected day without entries yields an empty list here, and details() then says so
        // under the date.
        col->addWidget(details(days.value(*selected_)));
        auto* line = new QFrame(list);
        line->setFrameShape(QFrame::HLine);
        col->addWidget(line);
    }
    // QMap iterates in key order, and ISO dates sort as text in calendar order, so the days come
    // out from first to last.
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        if (selected_ && it.key() == *selected_) continue;
        col->addSpacing(6);
        auto* date = new QLabel(formDate(it.key()), list);
        date->setProperty("textStyle", QStringLiteral("labelLarge"));
        col->addWidget(date);
        col->addWidget(details(it.value()));
    }
    if (days.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Nothing on the roster this month"), list);
        none->setObjectName(QStringLiteral("calendar-list-nothing"));
        none->setProperty("textStyle", QStringLiteral("bodySmall"));
        col->addWidget(none);
    }
    col->addStretch();
    return list;
}

QWidget* PersonalCalendar::grid(const QMap<QString, QList<PersonalEntry>>& days, const QString& today)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("calendar-grid"));
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(0);
    g->setVerticalSpacing(0);
    // Column 0 is Monday, matching QDate::dayOfWeek(), which counts Monday as 1.
    for (int c = 0; c < 7; ++c) {
        auto* head = new QLabel(weekdayName(c + 1).left(1), grid);
        head->setAlignment(Qt::AlignCenter);
        head->setProperty("textStyle", QStringLiteral("labelSmall"));
        head->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
        g->addWidget(head, 0, c);
        g->setColumnStretch(c, 1);
    }
    // Row 0 holds the weekday letters and row 1 is a thin gap, which is why the weeks start at row
    // r + 2.
    g->setRowMinimumHeight(1, 4);
    const int w = month_.dayOfWeek();
    const int count = month_.daysInMonth();
    const int rows = weekRows(month_);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 7; ++c) {
            // Day number of this cell. In a month that starts on a Wednesday (w = 3), row 0 column
            // 2 gives 2 - 3 + 2 = 1, while column 0 gives -1 and stays blank.
            const int n = r * 7 + c - w + 2;
            if (n < 1 || n > count) {
                auto* blank = new QWidget(grid);
                // The same height as a day cell; change both together or the first and last weeks
                // may differ from the rest.
                blank->setFixedHeight(58);
                g->addWidget(blank, r + 2, c);
                continue;
            }
            const QString iso = isoDate(QDate(month_.year(), month_.month(), n));
            // value() gives an empty list for a day without entries. The lookup works only while
            // isoDate() writes dates in the same form as the keys from personalDays().
            QWidget* cell = gridDay(grid, iso, n, days.value(iso), iso == today);
            g->addWidget(cell, r + 2, c);
        }
    return grid;
}

// One day of the grid: its number, up to four icons and a count of the rest; a tap opens it.
QWidget* PersonalCalendar::gridDay(QWidget* grid, const QString& iso, int n, const QList<PersonalEntry>& entries, bool isToday)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const QColor filled = s.primaryContainer.isValid() ? s.primaryContainer : s.primary;
    const QColor empty = s.surfaceContainerLow.isValid() ? s.surfaceContainerLow : s.surface;
    auto* cell = new TapArea(grid);
    cell->setObjectName(QStringLiteral("calendar-day-") + iso);
    cell->setFixedHeight(58);
    const bool isSelected = selected_ && *selected_ == iso;
    QColor fill = entries.isEmpty() ? empty : filled;
    if (!entries.isEmpty()) fill.setAlphaF(0.35);
    // Selection wins over today: a day that is both gets the 2.5 border, and today's number stays
    // recognisable by its heavier weight.
    const double border = isSelected ? 2.5 : isToday ? 1.5 : 0;
    cell->setProperty("border", border);
    cell->setProperty("filled", !entries.isEmpty());
    // The rule names this one cell so that the labels inside it do not inherit the border and
    // background; the object name must therefore be set first. HexArgb keeps the alpha, which
    // plain name() would drop: 0.35 becomes a leading 59.
    cell->setStyleSheet(QStringLiteral("QFrame#%1 { margin: 1.5px; border-radius: 8px; background: %2; border: %3px solid %4; }")
                            .arg(cell->objectName(), fill.name(QColor::HexArgb))
                            .arg(border)
                            .arg(border > 0 ? s.primary.name() : QStringLiteral("transparent")));
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(0);
    auto* number = new QLabel(QString::number(n), cell);
    number->setObjectName(QStringLiteral("day-number"));
    QFont f = number->font();
    f.setPixelSize(11);
    f.setWeight(isToday ? QFont::ExtraBold : QFont::DemiBold);
    number->setFont(f);
    v->addWidget(number);
    v->addStretch();
    auto* icons = new QHBoxLayout;
    icons->setSpacing(2);
    // Six entries show four icons and "+2"; exactly four show no count.
    for (int i = 0; i < entries.size() && i < 4; ++i) {
        QLabel* icon = personalCalendarIcon(look(this, repo_, entries[i]), 14, cell);
        icon->setObjectName(QStringLiteral("day-icon"));
        icon->setToolTip(personalCalendarTitle(entries[i]));
        icons->addWidget(icon);
    }
    if (entries.size() > 4) {
        auto* more = new QLabel(u'+' + QString::number(entries.size() - 4), cell);
        more->setObjectName(QStringLiteral("day-more"));
        QFont mf = more->font();
        mf.setPixelSize(9);
        more->setFont(mf);
        icons->addWidget(more);
    }
    icons->addStretch();
    v->addLayout(icons);
    // iso is captured by value, since the reference passed in does not last until the tap.
    connect(cell, &TapArea::tapped, this, [this, iso] { open(iso); });
    return cell;
}

// The box is created without a parent, so the caller has to add it to a layout, which takes it
// over.
QWidget* PersonalCalendar::details(const QList<PersonalEntry>& entries)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("calendar-details"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    if (entries.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Nothing on the roster"), box);
        none->setProperty("textStyle", QStringLiteral("bodySmall"));
        none->setContentsMargins(0, 8, 0, 8);
        col->addWidget(none);
        return box;
    }
    for (const PersonalEntry& e : entries) {
        auto* row = new QWidget(box);
        row->setObjectName(QStringLiteral("calendar-entry"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        h->addWidget(personalCalendarIcon(look(this, repo_, e), 24, row), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = new QLabel(personalCalendarTitle(e), row);
        title->setObjectName(QStringLiteral("entry-title"));
        title->setWordWrap(true);
        texts->addWidget(title);
        // Empty details are left out so they make no blank lines, and the note comes last. Without
        // any line the entry has a title only.
        QStringList lines;
        for (const QString& d : e.details)
            if (!d.isEmpty()) lines << d;
        if (!e.note.isEmpty()) lines << e.note;
        if (!lines.isEmpty()) {
            auto* sub = new QLabel(lines.join(u'\n'), row);
            sub->setObjectName(QStringLiteral("entry-subtitle"));
            sub->setProperty("textStyle", QStringLiteral("bodySmall"));
            sub->setWordWrap(true);
            texts->addWidget(sub);
        }
        h->addLayout(texts, 1);
        col->addWidget(row);
    }
    return box;
}

// The narrow path leaves selected_ as it was, so a day picked earlier on a wide layout keeps its
// border in the grid.
void PersonalCalendar::open(const QString& day)
{
    if (wide()) {
        selected_ = day;
        builder_->rebuild();
        return;
    }
    // A cell keeps only its date, so the entries are read again here, with the day as both ends of
    // the range.
    const QList<PersonalEntry> entries = PersonalDays::personalDays(repo_, personId_, day, day).value(day);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("calendar-day-sheet"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(16, 0, 16, 16);
    auto* date = new QLabel(formDate(day), content);
    date->setObjectName(QStringLiteral("sheet-date"));
    date->setProperty("textStyle", QStringLiteral("titleMedium"));
    col->addWidget(date);
    col->addWidget(details(entries));
    auto* sheet = new BottomSheet(this, content, BottomSheet::Options{});
    sheet->open();
}
