/*
 * Builds the roster page around a board model, an editor and a grid, and keeps the bars and notes
 * in step with them. Changes in the repo or the filter queue a rebuild, which gathers the inputs,
 * lets the model build, tells the grid and then refreshes the frame. The grid reports taps,
 * strokes and zooms by signals, which lead to dialogs, folding or another rebuild. The same class
 * serves as the review page of an auto roster when the review option is set. Model and editor must
 * exist before the widgets, as the grid is built on both.
 */
#include "ui/base/roster_overview.h"

#include "services/app_services.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/base/roster_edit.h"
#include "ui/base/roster_rules_screen.h"
#include "ui/base/roster_screen.h"
#include "ui/base/unassigned_filter.h"
#include "ui/base/unassigned_filter_button.h"
#include "ui/stay/stay_picker.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/page_back_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/roster_back_lock.h"
#include "util/counted.h"

#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// =============================================================================================
// Board page
// =============================================================================================

RosterOverview::RosterOverview(Repo& repo, QWidget* parent) : RosterOverview(repo, Options{}, parent) {}

RosterOverview::RosterOverview(Repo& repo, Options options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options))
{
    setObjectName(QStringLiteral("roster-overview"));
    // Read once, so that today and the back limit come from the same moment.
    const QDateTime current = now();
    const QDate today = toLocal(current).date();
    const QDate limit = toLocal(rosterBackLimit(current)).date();
    QDate anchor = today;
    // A start that cannot be read as a day leaves the board at today.
    if (options_.start)
        if (const auto d = tryParseIsoDay(*options_.start)) anchor = *d;
    model_ = std::make_unique<RosterBoardModel>(repo_, anchor, today, limit);
    editor_ = std::make_unique<RosterBoardEditor>(*model_);
    editor_->setMessenger([this](const QString& text) { showMessage(this, text); });
    // Passed as a function, so the editor asks for the time when it needs it and follows the clock
    // given in the options.
    editor_->setClock([this] { return toLocal(now()); });

    // The folded sections are kept as one text with a key on each line; blank lines are dropped,
    // so no empty key gets into the list.
    if (const auto closed = repo_.metaText(QStringLiteral("ui.rosterClosed")); closed && !closed->isEmpty())
        closed_ = closed->split(u'\n', Qt::SkipEmptyParts);
    // A saved tab that is not recognised leaves the default one.
    if (const auto saved = repo_.metaText(QStringLiteral("ui.rosterTab")))
        if (const auto part = tryParseRosterPart(*saved)) tab_ = *part;

    // A rebuild that finds the rule warnings stale starts this timer again, so during a run of
    // quick edits they are worked out once, 600 ms after the last such rebuild.
    breakTimer_.setSingleShot(true);
    breakTimer_.setInterval(600);
    connect(&breakTimer_, &QTimer::timeout, this, &RosterOverview::flushRuleWarnings);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    buildTitleBar(layout);
    buildNotes(layout);
    buildMonthRow(layout);
    buildTabs(layout);
    buildBrushBar(layout);
    buildGrid(layout);
    buildFoot(layout);

    // The repo may report several times before the queued rebuild runs, so the changes are merged
    // and the build gets them together.
    connect(&repo_, &Repo::changed, this, [this] {
        unbuilt_.merge(repo_.changes());
        scheduleRebuild();
    });
    connect(&UnassignedFilter::of(repo_), &UnassignedFilter::changed, this, &RosterOverview::scheduleRebuild);
    onLookChange(this, [this] { scheduleRebuild(); });
    // A provisional width, as the page has not been laid out yet; resizeEvent passes the real one.
    model_->size(1000);
    // Called directly, not queued: the model must be built before the grid can jump to the anchor
    // day.
    rebuild();
    grid_->jumpToDay(model_->goTo(model_->anchor()));
}

// Makes the tools and connects them; which of them show is mostly decided later, by
// refreshTitleTools at each refresh of the frame.
void RosterOverview::buildTitleBar(QVBoxLayout* layout)
{
    auto* titleBar = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(12, 6, 12, 0);
    titleLayout->addWidget(new PageBackButton(titleBar));
    title_ = new QLabel(options_.review ? QStringLiteral("Review auto roster") : QStringLiteral("Roster"), titleBar);
    title_->setObjectName(QStringLiteral("roster-title"));
    title_->setProperty("textStyle", QStringLiteral("titleLarge"));
    titleLayout->addWidget(title_);
    titleLayout->addStretch();
    // Decided once, when the page is built, because the review option belongs to the page and not
    // to the state of the board.
    if (!options_.review) titleLayout->addWidget(new RosterEditButtons(repo_, titleBar));
    filter_ = new QToolButton(titleBar);
    filter_->setObjectName(QStringLiteral("roster-filter"));
    filter_->setToolTip(QStringLiteral("Show only…"));
    connect(filter_, &QToolButton::clicked, this, [this] { pickView(); });
    titleLayout->addWidget(filter_);
    titleLayout->addWidget(new UnassignedFilterButton(UnassignedFilter::of(repo_), 16, titleBar));
    warnings_ = new QToolButton(titleBar);
    warnings_->setObjectName(QStringLiteral("roster-rule-warnings"));
    warnings_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(warnings_, &QToolButton::clicked, this, &RosterOverview::showBreaksDialog);
    titleLayout->addWidget(warnings_);
    rules_ = new QToolButton(titleBar);
    rules_->setObjectName(QStringLiteral("roster-rules"));
    rules_->setIcon(materialIcon(QStringLiteral("rule")));
    rules_->setToolTip(QStringLiteral("Roster rules"));
    connect(rules_, &QToolButton::clicked, this, [this] { pushPage(this, new RosterRulesScreen(repo_)); });
    titleLayout->addWidget(rules_);
    autoRoster_ = new QToolButton(titleBar);
    autoRoster_->setObjectName(QStringLiteral("roster-auto"));
    autoRoster_->setIcon(materialIcon(QStringLiteral("auto_awesome")));
    autoRoster_->setToolTip(QStringLiteral("Auto roster"));
    connect(autoRoster_, &QToolButton::clicked, this, [this] { autoRoster(); });
    titleLayout->addWidget(autoRoster_);
    wholeMonth_ = new QPushButton(materialIcon(QStringLiteral("fit_screen")), QString(), titleBar);
    wholeMonth_->setObjectName(QStringLiteral("roster-whole-month"));
    wholeMonth_->setToolTip(QStringLiteral("Whole month"));
    wholeMonth_->setFlat(true);
    connect(wholeMonth_, &QPushButton::clicked, this, [this] {
        // Dropping the chosen width before size() lets the model work out the day width from the
        // page again. The rebuild then hides this button, which shows only while a width is
        // chosen.
        model_->setChosenDayWidth(std::nullopt);
        model_->size(width());
        rebuild();
    });
    titleLayout->addWidget(wholeMonth_);
    byPerson_ = new QToolButton(titleBar);
    byPerson_->setObjectName(QStringLiteral("roster-review-by-person"));
    byPerson_->setIcon(materialIcon(QStringLiteral("person_search")));
    byPerson_->setToolTip(QStringLiteral("By person"));
    connect(byPerson_, &QToolButton::clicked, this, [this] { reviewByPerson(); });
    titleLayout->addWidget(byPerson_);
    // Wide windows show the synchronisation state in the navigation rail.
    titleLayout->addWidget(new NarrowSyncBadge(this, titleBar));
    layout->addWidget(titleBar);
}

void RosterOverview::buildNotes(QVBoxLayout* layout)
{
    filterRow_ = new QWidget(this);
    filterRow_->setObjectName(QStringLiteral("roster-filter-row"));
    filterLayout_ = new QHBoxLayout(filterRow_);
    filterLayout_->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(filterRow_);

    // Offline note.
    offlineNote_ = new QFrame(this);
    offlineNote_->setObjectName(QStringLiteral("roster-offline-note"));
    {
        const ColorScheme& scheme = displayThemeOf(this).scheme;
        // The background is bound to the frame's object name because QLabel is itself a QFrame: a
        // plain QFrame rule would also match the labels inside.
        offlineNote_->setStyleSheet(QStringLiteral("QFrame#roster-offline-note { background: %1; } QFrame#roster-offline-note QLabel { color: %2; }")
                                        .arg(scheme.secondaryContainer.name(), scheme.onSecondaryContainer.name()));
        auto* row = new QHBoxLayout(offlineNote_);
        row->setContentsMargins(12, 4, 12, 4);
        row->setSpacing(8);
        auto* icon = new QLabel(offlineNote_);
        icon->setPixmap(materialIconPixmap(QStringLiteral("cloud_off"), 16, scheme.onSecondaryContainer, devicePixelRatioF()));
        row->addWidget(icon);
        offlineText_ = new QLabel(offlineNote_);
        offlineText_->setObjectName(QStringLiteral("roster-offline-text"));
        QFont f = offlineText_->font();
        f.setPixelSize(12);
        offlineText_->setFont(f);
        row->addWidget(offlineText_, 1);
    }
    offlineNote_->hide();
    layout->addWidget(offlineNote_);

    // Auto-roster banner.
    banner_ = new QFrame(this);
    banner_->setObjectName(QStringLiteral("roster-draft-banner"));
    {
        auto* row = new QHBoxLayout(banner_);
        row->setContentsMargins(12, 8, 12, 8);
        auto* icon = new QLabel(banner_);
        followLook(banner_, [this, icon](const DisplayTheme& theme) {
            // The scheme has no tertiary container: the tertiary colour, lightly.
            const QColor fill = theme.scheme.tertiary;
            // An alpha of 64 out of 255 lets about a quarter of the colour through, and the text
            // stays readable in the surface colour.
            banner_->setStyleSheet(QStringLiteral("QFrame#roster-draft-banner { background: rgba(%1,%2,%3,64); border-radius: 12px; }")
                                       .arg(fill.red()).arg(fill.green()).arg(fill.blue()));
            icon->setPixmap(materialIconPixmap(QStringLiteral("auto_awesome"), 22, theme.scheme.onSurface, devicePixelRatioF()));
        });
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        bannerTitle_ = new QLabel(banner_);
        bannerTitle_->setObjectName(QStringLiteral("roster-draft-title"));
        bannerTitle_->setProperty("textStyle", QStringLiteral("titleSmall"));
        bannerText_ = new QLabel(banner_);
        bannerText_->setObjectName(QStringLiteral("roster-draft-text"));
        texts->addWidget(bannerTitle_);
        texts->addWidget(bannerText_);
        row->addLayout(texts, 1);
        auto* review = new QPushButton(QStringLiteral("Review"), banner_);
        review->setObjectName(QStringLiteral("roster-draft-review"));
        review->setProperty("filled", true);
        connect(review, &QPushButton::clicked, this, [this] {
            // Tested at the click, as the draft may have gone since the banner was last refreshed.
            if (!model_->draft()) return;
            // The review opens at the draft's first day and takes over this page's clock, so both
            // pages agree on today.
            pushPage(this, new RosterOverview(repo_, Options{.start = model_->draft()->from(), .review = true, .now = options_.now}));
        });
        row->addWidget(review);
    }
    layout->addWidget(banner_);
}

void RosterOverview::buildMonthRow(QVBoxLayout* layout)
{
    auto* monthRow = new QWidget(this);
    auto* monthLayout = new QHBoxLayout(monthRow);
    monthLayout->setContentsMargins(12, 0, 12, 0);
    monthLayout->addStretch();
    month_ = new QLabel(monthRow);
    month_->setObjectName(QStringLiteral("roster-month"));
    month_->setAlignment(Qt::AlignCenter);
    // A fixed width keeps the buttons beside it from shifting when a longer or shorter month name
    // comes up.
    month_->setFixedWidth(170);
    month_->setProperty("textStyle", QStringLiteral("titleMedium"));
    monthLayout->addWidget(month_);
    lock_ = new RosterBackLock([this] { unlock(); }, false, monthRow);
    monthLayout->addWidget(lock_);
    auto* todayButton = new QPushButton(materialIcon(QStringLiteral("today")), QStringLiteral("Today"), monthRow);
    todayButton->setObjectName(QStringLiteral("roster-today"));
    todayButton->setProperty("tonal", true);
    connect(todayButton, &QPushButton::clicked, this, &RosterOverview::goToday);
    monthLayout->addWidget(todayButton);
    moves_ = new QPushButton(materialIcon(QStringLiteral("swap_horiz"), ScreenColours::now().onFill), QString(), monthRow);
    moves_->setObjectName(QStringLiteral("roster-heli-moves"));
    moves_->setIconSize(QSize(18, 18));
    {
        const ScreenColours& c = ScreenColours::now();
        moves_->setStyleSheet(QStringLiteral("QPushButton#roster-heli-moves { background: %1; color: %2; border: 1px solid %3; border-radius: 16px; padding: 4px 12px; }")
                                  .arg(c.darkChip.name(), c.onFill.name(), c.orange.name()));
    }
    // Hidden until refreshTitleTools finds moves to count.
    moves_->hide();
    connect(moves_, &QPushButton::clicked, this, &RosterOverview::showMovesDialog);
    monthLayout->addWidget(moves_);
    monthLayout->addStretch();
    layout->addWidget(monthRow);
}

void RosterOverview::buildTabs(QVBoxLayout* layout)
{
    tabs_ = new QWidget(this);
    auto* tabLayout = new QHBoxLayout(tabs_);
    tabLayout->setContentsMargins(12, 0, 12, 0);
    tabLayout->setSpacing(0);
    tabLayout->addStretch();
    for (RosterPart part : allRosterParts) {
        auto* b = new QToolButton(tabs_);
        b->setObjectName(QStringLiteral("roster-tab-") + key(part));
        b->setCheckable(true);
        b->setText(label(part));
        b->setToolTip(label(part));
        b->setIcon(materialIcon(icon(part)));
        b->setIconSize(QSize(18, 18));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, [this, part] { setTab(part); });
        tabLayout->addWidget(b);
        // Kept in the order of allRosterParts, since refreshFrame pairs button i with part i to
        // mark the current tab. Leaving out a part here would mark the wrong one.
        tabButtons_.append(b);
    }
    tabLayout->addStretch();
    layout->addWidget(tabs_);
}

void RosterOverview::buildBrushBar(QVBoxLayout* layout)
{
    // The slot takes part in the layout and holds the place; the bar itself is not in the layout
    // and is laid over the slot by placeBrushBar. That way the bar can grow over the grid without
    // pushing it down in the middle of the work.
    brushSlot_ = new QWidget(this);
    brushSlot_->setObjectName(QStringLiteral("roster-brush-slot"));
    brushSlot_->setFixedHeight(0);
    brushSlot_->installEventFilter(this);
    layout->addWidget(brushSlot_);
    brushBar_ = new QWidget(this);
    brushBar_->setObjectName(QStringLiteral("roster-brush-bar"));
    brushBar_->setAutoFillBackground(true);
    // Both widgets are watched: the slot for a new place or size, the bar for contents that need
    // another height.
    brushBar_->installEventFilter(this);
    brushLayout_ = new QHBoxLayout(brushBar_);
    brushLayout_->setContentsMargins(12, 0, 12, 0);
}

void RosterOverview::buildGrid(QVBoxLayout* layout)
{
    grid_ = new RosterGrid(*model_, *editor_, this);
    layout->addWidget(grid_, 1);
    empty_ = new EmptyHint(QStringLiteral("location_city"), QStringLiteral("No bases with activities yet"), nullptr, this);
    empty_->setObjectName(QStringLiteral("roster-empty"));
    // The grid and this hint have the same stretch; refreshFrame shows one or the other, depending
    // on whether the board has lines.
    layout->addWidget(empty_, 1);
    connect(grid_, &RosterGrid::chipRested, this, &RosterOverview::openTip);
    connect(grid_, &RosterGrid::chipLeft, this, &RosterOverview::closeTip);
    connect(grid_, &RosterGrid::extraMenuAsked, this, &RosterOverview::removeMenu);
    connect(grid_, &RosterGrid::stayAsked, this, [this](const QString& personId, int day) {
        // A day outside the board's span has no date to pass on, so it is ignored.
        if (day >= 0 && day < model_->span()) pickStay(this, repo_, {model_->dayIso(day)}, {personId});
    });
    connect(grid_, &RosterGrid::headerTapped, this, [this](int d) {
        // A tap on a day does something in a review only: the draft's entries of that date are put
        // up for a decision together.
        if (!model_->inputs().reviewing || !model_->draft()) return;
        const QString date = model_->dayIso(d);
        QList<DraftEntry> entries;
        for (const DraftEntry& e : model_->draft()->entries())
            if (e.date == date) entries.append(e);
        decide(formDate(date), entries);
    });
    connect(grid_, &RosterGrid::labelTapped, this, [this](int line) {
        const BoardLine& l = model_->lines()[line];
        // In a review a shift's label collects the entries of that activity and shift over the
        // whole draft. The return keeps the tap from also folding a section.
        if (model_->inputs().reviewing && l.isShift() && model_->draft()) {
            QList<DraftEntry> entries;
            for (const DraftEntry& e : model_->draft()->entries())
                if (e.activityId == l.activity->id() && e.shift == l.shift) entries.append(e);
            decide(l.activity->displayName() + QStringLiteral(" · ") + label(l.shift), entries);
            return;
        }
        // Headings and availability lines fold their section; other labels do not react.
        if (l.isHeading()) toggleSection(l.sectionKey());
        else if (l.kind == BoardLine::Kind::avail) toggleSection(l.availKey());
    });
    connect(grid_, &RosterGrid::cellTapped, this, [this](int line, int day) { openCell(line, day); });
    // A zoom rebuilds at once, as the day width has changed already. A finished stroke only queues
    // a rebuild, so the changes it wrote and the signal itself end in one.
    connect(grid_, &RosterGrid::zoomed, this, &RosterOverview::rebuild);
    connect(grid_, &RosterGrid::strokeEnded, this, &RosterOverview::scheduleRebuild);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &RosterOverview::scrolled);
}

void RosterOverview::buildFoot(QVBoxLayout* layout)
{
    hint_ = new QLabel(QStringLiteral("Point at a code to see who it is. Shift and the wheel scroll the days, Ctrl and the wheel zoom."), this);
    hint_->setObjectName(QStringLiteral("roster-hint"));
    hint_->setProperty("muted", true);
    hint_->setContentsMargins(12, 0, 12, 4);
    layout->addWidget(hint_);

    reviewBar_ = new QWidget(this);
    reviewBar_->setObjectName(QStringLiteral("roster-review-bar"));
    reviewLayout_ = new QHBoxLayout(reviewBar_);
    reviewLayout_->setContentsMargins(12, 4, 12, 8);
    reviewLayout_->setSpacing(8);
    layout->addWidget(reviewBar_);

    nothingLeft_ = new EmptyHint(QStringLiteral("done_all"), QStringLiteral("Nothing left to review"), nullptr, this);
    nothingLeft_->setObjectName(QStringLiteral("roster-nothing-left"));
    layout->addWidget(nothingLeft_, 1);
    // Stays hidden until refreshNothingToReview finds a review page without a review.
    nothingLeft_->hide();
}

// Defined here because unique_ptr needs the whole type of the model and the editor to destroy
// them.
RosterOverview::~RosterOverview() = default;

// The default is in UTC; users of it convert with toLocal where they need the local day.
QDateTime RosterOverview::now() const { return options_.now ? options_.now() : QDateTime::currentDateTimeUtc(); }

// Collects what the page would like to show. The model keeps its own copy, which can differ after
// the build, so the refresh methods read model_->inputs() and not this.
BoardInputs RosterOverview::inputs() const
{
    BoardInputs in;
    const std::optional<Person> me = repo_.signedInPerson();
    const bool manages = BaseRules::canManage(me);
    in.tab = tab_;
    in.view = view_;
    in.closed = closed_;
    // Editing takes both the right to manage and a repo that is staging.
    in.editing = manages && repo_.isStaging();
    // Planning has its own right, apart from managing: someone may hold one without the other.
    in.planner = RosterDraftRules::canReview(me);
    in.reviewing = options_.review;
    in.seesBreaks = manages;
    // The event is passed only while the brush paints events; with another kind of brush the field
    // stays at its default.
    if (editor_->kind == BrushKind::event) in.brushEvent = editor_->event;
    return in;
}

void RosterOverview::scheduleRebuild()
{
    // Many calls before the event loop runs make one rebuild: ten changes in a row queue a single
    // call.
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        // A page that was shown and is now hidden skips the work but leaves pending_ set, so that
        // showEvent catches up. Before the first show it builds anyway. If a direct rebuild came
        // in between, pending_ is already false and nothing is done twice.
        if (pending_ && (isVisible() || !shown_)) rebuild();
    }, Qt::QueuedConnection);
}

void RosterOverview::rebuild()
{
    pending_ = false;
    BoardInputs in = inputs();
    // Set ahead of brushOn(), so the brush state that goes into the inputs is read with the new
    // right to edit.
    editor_->editable = in.editing && !in.reviewing;
    in.brushOn = editor_->brushOn();
    for (PeopleGroup g : UnassignedFilter::of(repo_).groups()) in.unassignedFilter.insert(g);
    // The count of full builds before and after tells the grid whether the board was built anew or
    // only in part.
    const int before = model_->fullBuilds();
    model_->build(in, &unbuilt_);
    // Emptied after the build has used the changes, so the next one gets only what came later.
    unbuilt_.clear();
    // Set again from the model's inputs, since the build may settle on other values than those
    // asked for, as when a review finds no draft.
    editor_->editable = model_->inputs().editing && !model_->inputs().reviewing;
    // The warnings are not worked out here; start() on a running timer begins its 600 ms anew.
    if (model_->breaksStale() && model_->inputs().seesBreaks) breakTimer_.start();
    grid_->modelChanged(model_->fullBuilds() != before);
    refreshFrame();
}

void RosterOverview::flushRuleWarnings()
{
    // Stopped first, so that a call from elsewhere than the timer does not lead to a second run
    // shortly after.
    breakTimer_.stop();
    // The grid is repainted only if the warnings changed; the frame is refreshed in either case
    // for the count on the button.
    if (model_->recomputeBreaks()) grid_->flushRepaint();
    refreshFrame();
}

bool RosterOverview::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((watched == brushSlot_ && (type == QEvent::Move || type == QEvent::Resize)) ||
        (watched == brushBar_ && type == QEvent::LayoutRequest))
        placeBrushBar();
    // The events are only watched: they go on to the base class, so the slot and the bar still
    // handle them.
    return QWidget::eventFilter(watched, event);
}

void RosterOverview::placeBrushBar()
{
    // Asks whether the bar itself is hidden, not whether it is on the screen, so it is placed even
    // before the page is shown.
    if (!brushBar_->isVisibleTo(this)) return;
    const int width = brushSlot_->width();
    // Contents that wrap need their height worked out for the slot's width; the size hint serves
    // when there is no such rule or the width is not known yet.
    const int wanted = brushBar_->hasHeightForWidth() && width > 0 ? brushBar_->heightForWidth(width) : brushBar_->sizeHint().height();
    // The slot gets its height once, at the first useful value, and keeps it. With a slot of 48, a
    // bar that wants 96 covers the top 48 of what lies below, and one that wants 40 is still drawn
    // 48 high.
    if (brushSlot_->height() == 0 && wanted > 0) brushSlot_->setFixedHeight(wanted);
    brushBar_->setGeometry(QRect(brushSlot_->pos(), QSize(width, std::max(wanted, brushSlot_->height()))));
    // The grid was created after the bar and would otherwise lie on top of it.
    brushBar_->raise();
}

void RosterOverview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A narrow window shows the tabs as icons, each with its label as the hint.
    const bool wide = window()->width() >= 760;
    for (QToolButton* b : tabButtons_) b->setToolButtonStyle(wide ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // Remembered before size(), because a new label width calls for a whole rebuild, while
    // otherwise it is enough to tell the grid.
    const double label = model_->labelWidth();
    model_->size(width());
    if (label != model_->labelWidth()) rebuild();
    else grid_->modelChanged(false);
    placeChangeView();
}

void RosterOverview::placeChangeView()
{
    // The button is made by refreshTitleTools and does not exist on a review page, so a resize may
    // find none.
    if (!changeView_) return;
    // It floats over the grid's corner, never over the hint and review bar below the grid.
    const int bottom = grid_->mapTo(this, QPoint(0, grid_->height())).y();
    // With the grid ending at 700 and a button 40 high, the top lies at 700 - 40 - 16 = 644.
    changeView_->move(width() - changeView_->width() - 16, bottom - changeView_->height() - 16);
}

void RosterOverview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shown_ = true;
    // Makes up for a rebuild that was put off while the page was hidden.
    if (pending_) rebuild();
    // Tried at each show until the services are found, and then connected once. Without them sync_
    // stays null and the offline note stays hidden.
    if (!sync_)
        if (AppServices* services = AppScope::of(this)) {
            sync_ = &services->sync();
            connect(sync_, &SyncService::changed, this, &RosterOverview::refreshOfflineNote);
        }
    refreshOfflineNote();
}

void RosterOverview::refreshOfflineNote()
{
    // A failed synchronisation counts as offline too, since the page then shows saved data as
    // well.
    const bool away = sync_ && (sync_->state() == SyncState::offline || sync_->state() == SyncState::error);
    if (away) {
        QString text = QStringLiteral("Offline - the roster saved on this device");
        // The age of the data is added only if there has been a synchronisation to date it by.
        if (sync_->lastSync()) text += QStringLiteral(", ") + sync_->lastUpdatedText();
        offlineText_->setText(text);
    }
    offlineNote_->setVisible(away);
}

// Sets the parts around the grid from the inputs the model was built with, so that they match the
// lines on show. refreshNothingToReview must come last: it hides parts that the steps before it
// have just shown.
void RosterOverview::refreshFrame()
{
    const BoardInputs& in = model_->inputs();
    refreshTitleTools(in);
    refreshFilterRow(in);
    const QDate m = shownMonth();
    month_->setText(monthName(m.month()) + u' ' + QString::number(m.year()));
    // The lock shows while the board stands at the back limit and has not been unlocked.
    lock_->setVisible(atBackLimit_ && !model_->unlocked());
    refreshDraftBanner(in);
    tabs_->setVisible(!in.reviewing);
    for (int i = 0; i < tabButtons_.size(); ++i) tabButtons_[i]->setChecked(allRosterParts[i] == in.tab);
    brushSlot_->setVisible(editor_->editable);
    brushBar_->setVisible(editor_->editable);
    refreshBrushBar();
    // After refreshBrushBar, as new contents can change the height the bar needs.
    placeBrushBar();

    const bool hasLines = !model_->lines().isEmpty();
    grid_->setVisible(hasLines);
    empty_->setVisible(!hasLines);
    refreshReviewBar();
    refreshNothingToReview(in);
}

// The title and the tool buttons beside it: the filter with its dot, the moves, the rule
// warnings, the whole month, the review by person, the rules, the change of view and the auto roster.
void RosterOverview::refreshTitleTools(const BoardInputs& in)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    title_->setText(in.reviewing ? QStringLiteral("Review auto roster") : QStringLiteral("Roster"));
    filter_->setVisible(!in.reviewing);
    {
        // A dot badge while any "Show only…" filter is set.
        QPixmap icon = materialIcon(view_.isEmpty() ? QStringLiteral("filter_alt_off") : QStringLiteral("filter_alt")).pixmap(24, 24);
        if (!view_.isEmpty()) {
            QPainter dot(&icon);
            dot.setRenderHint(QPainter::Antialiasing);
            dot.setPen(Qt::NoPen);
            dot.setBrush(s.error);
            // The icon's width is in device pixels but the painter works in logical ones: 48
            // pixels at a ratio of 2 make 24, and the dot then spans 16 to 24, in the upper right
            // corner.
            dot.drawEllipse(QRectF(icon.width() / icon.devicePixelRatio() - 8, 0, 8, 8));
        }
        filter_->setIcon(QIcon(icon));
        filter_->setProperty("dot", !view_.isEmpty());
    }
    const int moves = static_cast<int>(model_->moves().size());
    // The count is set even at zero, but the button is hidden then.
    moves_->setText(QStringLiteral("Moves (") + QString::number(moves) + u')');
    moves_->setVisible(moves > 0);
    const int n = static_cast<int>(model_->breaks().size());
    warnings_->setVisible(n > 0);
    warnings_->setToolTip(counted(n, QStringLiteral("rule warning")) + QStringLiteral(" this month"));
    warnings_->setText(QString::number(n));
    warnings_->setIcon(materialIcon(QStringLiteral("warning"), s.error));
    wholeMonth_->setVisible(model_->chosenDayWidth().has_value());
    byPerson_->setVisible(in.reviewing);
    rules_->setVisible(in.planner && !in.reviewing);
    // Made at the first refresh outside a review and kept from then on; later refreshes only show,
    // hide and place it.
    if (!changeView_ && !in.reviewing) {
        changeView_ = new QPushButton(materialIcon(QStringLiteral("calendar_month")), QStringLiteral("Change view"), this);
        changeView_->setObjectName(QStringLiteral("roster-change-view"));
        changeView_->setProperty("fab", true);
        connect(changeView_, &QPushButton::clicked, this, [this] {
            // The first day in sight: a scroll of 95 with days 30 wide gives 3. The clamp keeps
            // the index on the board, and the other view opens at the first of that day's month.
            const int first = std::clamp(static_cast<int>(std::floor(grid_->scrollX() / model_->dayWidth())), 0, model_->span() - 1);
            const QDate m = model_->dayAt(first);
            openRosterOfBase(this, repo_, isoDate(QDate(m.year(), m.month(), 1)), options_.now);
        });
    }
    if (changeView_) {
        changeView_->setVisible(in.editing && !in.reviewing && tab_ != RosterPart::helicopter && RosterParts::shifts(tab_));
        // No layout sizes this floating button, so it takes its own size here, before
        // placeChangeView reckons from its width and height.
        changeView_->adjustSize();
        placeChangeView();
        changeView_->raise();
    }
    autoRoster_->setVisible(in.planner && !in.reviewing && RosterParts::shifts(tab_));
}

// "Showing only" and a chip for each filter of the view, each taking its filter off.
void RosterOverview::refreshFilterRow(const BoardInputs& in)
{
    while (QLayoutItem* item = filterLayout_->takeAt(0)) {
        // Deleted later, not at once, because this can run from a click on one of these very
        // buttons. Deleting the layout item does not delete its widget.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    filterRow_->setVisible(!view_.isEmpty() && !in.reviewing);
    // The old chips have been cleared by now, so an empty view leaves an empty row and not
    // outdated filters.
    if (view_.isEmpty()) return;
    filterLayout_->addWidget(new QLabel(QStringLiteral("Showing only"), filterRow_));
    for (const RosterView::Chip& chip : view_.chips(repo_, repo_.userId())) {
        auto* b = new QToolButton(filterRow_);
        b->setText(chip.label + QStringLiteral("  ✕"));
        b->setIcon(materialIcon(chip.icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setToolTip(QStringLiteral("Show all again"));
        // The view as it would be without this one filter, copied so that the handler can still
        // use it after the list of chips is gone.
        const RosterView reduced = chip.reduced;
        connect(b, &QToolButton::clicked, this, [this, reduced] { setView(reduced); });
        filterLayout_->addWidget(b);
    }
    filterLayout_->addStretch();
}

// The banner of an auto roster that waits for review.
void RosterOverview::refreshDraftBanner(const BoardInputs& in)
{
    const auto& draft = model_->draft();
    banner_->setVisible(draft && !in.reviewing);
    // Nothing below may run without a draft, as the texts read its dates and entries.
    if (!draft || in.reviewing) return;
    bannerTitle_->setText(QStringLiteral("Auto roster ") + formDate(draft->from()) + QStringLiteral(" to ") + formDate(draft->to()) +
                          QStringLiteral(" waits for review"));
    QString text = QString::number(draft->entries().size()) + QStringLiteral(" shifts proposed");
    // The second part appears only when there are gaps: 12 entries and 3 gaps read "12 shifts
    // proposed · 3 positions not filled".
    if (!draft->gaps().isEmpty()) text += QStringLiteral(" · ") + QString::number(draft->gaps().size()) + QStringLiteral(" positions not filled");
    bannerText_->setText(text);
}

// A review page without anything to review: the title and the hint only.
void RosterOverview::refreshNothingToReview(const BoardInputs& in)
{
    // The page was opened for a review but the model is not reviewing, as after the last proposal
    // has been decided.
    const bool nothing = options_.review && !in.reviewing;
    if (nothing) {
        title_->setText(QStringLiteral("Auto roster"));
        // The month row has no field of its own and is reached as the parent of the month label;
        // hiding it also hides the buttons inside it.
        for (QWidget* w : {static_cast<QWidget*>(filterRow_), static_cast<QWidget*>(banner_), month_->parentWidget(), tabs_, brushSlot_, brushBar_, static_cast<QWidget*>(grid_), empty_,
                           static_cast<QWidget*>(hint_), reviewBar_})
            w->setVisible(false);
        filter_->setVisible(false);
        warnings_->setVisible(false);
        wholeMonth_->setVisible(false);
        byPerson_->setVisible(false);
    } else {
        // The month row and the hint are not set by another refresh step, so they must be shown
        // again here. The other parts get their visibility back from their own steps.
        month_->parentWidget()->setVisible(true);
        hint_->setVisible(true);
    }
    nothingLeft_->setVisible(nothing);
}

void RosterOverview::refreshReviewBar()
{
    while (QLayoutItem* item = reviewLayout_->takeAt(0)) {
        // As with the filter chips, the old widgets go later, since a click in this bar may be
        // what led here.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Both are needed: the code below reads the draft without a further test.
    const bool reviewing = model_->inputs().reviewing && model_->draft();
    reviewBar_->setVisible(reviewing);
    if (!reviewing) return;
    const RosterDraft& draft = *model_->draft();
    const QList<DraftEntry> entries = draft.entries();
    auto* text = new QLabel(QString::number(entries.size()) + QStringLiteral(" shifts proposed · tap a shift, a line or a day to accept or discard it"),
                            reviewBar_);
    text->setObjectName(QStringLiteral("roster-review-text"));
    text->setProperty("muted", true);
    reviewLayout_->addWidget(text);
    const qsizetype gaps = draft.gaps().size();
    // The button for unfilled positions is left out when there are none.
    if (gaps > 0) {
        auto* b = new QToolButton(reviewBar_);
        b->setObjectName(QStringLiteral("roster-review-gaps"));
        b->setIcon(materialIcon(QStringLiteral("warning"), displayThemeOf(this).scheme.error));
        b->setText(QString::number(gaps) + QStringLiteral(" not filled"));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, &RosterOverview::showGapsDialog);
        reviewLayout_->addWidget(b);
    }
    reviewLayout_->addStretch();
    auto* all = new QPushButton(QStringLiteral("Accept or discard all"), reviewBar_);
    all->setObjectName(QStringLiteral("roster-review-all"));
    all->setProperty("outlined", true);
    connect(all, &QPushButton::clicked, this, [this] {
        // Takes the draft as it is at the click, not the one this bar was built from, so entries
        // decided in the meantime are not offered again.
        if (model_->draft()) decide(QStringLiteral("The whole auto roster"), model_->draft()->entries());
    });
    reviewLayout_->addWidget(all);
}
