/*
 * Shows the flight report as one scrolling page computed from a period and a filter. rebuild()
 * checks that the user may see it, computes one FlightStats, lays out the header, key figures and
 * panels for the present width, and swaps the finished page in for the old one. Chips, ranked
 * bars, the plot and the crew toggle don't touch the page: they change the period, filter,
 * selected step or crew flag and start a zero timer that calls rebuild(). That delay matters,
 * because a rebuild deletes the very widget whose handler is running.
 */
#include "ui/flight/stats_screen.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/flight/stats_hour_plot.h"
#include "ui/flight/stats_panels.h"
#include "ui/flight/stats_timeline_plot.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/logbook_colours.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/rebuild_gate.h"
#include "util/dates.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The selected state is fixed when the chip is made: it picks the icon tint and style and is kept
// as a property. The button isn't checkable, so a click alone changes nothing in its look; the
// next rebuild makes a new chip.
QPushButton* statsScreenChip(const QString& text, bool selected, const QString& icon = {})
{
    const DisplayTheme& theme = displayThemeOf(nullptr);
    auto* chip = new QPushButton(text);
    chip->setProperty("selected", selected);
    if (!icon.isEmpty())
        chip->setIcon(materialIcon(icon, selected ? theme.scheme.primary : theme.scheme.onSurfaceVariant));
    const QColor p = theme.scheme.primary;
    // The three colour numbers fill %1 to %3 first, so the two names that follow land in %4 and
    // %5. In the other style the marker's number, not its place in the text, decides which
    // argument it gets.
    chip->setStyleSheet(selected ? QStringLiteral("QPushButton { background: rgba(%1,%2,%3,0.18); border: 1px solid %4; border-radius: 14px;"
                                                  " padding: 4px 12px; font-weight: 800; color: %5; }")
                                       .arg(p.red()).arg(p.green()).arg(p.blue()).arg(p.name(), theme.scheme.onSurface.name())
                                 : QStringLiteral("QPushButton { background: %3; border: 1px solid %1; border-radius: 14px;"
                                                  " padding: 4px 12px; font-weight: 600; color: %2; }")
                                       .arg(theme.scheme.outline.name(), theme.scheme.onSurfaceVariant.name(),
                                            // The dark looks' shade of navy greys the day's white too much for its text.
                                            cssColour(theme.dark ? withOpacity(ScreenColours::of(theme).panel, 0.2) : withOpacity(theme.scheme.onSurface, 0.05))));
    return chip;
}

// Wraps a body in a titled frame and takes ownership of it through the layout. The width is fixed,
// which addStatsPanelRows relies on when it measures panels, and the side margins leave the body
// 28 pixels less than that.
QWidget* statsScreenPanel(const QString& title, const QString& subtitle, const QString& icon, QWidget* body, int width)
{
    const DisplayTheme& theme = displayThemeOf(nullptr);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("stats-panel"));
    panel->setProperty("title", title);
    panel->setFixedWidth(width);
    // The selector names the frame, so the border doesn't spread to frames inside the body.
    panel->setStyleSheet(QStringLiteral("QFrame#stats-panel { border: 1px solid %1; border-radius: 14px; }").arg(theme.scheme.outlineVariant.name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    auto* head = new QHBoxLayout;
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(materialIconPixmap(icon, 18, theme.scheme.primary));
    head->addWidget(iconLabel);
    auto* titleLabel = new QLabel(title.toUpper());
    titleLabel->setObjectName(QStringLiteral("stats-panel-title"));
    titleLabel->setStyleSheet(QStringLiteral("font-weight: bold; letter-spacing: 1px;"));
    head->addWidget(titleLabel);
    // Either the subtitle or a stretch takes up the spare width, which keeps the icon and title at
    // the left.
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle);
        sub->setObjectName(QStringLiteral("stats-panel-subtitle"));
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        head->addWidget(sub, 1);
    } else {
        head->addStretch();
    }
    column->addLayout(head);
    column->addSpacing(12);
    column->addWidget(body);
    return panel;
}

// Asks for a range in a modal dialog that starts at the current period. Gives nothing on cancel;
// otherwise the first day of the pair is never after the second.
std::optional<std::pair<QDate, QDate>> statsScreenAskRange(QWidget* parent, const StatsPeriod& current)
{
    QDialog dialog(parent ? parent->window() : nullptr);
    dialog.setObjectName(QStringLiteral("stats-range-dialog"));
    dialog.setWindowTitle(QStringLiteral("Statistics from - to"));
    auto* form = new QFormLayout(&dialog);
    const QDate first(2020, 1, 1);
    const QDate last = localNow().date().addDays(366);
    // A day that can't be parsed starts as today. The range set in the loop below then pulls an
    // outlying day to its nearest limit, so a period from 2019 opens at 01/01/2020.
    auto* from = new QDateEdit(tryParseIsoDay(current.from).value_or(localNow().date()));
    auto* to = new QDateEdit(tryParseIsoDay(current.to).value_or(localNow().date()));
    for (QDateEdit* edit : {from, to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setDateRange(first, last);
    }
    from->setObjectName(QStringLiteral("stats-range-from"));
    to->setObjectName(QStringLiteral("stats-range-to"));
    form->addRow(QStringLiteral("From"), from);
    form->addRow(QStringLiteral("To"), to);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QDate a = from->date();
    QDate b = to->date();
    // Days entered the wrong way round are accepted and swapped: from 10 March to 2 March becomes
    // 2 to 10 March.
    if (b < a) std::swap(a, b);
    return std::pair(a, b);
}

} // namespace

int StatsLayout::padding(int w) { return w >= 500 ? 18 : 10; }
// The padding is taken off both sides after the cap. A width of 1000 gives 1000 - 36 = 964, and
// 2000 gives 1500 - 36 = 1464.
int StatsLayout::contentWidth(int w) { return std::min(w, 1500) - 2 * padding(w); }
// Takes the content width, not the window's: 964 gives two columns and 1464 gives three.
int StatsLayout::columns(int c) { return c >= 1100 ? 3 : c >= 700 ? 2 : 1; }

// Gives each kind a colour in ranked order. The list is shared by the timeline, its legend, the
// mission mix and the rankings, so a kind looks the same in all of them.
StatsKindColours StatsScreen::kindColours(const FlightStats& stats, const QColor& primary, const QColor& warn, const QColor& good)
{
    // Made once, so its first colour stays the good colour in force at first use.
    static const QList<QColor> extra{good, LogbookColours::now().statsKind2, LogbookColours::now().statsKind3, LogbookColours::now().statsKind4};
    StatsKindColours out;
    const QList<StatsBucket> kinds = FlightStats::ranked(stats.byKind);
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const QString& kind = kinds[i].key;
        // The index advances for fixed kinds too. With HEMS, A, LINE, B in ranked order, A gets
        // the second extra colour and B the fourth. The extras repeat after four places.
        QColor colour = extra[i % 4];
        if (kind == QLatin1String("HEMS")) colour = primary;
        else if (kind == QLatin1String("LINE") || kind == QLatin1String("LINEA")) colour = warn;
        out.append({kind, colour});
    }
    return out;
}

StatsScreen::StatsScreen(Repo& repo, std::function<QDate()> today, QWidget* parent)
    : QWidget(parent), repo_(repo), today_(std::move(today)), scroll_(new QScrollArea)
{
    setObjectName(QStringLiteral("stats-screen"));
    // Without a clock from the caller, today is the local day. It is asked for again at each
    // header build, so the presets follow the date.
    if (!today_) today_ = [] { return toLocal(QDateTime::currentDateTimeUtc()).date(); };
    // Needs today_ to be set. The period is worked out here once and then stays until setPeriod
    // replaces it.
    period_ = StatsPeriod::thisMonth(today_());
    // The default picker is the modal dialog. It is read at the moment of the click, so another
    // function put in its place later takes effect without a rebuild.
    pickRange = statsScreenAskRange;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll_);
    // Restarting a waiting single-shot timer doesn't add a second shot, so several changes in one
    // go end in one rebuild.
    rebuildSoon_.setSingleShot(true);
    connect(&rebuildSoon_, &QTimer::timeout, this, &StatsScreen::rebuild);
    // A store change rebuilds once the person lets go of what they press or open here.
    auto* gate = new RebuildGate(this, [this] { rebuild(); });
    connect(&repo_, &Repo::changed, gate, &RebuildGate::request);
    onLookChange(this, [this] { rebuildSoon_.start(0); });
    // The first page is built directly, at whatever width the widget has so far. If layout then
    // gives it another width, resizeEvent asks for a new build.
    rebuild();
}

// Takes over the period and rebuilds later, so a chip of the present page may call it from its own
// click.
void StatsScreen::setPeriod(const StatsPeriod& period)
{
    // The selected step is an index into the timeline, and with other days the same index would
    // mean another step. Periods that differ just in name keep the selection.
    if (period.from != period_.from || period.to != period_.to) selectedStep_.reset();
    period_ = period;
    rebuildSoon_.start(0);
}

// Replaces the whole filter, so callers copy filter_, change their field and pass the copy. The
// selected step stays; statsTimelineBody checks it against the new timeline.
void StatsScreen::setFilter(const StatsFilter& filter)
{
    filter_ = filter;
    rebuildSoon_.start(0);
}

void StatsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout depends on the width alone, so a change of height costs no rebuild. Comparing
    // with the built width also keeps a repeated event of the same width from starting one.
    if (width() != builtWidth_) rebuildSoon_.start(0);
}

// Makes a chip that opens a menu of options, and reports the choice through onChange, with nothing
// standing for the catch-all. The chip looks selected if the value is among the options; otherwise
// it shows the catch-all text.
QWidget* StatsScreen::filterChip(const QString& name, const QString& icon, const QString& catchAll,
                                 const QList<std::pair<QString, QString>>& options, const std::optional<QString>& value,
                                 std::function<void(std::optional<QString>)> onChange)
{
    QString shown;
    bool matched = false;
    for (const auto& [id, text] : options)
        if (value && id == *value) {
            shown = text;
            matched = true;
        }
    auto* chip = statsScreenChip((matched ? shown : catchAll) + QStringLiteral("  ▾"), matched, icon);
    chip->setObjectName(name);
    chip->setToolTip(catchAll);
    // The options and callback are copied into the handler, since it runs long after this method
    // has returned.
    connect(chip, &QPushButton::clicked, this, [chip, catchAll, options, onChange] {
        QMenu menu(chip);
        menu.setObjectName(QStringLiteral("stats-filter-menu"));
        QAction* all = menu.addAction(catchAll);
        QFont bold = all->font();
        bold.setBold(true);
        all->setFont(bold);
        // An empty id marks the catch-all entry, so a real option needs an id that isn't empty to
        // be told apart from it.
        all->setData(QString());
        for (const auto& [id, text] : options) menu.addAction(text)->setData(id);
        QAction* chosen = menu.exec(chip->mapToGlobal(QPoint(0, chip->height())));
        // Closing the menu without a choice leaves the filter alone. That differs from choosing
        // the catch-all, which calls onChange with nothing.
        if (!chosen) return;
        const QString id = chosen->data().toString();
        onChange(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    return chip;
}

// Builds the framed top of the page from three rows: title, periods and filters. Their chips show
// the state at build time, so each change needs a new header.
QWidget* StatsScreen::header(const StatsPeriod& current)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("stats-header"));
    box->setStyleSheet(QStringLiteral("QFrame#stats-header { border: 1px solid %1; border-radius: 14px; }").arg(theme.scheme.outlineVariant.name()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addLayout(headerTitleRow(current, theme));
    column->addLayout(headerPeriods(current));
    column->addLayout(headerFilters());
    return box;
}

// The report's title with the period it covers.
QLayout* StatsScreen::headerTitleRow(const StatsPeriod& current, const DisplayTheme& theme)
{
    auto* titleRow = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* small = new QLabel(QStringLiteral("STATISTICS"));
    small->setStyleSheet(QStringLiteral("font-size: 8pt; font-weight: bold; letter-spacing: 2px;"));
    titles->addWidget(small);
    auto* big = new QLabel(QStringLiteral("Company flight report"));
    big->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 800;"));
    titles->addWidget(big);
    titleRow->addLayout(titles);
    auto* label = new QLabel(current.label());
    label->setObjectName(QStringLiteral("stats-period-label"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.primary.name()));
    titleRow->addWidget(label, 0, Qt::AlignBottom);
    titleRow->addStretch();
    return titleRow;
}

// A chip for each preset period, then the custom range.
QLayout* StatsScreen::headerPeriods(const StatsPeriod& current)
{
    auto* periods = new QHBoxLayout;
    periods->setSpacing(8);
    // Set once one of the presets equals the current period; the custom chip after the loop needs
    // the answer for its text and its selected look.
    bool preset = false;
    for (const StatsPeriod& p : StatsPeriod::presets(today_())) {
        const bool selected = p == current;
        preset = preset || selected;
        auto* chip = statsScreenChip(p.name.value_or(QString()), selected);
        chip->setObjectName(QStringLiteral("stats-period-") + p.name.value_or(QString()));
        // The preset is captured by value because the loop variable is gone by the time of a
        // click.
        connect(chip, &QPushButton::clicked, this, [this, p] { setPeriod(p); });
        periods->addWidget(chip);
    }
    // An unnamed range that matches no preset shows its own dates on the chip. With a name or a
    // matching preset the chip reads "Custom", and it is selected whenever no preset matches.
    auto* custom = statsScreenChip(current.name || preset ? QStringLiteral("Custom") : current.label(), !preset, QStringLiteral("date_range"));
    custom->setObjectName(QStringLiteral("stats-period-custom"));
    connect(custom, &QPushButton::clicked, this, [this] {
        if (!pickRange) return;
        // The picker starts from the period in force at the click. Cancelling gives no range and
        // changes nothing; a picked range is stored without a name, which marks it as custom.
        if (const auto range = pickRange(this, period_)) setPeriod(StatsPeriod{isoDate(range->first), isoDate(range->second), std::nullopt});
    });
    periods->addWidget(custom);
    periods->addStretch();
    return periods;
}

// The base, activity and helicopter filters; the activities are those of the chosen base.
QLayout* StatsScreen::headerFilters()
{
    auto* filters = new QHBoxLayout;
    filters->setSpacing(8);
    QList<std::pair<QString, QString>> bases;
    for (const Base& b : Lookups::bases(repo_)) bases.append({b.id(), b.name()});
    filters->addWidget(filterChip(QStringLiteral("stats-filter-base"), QStringLiteral("location_city"), QStringLiteral("All bases"), bases,
                                  filter_.baseId, [this](std::optional<QString> id) {
                                      // Copies the filter at the time of the click, so the other
                                      // fields keep their latest values.
                                      StatsFilter f = filter_;
                                      f.baseId = id;
                                      // The activity list depends on the base, so an activity
                                      // chosen under the old base may be absent from the new list.
                                      // Choosing a base therefore drops it.
                                      f.activityId.reset();
                                      setFilter(f);
                                  }));
    QList<std::pair<QString, QString>> activities;
    for (const Activity& a : Lookups::activities(repo_, {.baseId = filter_.baseId})) activities.append({a.id(), a.displayName()});
    filters->addWidget(filterChip(QStringLiteral("stats-filter-activity"), QStringLiteral("medical_services"), QStringLiteral("All activities"),
                                  activities, filter_.activityId, [this](std::optional<QString> id) {
                                      StatsFilter f = filter_;
                                      f.activityId = id;
                                      setFilter(f);
                                  }));
    // Inactive helicopters are listed too, so flights of one no longer in service can still be
    // filtered for.
    QList<Helicopter> helis = Lookups::helicopters(repo_, {.includeInactive = true});
    // Sorted by registration; the stable sort leaves equal registrations in the order the lookup
    // gave.
    std::stable_sort(helis.begin(), helis.end(), [](const Helicopter& a, const Helicopter& b) { return a.registration() < b.registration(); });
    QList<std::pair<QString, QString>> helicopters;
    for (const Helicopter& h : helis)
        helicopters.append({h.id(), h.model().isEmpty() ? h.registration() : h.registration() + QStringLiteral(" · ") + h.model()});
    filters->addWidget(filterChip(QStringLiteral("stats-filter-helicopter"), QStringLiteral("flight"), QStringLiteral("All helicopters"),
                                  helicopters, filter_.helicopterId, [this](std::optional<QString> id) {
                                      StatsFilter f = filter_;
                                      f.helicopterId = id;
                                      setFilter(f);
                                  }));
    // The clear chip appears while at least one filter is set. It resets all three and leaves the
    // period as it is.
    if (filter_.baseId || filter_.activityId || filter_.helicopterId) {
        auto* clear = statsScreenChip(QStringLiteral("Clear filters"), false, QStringLiteral("close"));
        clear->setObjectName(QStringLiteral("stats-filter-clear"));
        connect(clear, &QPushButton::clicked, this, [this] { setFilter({}); });
        filters->addWidget(clear);
    }
    filters->addStretch();
    return filters;
}

// The widths the panels are laid out in: the content column, its number of columns and the
// width of one.
struct StatsScreen::StatsGrid {
    int content = 0;
    int columns = 1;
    int gap = 14;
    int colWidth = 0;
};

// Builds the complete new page before the old one is removed. It must not be called straight from
// a click on the page, since it deletes the page's widgets; handlers go through rebuildSoon_
// instead.
void StatsScreen::rebuild()
{
    // Noted before the access check can return early, so resizeEvent has the right width to
    // compare with on both paths.
    builtWidth_ = width();
    // Read now, while the old page still sits in the scroll area; the first build has no page and
    // starts at the top.
    const int scrolled = scroll_->widget() ? scroll_->verticalScrollBar()->value() : 0;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("stats-page"));

    const std::optional<QString>& user = repo_.userId();
    const std::optional<Person> person = user ? Lookups::person(repo_, *user) : std::nullopt;
    // Checked at each rebuild and before anything is computed. With no user signed in, the rule is
    // asked about an empty person.
    if (!FlightStatsRules::canSee(person)) {
        showStatsAccess(page);
        return;
    }

    const FlightStats stats = FlightStats::compute(repo_, period_, filter_);
    const DisplayTheme& theme = displayThemeOf(this);
    const StatsKindColours kinds = kindColours(stats, theme.scheme.primary, theme.look.warn, theme.look.ok);

    // Room for the scroll bar is taken off whether or not it shows, so its coming and going can't
    // change the layout. The floor of 200 leaves a content width of 180 even in a tiny window.
    const int w = std::max(width() - scroll_->verticalScrollBar()->sizeHint().width(), 200);
    const int pad = StatsLayout::padding(w);
    StatsGrid grid;
    grid.content = StatsLayout::contentWidth(w);
    grid.columns = StatsLayout::columns(grid.content);
    // The gaps come off before the division, and the remainder is dropped. A content width of 1100
    // with three columns gives (1100 - 28) / 3 = 357.
    grid.colWidth = (grid.content - (grid.columns - 1) * grid.gap) / grid.columns;
    const int c = grid.content;

    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(pad, pad, pad, pad);
    auto* content = new QWidget;
    // The fixed width between two stretches centres the content and keeps it from growing beyond
    // its cap in a wide window.
    content->setFixedWidth(c);
    outer->addStretch();
    outer->addWidget(content);
    outer->addStretch();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(period_));
    column->addSpacing(14);
    column->addWidget(StatsPanels::kpis(stats, c));
    column->addSpacing(14);

    QWidget* timeline = statsTimelineBody(stats, kinds);
    QWidget* hours = statsHoursBody(stats, theme);
    addStatsPanelRows(column, statsPanels(stats, kinds, grid, timeline, hours), grid);
    column->addSpacing(12);
    column->addWidget(StatsPanels::footnote(stats));
    column->addSpacing(12);
    column->addStretch();

    // takeWidget hands the old page back to the caller, so it has to be deleted here. On the first
    // build it returns null, and deleting that does nothing.
    delete scroll_->takeWidget();
    scroll_->setWidget(page);
    // Puts the reader back where they were. The bar limits the value to its range, so a page that
    // has become shorter stops at its end.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// For those who may not see the figures: the line saying who may, alone on the page.
void StatsScreen::showStatsAccess(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    auto* text = new QLabel(accessText);
    text->setObjectName(QStringLiteral("stats-access"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(displayThemeOf(this).scheme.onSurfaceVariant.name()));
    column->addWidget(text);
    // Removes any report shown before, so no figures stay on screen once access is gone.
    delete scroll_->takeWidget();
    scroll_->setWidget(page);
}

// The timeline's body: the plot, then the caption of the selected step and the legend.
QWidget* StatsScreen::statsTimelineBody(const FlightStats& stats, const StatsKindColours& kinds)
{
    if (stats.timeline.isEmpty()) return StatsPanels::empty(QStringLiteral("No period"));
    auto* timeline = new QWidget;
    auto* lines = new QVBoxLayout(timeline);
    lines->setContentsMargins(0, 0, 0, 0);
    // The plot reports the chosen step, or nothing when the choice is undone. The step is kept in
    // the screen, since the plot itself is replaced by the rebuild that follows.
    lines->addWidget(new StatsTimelinePlot(stats.timeline, kinds, selectedStep_, [this](std::optional<int> step) {
        selectedStep_ = step;
        rebuildSoon_.start(0);
    }));
    lines->addSpacing(8);
    auto* legendRow = new QHBoxLayout;
    legendRow->setSpacing(14);
    // The index may come from a longer timeline. Step 20 of a timeline with 12 steps gets no
    // caption instead of reading past the end.
    if (selectedStep_ && *selectedStep_ >= 0 && *selectedStep_ < stats.timeline.size()) {
        auto* caption = new QLabel(StatsChartMath::stepCaption(stats.timeline[*selectedStep_]));
        caption->setObjectName(QStringLiteral("stats-step-caption"));
        caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
        legendRow->addWidget(caption);
    }
    // One entry per kind, in the ranked order of kindColours.
    for (const auto& [kind, colour] : kinds) legendRow->addWidget(StatsPanels::legend(colour, kind));
    legendRow->addStretch();
    lines->addLayout(legendRow);
    return timeline;
}

// The take-offs by hour with the busiest hour under them.
QWidget* StatsScreen::statsHoursBody(const FlightStats& stats, const DisplayTheme& theme)
{
    // An empty text here also serves as the sign that there are no take-offs, so the plot is left
    // out.
    const QString busiest = StatsChartMath::busiestHour(stats.takeoffHours);
    if (busiest.isEmpty()) return StatsPanels::empty(QStringLiteral("No takeoffs in this period"));
    auto* hours = new QWidget;
    auto* lines = new QVBoxLayout(hours);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(new StatsHourPlot(stats.takeoffHours));
    lines->addSpacing(6);
    auto* caption = new QLabel(busiest);
    caption->setObjectName(QStringLiteral("stats-busiest"));
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(theme.scheme.onSurfaceVariant.name()));
    lines->addWidget(caption);
    return hours;
}

// Every panel of the report in reading order, each as wide as it spans; a tap on a ranked
// bar filters by it, a second tap clears the filter.
QList<QWidget*> StatsScreen::statsPanels(const FlightStats& stats, const StatsKindColours& kinds, const StatsGrid& grid, QWidget* timeline,
                                         QWidget* hours)
{
    const int n = grid.columns;
    const int gap = grid.gap;
    const int colWidth = grid.colWidth;
    // Names the step the computed stats actually use; whatever is neither month nor week reads as
    // day.
    const QString stepName = stats.step == StatsStep::month ? QStringLiteral("per month")
                             : stats.step == StatsStep::week ? QStringLiteral("per week")
                                                             : QStringLiteral("per day");
    // Makes the tap handler for one filter field, given as a pointer to member, so bases,
    // helicopters and activities share the same logic.
    auto toggle = [this](auto field) {
        return [this, field](const StatsBucket& b) {
            StatsFilter f = filter_;
            std::optional<QString>& slot = f.*field;
            // With "A" set, a tap on "A" clears the field and a tap on "B" sets "B". A bucket with
            // an empty key can't be filtered for, so tapping it clears the field as well.
            slot = (slot && *slot == b.key) || b.key.isEmpty() ? std::nullopt : std::optional<QString>(b.key);
            // The same rule as in the base chip: a change of base, clearing included, drops the
            // activity.
            if (field == &StatsFilter::baseId) f.activityId.reset();
            setFilter(f);
        };
    };
    // Two columns and the gap between them, or the one column there is. With columns of 357 this
    // is 728.
    const int span2 = std::min(n, 2) * colWidth + (std::min(n, 2) - 1) * gap;
    // All columns with their gaps: 3 * 357 + 28 = 1099. The crew table is given 28 less, which is
    // what the panel's side margins leave it.
    const int full = n * colWidth + (n - 1) * gap;
    // The order decides the rows. Three columns give flight time with the mix, then the three
    // rankings, then the crew alone, then hours, destinations and fuel. With two columns flight
    // time fills its own row and fuel ends up alone in the last.
    return {
        statsScreenPanel(QStringLiteral("Flight time"), stepName, QStringLiteral("bar_chart"), timeline, span2),
        statsScreenPanel(QStringLiteral("Mission mix"), QStringLiteral("flight time by activity"), QStringLiteral("donut_large"),
                         StatsPanels::mix(stats, kinds), colWidth),
        statsScreenPanel(QStringLiteral("Bases"), {}, QStringLiteral("location_city"),
                         StatsPanels::ranking(FlightStats::ranked(stats.byBase), kinds, toggle(&StatsFilter::baseId), filter_.baseId), colWidth),
        statsScreenPanel(QStringLiteral("Helicopters"), {}, QStringLiteral("flight"),
                         StatsPanels::ranking(FlightStats::ranked(stats.byHelicopter), kinds, toggle(&StatsFilter::helicopterId),
                                              filter_.helicopterId),
                         colWidth),
        statsScreenPanel(QStringLiteral("Activities"), {}, QStringLiteral("medical_services"),
                         StatsPanels::ranking(FlightStats::ranked(stats.byActivity), kinds, toggle(&StatsFilter::activityId),
                                              filter_.activityId),
                         colWidth),
        statsScreenPanel(QStringLiteral("Crew"), QStringLiteral("flight time per seat · tap a name for the logbook"), QStringLiteral("groups"),
                         StatsPanels::crew(repo_, stats.people(), showAllCrew_,
                                           [this] {
                                               // Kept in the screen, so the table stays opened or
                                               // folded through later rebuilds.
                                               showAllCrew_ = !showAllCrew_;
                                               rebuildSoon_.start(0);
                                           },
                                           full - 28),
                         full),
        statsScreenPanel(QStringLiteral("Takeoffs by hour"), QStringLiteral("local time"), QStringLiteral("schedule"), hours, colWidth),
        statsScreenPanel(QStringLiteral("Destinations"), QStringLiteral("most flown to"), QStringLiteral("place"),
                         StatsPanels::destinations(stats), colWidth),
        statsScreenPanel(QStringLiteral("Fuel uplifts"), {}, QStringLiteral("local_gas_station"), StatsPanels::fuel(stats, repo_), colWidth),
    };
}

// The panels left to right, wrapped into rows of the content width.
void StatsScreen::addStatsPanelRows(QVBoxLayout* column, const QList<QWidget*>& panels, const StatsGrid& grid)
{
    const int c = grid.content;
    const int gap = grid.gap;
    QHBoxLayout* row = nullptr;
    int used = 0;
    for (QWidget* panel : panels) {
        // The panels haven't been laid out yet, so width() would say nothing useful. Their fixed
        // width can be read from the maximum.
        const int pw = panel->maximumWidth();
        // A panel opens a new row if it and its gap don't fit. In 1100, 728 + 14 + 357 = 1099
        // fits, and another 357 would not. The first panel opens a row whatever its width.
        if (!row || used + (used > 0 ? gap : 0) + pw > c) {
            if (row) {
                // The stretch keeps a finished row to the left, and the spacing goes between rows,
                // so none precedes the first.
                row->addStretch();
                column->addSpacing(gap);
            }
            row = new QHBoxLayout;
            row->setSpacing(gap);
            column->addLayout(row);
            used = 0;
        }
        // Aligned to the top, so a short panel beside a tall one keeps its own height.
        row->addWidget(panel, 0, Qt::AlignTop);
        used += (used > 0 ? gap : 0) + pw;
    }
    // The last row gets its stretch here because no further panel closes it. An empty list has no
    // row.
    if (row) row->addStretch();
}
