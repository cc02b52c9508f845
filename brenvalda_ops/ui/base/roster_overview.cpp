#include "ui/base/roster_overview.h"

#include "ui/base/heli_tag_paint.h"
#include "ui/widgets/dialog_closed.h"

#include "model/base.h"
#include "model/ids.h"
#include "model/hangar.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/day_status.h"
#include "roster/draft_decision.h"
#include "roster/roster_events.h"
#include "roster/roster_planner.h"
#include "skills/skills.h"
#include "ui/base/roster_draft.h"
#include "ui/base/roster_rules_screen.h"
#include "ui/base/roster_screen.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/base/roster_edit.h"
#include "roster/presentation_team.h"
#include "ui/base/brush_bar.h"
#include "ui/base/roster_day_card.h"
#include "ui/base/unassigned_filter.h"
#include "ui/base/unassigned_filter_button.h"
#include "ui/base/roster_event_editor.h"
#include "ui/base/roster_view_picker.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/stay/stay_picker.h"
#include "ui/line/trips.h"
#include "ui/widgets/page_back_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/roster_back_lock.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace roster_overview {
namespace {

// Cancel, Discard and Accept at the foot of a review dialog (objects named prefix + answer);
// the one pressed is written to result and closes the dialog.
void addReviewDecisionButtons(QDialog* dialog, QVBoxLayout* layout, const QString& prefix, QString& result)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QStringList answers{QStringLiteral("cancel"), QStringLiteral("discard"), QStringLiteral("accept")};
    const QStringList answerTexts{QStringLiteral("Cancel"), QStringLiteral("Discard"), QStringLiteral("Accept")};
    for (qsizetype i = 0; i < answers.size(); ++i) {
        auto* b = new QPushButton(answerTexts[i], dialog);
        b->setObjectName(prefix + answers[i]);
        if (i == 2) b->setProperty("filled", true);
        const QString value = answers[i];
        QObject::connect(b, &QPushButton::clicked, dialog, [&result, value, dialog] {
            result = value;
            dialog->accept();
        });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
}

} // namespace
} // namespace roster_overview

namespace rov = roster_overview;

// =============================================================================================
// Board page
// =============================================================================================

RosterOverview::RosterOverview(Repo& repo, QWidget* parent) : RosterOverview(repo, Options{}, parent) {}

RosterOverview::RosterOverview(Repo& repo, Options options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options))
{
    setObjectName(QStringLiteral("roster-overview"));
    const QDateTime current = now();
    const QDate today = toLocal(current).date();
    const QDate limit = toLocal(rosterBackLimit(current)).date();
    QDate anchor = today;
    if (options_.start)
        if (const auto d = tryParseIsoDay(*options_.start)) anchor = *d;
    model_ = std::make_unique<RosterBoardModel>(repo_, anchor, today, limit);
    editor_ = std::make_unique<RosterBoardEditor>(*model_);
    editor_->setMessenger([this](const QString& text) { showMessage(this, text); });
    editor_->setClock([this] { return toLocal(now()); });

    if (const auto closed = repo_.metaText(QStringLiteral("ui.rosterClosed")); closed && !closed->isEmpty())
        closed_ = closed->split(u'\n', Qt::SkipEmptyParts);
    if (const auto saved = repo_.metaText(QStringLiteral("ui.rosterTab")))
        if (const auto part = tryParseRosterPart(*saved)) tab_ = *part;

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

    connect(&repo_, &Repo::changed, this, [this] {
        unbuilt_.merge(repo_.changes());
        scheduleRebuild();
    });
    connect(&UnassignedFilter::of(repo_), &UnassignedFilter::changed, this, &RosterOverview::scheduleRebuild);
    onLookChange(this, [this] { scheduleRebuild(); });
    model_->size(1000);
    rebuild();
    grid_->jumpToDay(model_->goTo(model_->anchor()));
}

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
            if (!model_->draft()) return;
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
        tabButtons_.append(b);
    }
    tabLayout->addStretch();
    layout->addWidget(tabs_);
}

void RosterOverview::buildBrushBar(QVBoxLayout* layout)
{
    brushSlot_ = new QWidget(this);
    brushSlot_->setObjectName(QStringLiteral("roster-brush-slot"));
    brushSlot_->setFixedHeight(0);
    brushSlot_->installEventFilter(this);
    layout->addWidget(brushSlot_);
    brushBar_ = new QWidget(this);
    brushBar_->setObjectName(QStringLiteral("roster-brush-bar"));
    brushBar_->setAutoFillBackground(true);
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
    layout->addWidget(empty_, 1);
    connect(grid_, &RosterGrid::chipRested, this, &RosterOverview::openTip);
    connect(grid_, &RosterGrid::chipLeft, this, &RosterOverview::closeTip);
    connect(grid_, &RosterGrid::extraMenuAsked, this, &RosterOverview::removeMenu);
    connect(grid_, &RosterGrid::stayAsked, this, [this](const QString& personId, int day) {
        if (day >= 0 && day < model_->span()) pickStay(this, repo_, {model_->dayIso(day)}, {personId});
    });
    connect(grid_, &RosterGrid::headerTapped, this, [this](int d) {
        if (!model_->inputs().reviewing || !model_->draft()) return;
        const QString date = model_->dayIso(d);
        QList<DraftEntry> entries;
        for (const DraftEntry& e : model_->draft()->entries())
            if (e.date == date) entries.append(e);
        decide(formDate(date), entries);
    });
    connect(grid_, &RosterGrid::labelTapped, this, [this](int line) {
        const BoardLine& l = model_->lines()[line];
        if (model_->inputs().reviewing && l.isShift() && model_->draft()) {
            QList<DraftEntry> entries;
            for (const DraftEntry& e : model_->draft()->entries())
                if (e.activityId == l.activity->id() && e.shift == l.shift) entries.append(e);
            decide(l.activity->displayName() + QStringLiteral(" · ") + label(l.shift), entries);
            return;
        }
        if (l.isHeading()) toggleSection(l.sectionKey());
        else if (l.kind == BoardLine::Kind::avail) toggleSection(l.availKey());
    });
    connect(grid_, &RosterGrid::cellTapped, this, [this](int line, int day) { openCell(line, day); });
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
    nothingLeft_->hide();
}

RosterOverview::~RosterOverview() = default;

QDateTime RosterOverview::now() const { return options_.now ? options_.now() : QDateTime::currentDateTimeUtc(); }

BoardInputs RosterOverview::inputs() const
{
    BoardInputs in;
    const std::optional<Person> me = repo_.signedInPerson();
    const bool manages = BaseRules::canManage(me);
    in.tab = tab_;
    in.view = view_;
    in.closed = closed_;
    in.editing = manages && repo_.isStaging();
    in.planner = RosterDraftRules::canReview(me);
    in.reviewing = options_.review;
    in.seesBreaks = manages;
    if (editor_->kind == BrushKind::event) in.brushEvent = editor_->event;
    return in;
}

void RosterOverview::scheduleRebuild()
{
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        if (pending_ && (isVisible() || !shown_)) rebuild();
    }, Qt::QueuedConnection);
}

void RosterOverview::rebuild()
{
    pending_ = false;
    BoardInputs in = inputs();
    editor_->editable = in.editing && !in.reviewing;
    in.brushOn = editor_->brushOn();
    for (PeopleGroup g : UnassignedFilter::of(repo_).groups()) in.unassignedFilter.insert(g);
    const int before = model_->fullBuilds();
    model_->build(in, &unbuilt_);
    unbuilt_.clear();
    editor_->editable = model_->inputs().editing && !model_->inputs().reviewing;
    if (model_->breaksStale() && model_->inputs().seesBreaks) breakTimer_.start();
    grid_->modelChanged(model_->fullBuilds() != before);
    refreshFrame();
}

void RosterOverview::flushRuleWarnings()
{
    breakTimer_.stop();
    if (model_->recomputeBreaks()) grid_->flushRepaint();
    refreshFrame();
}

bool RosterOverview::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((watched == brushSlot_ && (type == QEvent::Move || type == QEvent::Resize)) ||
        (watched == brushBar_ && type == QEvent::LayoutRequest))
        placeBrushBar();
    return QWidget::eventFilter(watched, event);
}

void RosterOverview::placeBrushBar()
{
    if (!brushBar_->isVisibleTo(this)) return;
    const int width = brushSlot_->width();
    const int wanted = brushBar_->hasHeightForWidth() && width > 0 ? brushBar_->heightForWidth(width) : brushBar_->sizeHint().height();
    if (brushSlot_->height() == 0 && wanted > 0) brushSlot_->setFixedHeight(wanted);
    brushBar_->setGeometry(QRect(brushSlot_->pos(), QSize(width, std::max(wanted, brushSlot_->height()))));
    brushBar_->raise();
}

void RosterOverview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A narrow window shows the tabs as icons, each with its label as the hint.
    const bool wide = window()->width() >= 760;
    for (QToolButton* b : tabButtons_) b->setToolButtonStyle(wide ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    const double label = model_->labelWidth();
    model_->size(width());
    if (label != model_->labelWidth()) rebuild();
    else grid_->modelChanged(false);
    placeChangeView();
}

void RosterOverview::placeChangeView()
{
    if (!changeView_) return;
    // It floats over the grid's corner, never over the hint and review bar below the grid.
    const int bottom = grid_->mapTo(this, QPoint(0, grid_->height())).y();
    changeView_->move(width() - changeView_->width() - 16, bottom - changeView_->height() - 16);
}

void RosterOverview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shown_ = true;
    if (pending_) rebuild();
    if (!sync_)
        if (AppServices* services = AppScope::of(this)) {
            sync_ = &services->sync();
            connect(sync_, &SyncService::changed, this, &RosterOverview::refreshOfflineNote);
        }
    refreshOfflineNote();
}

void RosterOverview::refreshOfflineNote()
{
    const bool away = sync_ && (sync_->state() == SyncState::offline || sync_->state() == SyncState::error);
    if (away) {
        QString text = QStringLiteral("Offline - the roster saved on this device");
        if (sync_->lastSync()) text += QStringLiteral(", ") + sync_->lastUpdatedText();
        offlineText_->setText(text);
    }
    offlineNote_->setVisible(away);
}

void RosterOverview::refreshFrame()
{
    const BoardInputs& in = model_->inputs();
    refreshTitleTools(in);
    refreshFilterRow(in);
    const QDate m = shownMonth();
    month_->setText(monthName(m.month()) + u' ' + QString::number(m.year()));
    lock_->setVisible(atBackLimit_ && !model_->unlocked());
    refreshDraftBanner(in);
    tabs_->setVisible(!in.reviewing);
    for (int i = 0; i < tabButtons_.size(); ++i) tabButtons_[i]->setChecked(allRosterParts[i] == in.tab);
    brushSlot_->setVisible(editor_->editable);
    brushBar_->setVisible(editor_->editable);
    refreshBrushBar();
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
            dot.drawEllipse(QRectF(icon.width() / icon.devicePixelRatio() - 8, 0, 8, 8));
        }
        filter_->setIcon(QIcon(icon));
        filter_->setProperty("dot", !view_.isEmpty());
    }
    const int moves = static_cast<int>(model_->moves().size());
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
    if (!changeView_ && !in.reviewing) {
        changeView_ = new QPushButton(materialIcon(QStringLiteral("calendar_month")), QStringLiteral("Change view"), this);
        changeView_->setObjectName(QStringLiteral("roster-change-view"));
        changeView_->setProperty("fab", true);
        connect(changeView_, &QPushButton::clicked, this, [this] {
            const int first = std::clamp(static_cast<int>(std::floor(grid_->scrollX() / model_->dayWidth())), 0, model_->span() - 1);
            const QDate m = model_->dayAt(first);
            openRosterOfBase(this, repo_, isoDate(QDate(m.year(), m.month(), 1)), options_.now);
        });
    }
    if (changeView_) {
        changeView_->setVisible(in.editing && !in.reviewing && tab_ != RosterPart::helicopter && RosterParts::shifts(tab_));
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
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    filterRow_->setVisible(!view_.isEmpty() && !in.reviewing);
    if (view_.isEmpty()) return;
    filterLayout_->addWidget(new QLabel(QStringLiteral("Showing only"), filterRow_));
    for (const RosterView::Chip& chip : view_.chips(repo_, repo_.userId())) {
        auto* b = new QToolButton(filterRow_);
        b->setText(chip.label + QStringLiteral("  ✕"));
        b->setIcon(materialIcon(chip.icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setToolTip(QStringLiteral("Show all again"));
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
    if (!draft || in.reviewing) return;
    bannerTitle_->setText(QStringLiteral("Auto roster ") + formDate(draft->from()) + QStringLiteral(" to ") + formDate(draft->to()) +
                          QStringLiteral(" waits for review"));
    QString text = QString::number(draft->entries().size()) + QStringLiteral(" shifts proposed");
    if (!draft->gaps().isEmpty()) text += QStringLiteral(" · ") + QString::number(draft->gaps().size()) + QStringLiteral(" positions not filled");
    bannerText_->setText(text);
}

// A review page without anything to review: the title and the hint only.
void RosterOverview::refreshNothingToReview(const BoardInputs& in)
{
    const bool nothing = options_.review && !in.reviewing;
    if (nothing) {
        title_->setText(QStringLiteral("Auto roster"));
        for (QWidget* w : {static_cast<QWidget*>(filterRow_), static_cast<QWidget*>(banner_), month_->parentWidget(), tabs_, brushSlot_, brushBar_, static_cast<QWidget*>(grid_), empty_,
                           static_cast<QWidget*>(hint_), reviewBar_})
            w->setVisible(false);
        filter_->setVisible(false);
        warnings_->setVisible(false);
        wholeMonth_->setVisible(false);
        byPerson_->setVisible(false);
    } else {
        month_->parentWidget()->setVisible(true);
        hint_->setVisible(true);
    }
    nothingLeft_->setVisible(nothing);
}

void RosterOverview::refreshReviewBar()
{
    while (QLayoutItem* item = reviewLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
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
        if (model_->draft()) decide(QStringLiteral("The whole auto roster"), model_->draft()->entries());
    });
    reviewLayout_->addWidget(all);
}

QCoro::Task<> RosterOverview::reviewByPerson()
{
    if (!model_->draft()) co_return;
    QPointer<RosterOverview> self(this);
    const QList<DraftEntry> all = model_->draft()->entries();
    const auto person = co_await pickPerson(this, repo_, QStringLiteral("Whose proposed shifts?"), std::nullopt, true);
    if (!self || !person) co_return;
    const PersonProposals proposals = RosterDrafts::ofPerson(repo_, all, person->id());
    const QList<DraftEntry>& entries = proposals.entries;
    if (entries.isEmpty()) {
        showMessage(this, person->fullName() + QStringLiteral(" has no proposed shifts"));
        co_return;
    }
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-by-person-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(person->fullName());
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(person->fullName(), dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* text = new QLabel(proposals.text, dialog);
    text->setObjectName(QStringLiteral("by-person-text"));
    text->setWordWrap(true);
    layout->addWidget(text);
    QString result;
    rov::addReviewDecisionButtons(dialog, layout, QStringLiteral("by-person-"), result);
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    co_await closed;
    if (!self || result.isEmpty() || result == QLatin1String("cancel")) co_return;
    if (result == QLatin1String("discard")) {
        RosterDrafts::discardDraft(repo_, entries, person->id());
        co_return;
    }
    const int placed = RosterDrafts::acceptDraft(repo_, entries, person->id());
    showMessage(this, placed == entries.size() ? QStringLiteral("Accepted")
                                               : QStringLiteral("Accepted %1 of %2 (the others overlap with the roster)").arg(placed).arg(entries.size()));
}

void RosterOverview::showGapsDialog()
{
    if (!model_->draft()) return;
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-gaps-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Positions without anybody"));
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(QStringLiteral("Positions without anybody"), dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* list = new QListWidget(dialog);
    list->setMinimumWidth(420);
    list->addItems(model_->draft()->gaps());
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* clear = new QPushButton(QStringLiteral("Clear the list"), dialog);
    clear->setObjectName(QStringLiteral("roster-gaps-clear"));
    connect(clear, &QPushButton::clicked, dialog, [this, dialog] {
        repo_.patch(RosterDraft::recordType, RosterDraft::currentId, FieldChanges{{QStringLiteral("gaps"), Json(JsonArray{})}});
        dialog->accept();
    });
    buttons->addWidget(clear);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    dialog->open();
}

void RosterOverview::openTip(int line, int day, const QString& seatKey, QPoint global)
{
    closeTip();
    if (line >= model_->lines().size() || day >= model_->span()) return;
    const QString date = model_->dayIso(day);
    std::optional<CellChip> chip;
    for (const CellChip& c : model_->cachedCell(line, day).chips)
        if (c.seatKey == seatKey) chip = c;
    if (!chip) return;
    for (const Seat& seat : model_->seatsOn(line, date))
        if (seat.key() == seatKey) {
            tip_ = new PersonTipPopup(repo_, seat.person, chip->tipLines, this);
            tip_->setAccessibleName(chip->tip);
            tip_->showAt(global);
            return;
        }
}

void RosterOverview::removeMenu(int line, int day, QPoint global)
{
    if (!model_->inputs().editing || line >= model_->lines().size() || day >= model_->span()) return;
    const BoardLine& l = model_->lines()[line];
    if (l.kind != BoardLine::Kind::shift || !l.extra || !l.activity) return;
    const QList<Roster> extras = Lookups::extrasOn(repo_, model_->dayIso(day), l.activity->id());
    if (extras.isEmpty()) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("roster-extra-remove-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Roster& r : extras) {
        QAction* action = menu->addAction(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove ") + r.extraName());
        connect(action, &QAction::triggered, this, [this, id = r.id()] { removeExtra(id); });
    }
    menu->popup(global);
}

QCoro::Task<> RosterOverview::removeExtra(QString rosterId)
{
    QPointer<RosterOverview> self(this);
    const SyncRecord* rec = repo_.get(rosterId);
    if (!rec || rec->isDeleted() || !isVisible()) co_return;
    const bool sure = co_await confirm(this, QStringLiteral("Remove ") + Roster(*rec).extraName() + u'?',
                                       QStringLiteral("The extra duty and who was on it are removed."), QStringLiteral("Remove"));
    if (!self || !sure) co_return;
    repo_.remove(Roster::recordType, rosterId);
}

void RosterOverview::closeTip()
{
    if (tip_) tip_->close();
}

QCoro::Task<> RosterOverview::decide(QString title, QList<DraftEntry> entries)
{
    if (entries.isEmpty()) co_return;
    QPointer<RosterOverview> self(this);
    const DraftDecision covered = RosterDrafts::decision(repo_, entries, model_->breaks());

    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-decide-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* summary = new QLabel(covered.summary, dialog);
    summary->setObjectName(QStringLiteral("decide-summary"));
    layout->addWidget(summary);
    if (!covered.names.isEmpty()) {
        auto* who = new QLabel(covered.names, dialog);
        who->setObjectName(QStringLiteral("decide-names"));
        who->setWordWrap(true);
        who->setProperty("textStyle", QStringLiteral("bodySmall"));
        layout->addWidget(who);
    }
    if (!covered.breaks.isEmpty()) {
        const ColorScheme& s = displayThemeOf(this).scheme;
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(dialog);
        icon->setPixmap(materialIconPixmap(QStringLiteral("warning"), 18, s.error, devicePixelRatioF()));
        row->addWidget(icon);
        auto* count = new QLabel(covered.warnings, dialog);
        count->setObjectName(QStringLiteral("decide-warnings"));
        count->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(s.error.name()));
        row->addWidget(count);
        row->addStretch();
        layout->addLayout(row);
        auto* lines = new QLabel(covered.warningLines.join(u'\n'), dialog);
        lines->setObjectName(QStringLiteral("decide-warning-lines"));
        lines->setProperty("textStyle", QStringLiteral("bodySmall"));
        lines->setWordWrap(true);
        layout->addWidget(lines);
    }
    QString result;
    rov::addReviewDecisionButtons(dialog, layout, QStringLiteral("decide-"), result);
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    co_await closed;
    if (!self || result.isEmpty() || result == QLatin1String("cancel")) co_return;
    if (result == QLatin1String("discard")) {
        RosterDrafts::discardDraft(repo_, entries);
        co_return;
    }
    const int placed = RosterDrafts::acceptDraft(repo_, entries);
    if (placed < covered.asked)
        showMessage(this, QStringLiteral("Accepted %1 of %2 people (the others got another place meanwhile)").arg(placed).arg(covered.asked));
}

void RosterOverview::refreshBrushBar()
{
    if (!editor_->editable) return;
    if (!bar_) {
        BrushBarCallbacks cb = brushSelectionCallbacks();
        addBrushPaintCallbacks(cb);
        bar_ = new BrushBar(std::move(cb), brushBar_);
        brushLayout_->addWidget(bar_);
    }

    const RecordLookup& lookup = repo_;
    guestPeople_.clear();
    BrushBarValues v;
    v.kind = editor_->kind;
    v.mode = editor_->mode;
    v.teamPicking = editor_->picking;
    if (tab_ == RosterPart::helicopter) v.kinds = QSet<BrushKind>{BrushKind::helicopter, BrushKind::flightPlan};
    else if (tab_ != RosterPart::overview) v.kinds = QSet<BrushKind>{BrushKind::people, BrushKind::team, BrushKind::event};
    addBrushPeople(v);
    v.teamHelicopters = tab_ == RosterPart::overview;
    if (RosterParts::helicopters(tab_)) {
        for (const Helicopter& h : Lookups::helicopters(lookup))
            if (!h.registration().isEmpty()) v.helicopters.append(h);
        std::stable_sort(v.helicopters.begin(), v.helicopters.end(),
                         [](const Helicopter& a, const Helicopter& b) { return a.registration() < b.registration(); });
    }
    v.helicopterId = editor_->heli;
    addBrushEventKinds(v);
    v.eventKind = editor_->event;
    for (const SyncRecord* r : repo_.ofType(PresetRoute::recordType))
        if (!r->isDeleted()) v.presets.append(PresetRoute(*r));
    v.flightPlanId = editor_->route;
    v.stayPlaces = StayLookups::stayPlaces(lookup);
    bar_->setValues(std::move(v));
}

// What the bar's kind, mode, people, team places and presentation team change.
BrushBarCallbacks RosterOverview::brushSelectionCallbacks()
{
    BrushBarCallbacks cb;
    const auto changed = [this] { rebuild(); };
    cb.onKind = [this, changed](BrushKind k) {
        editor_->kind = k;
        changed();
    };
    cb.onMode = [this, changed](BrushMode m) {
        editor_->mode = m;
        changed();
    };
    cb.onAddPerson = [this] { addToBrush(); };
    cb.onRemovePerson = [this, changed](const QString& id) {
        editor_->people.removeAll(id);
        editor_->teamExtras.removeAll(id);
        changed();
    };
    cb.onPickSlot = [this](TeamSlot slot) { pickSlot(slot); };
    cb.onClearSlot = [this, changed](TeamSlot slot) {
        editor_->team.removeIf([slot](const TeamMember& m) { return m.slot == slot; });
        changed();
    };
    cb.onPresentationTeam = [this, changed] {
        const auto made = PresentationTeam::make(repo_, RosterParts::slots(tab_), repo_.signedInPerson());
        if (!made.refusal.isEmpty()) {
            showMessage(this, made.refusal);
            return;
        }
        editor_->team = made.team;
        if (editor_->mode == BrushMode::remove) editor_->mode = BrushMode::add;
        changed();
    };
    return cb;
}

// What the helicopter, event, flight plan, labels, stop, team picker and stay change; choosing
// something to paint turns the mode back to add.
void RosterOverview::addBrushPaintCallbacks(BrushBarCallbacks& cb)
{
    const auto changed = [this] { rebuild(); };
    const auto toAdd = [this] {
        if (editor_->mode != BrushMode::add) editor_->mode = BrushMode::add;
    };
    cb.onHelicopter = [this, changed, toAdd](const std::optional<QString>& id) {
        editor_->heli = id;
        if (id) toAdd();
        changed();
    };
    cb.onEventKind = [this, changed, toAdd](const std::optional<QString>& kind) {
        editor_->event = kind;
        if (kind) toAdd();
        changed();
    };
    cb.onFlightPlan = [this, changed, toAdd](const std::optional<QString>& id) {
        editor_->route = id;
        if (id) toAdd();
        changed();
    };
    cb.onAddLabel = [this] { editLabel(std::nullopt); };
    cb.onEditLabel = [this](const QString& id) { editLabel(id); };
    cb.onStop = [this, changed] {
        switch (editor_->kind) {
        case BrushKind::people: editor_->people.clear(); break;
        case BrushKind::team:
            editor_->team.clear();
            editor_->teamExtras.clear();
            break;
        case BrushKind::flightPlan:
            editor_->route.reset();
            editor_->heli.reset();
            break;
        case BrushKind::helicopter: editor_->heli.reset(); break;
        case BrushKind::event: editor_->event.reset(); break;
        }
        editor_->picking = false;
        editor_->mode = BrushMode::add;
        changed();
    };
    cb.onTeamPicker = [this, changed] {
        editor_->picking = !editor_->picking;
        changed();
    };
    cb.onStay = [this](const std::optional<QString>& placeId) { stayForBrush(this, repo_, editor_->active(), shownMonth(), placeId); };
}

// A person of the brush; a guest becomes a person kept in guestPeople_ while the bar shows it.
std::optional<Person> RosterOverview::brushPerson(const QString& id)
{
    if (RosterGuest::isGuestId(id)) {
        const auto g = editor_->guests.constFind(id.mid(6));
        if (g == editor_->guests.constEnd()) return std::nullopt;
        guestPeople_.push_back(std::make_unique<SyncRecord>(g->personRecord()));
        return Person(*guestPeople_.back());
    }
    const RecordLookup& lookup = repo_;
    return Lookups::person(lookup, id);
}

// The people brush, who paints, the team places with the team's colour, and the extras.
void RosterOverview::addBrushPeople(BrushBarValues& v)
{
    for (const QString& id : editor_->people)
        if (auto p = brushPerson(id)) v.people.append(*p);
    for (const QString& id : editor_->active())
        if (auto p = brushPerson(id)) v.active.append(*p);
    if (v.kind == BrushKind::team)
        for (const QString& id : editor_->teamExtras)
            if (auto p = brushPerson(id)) v.active.append(*p);
    v.slots = RosterParts::slots(tab_);
    QStringList teamIds;
    for (const TeamMember& m : editor_->team)
        if (auto p = brushPerson(m.personId)) {
            v.team.append({m.slot, *p});
            teamIds.append(m.personId);
        }
    const RecordLookup& lookup = repo_;
    if (!teamIds.isEmpty()) v.teamColour = Lookups::teamColorFor(lookup, Roster::paintedTeamOf(teamIds));
    for (const QString& id : editor_->teamExtras)
        if (auto p = brushPerson(id)) v.teamExtras.append(*p);
}

// Every kind that may be painted, also those the window holds no event of yet: the meeting,
// each course, each label in use and each aircraft of the hangar.
void RosterOverview::addBrushEventKinds(BrushBarValues& v) const
{
    const RecordLookup& lookup = repo_;
    QStringList kinds{QStringLiteral("meeting")};
    for (const SkillNode& course : SkillLookups::courseList(lookup).courses()) kinds.append(QStringLiteral("course:") + course.id);
    for (const RosterLabel& l : RosterEventLookups::rosterLabels(lookup))
        kinds.append(RosterEventKind::label(l.id().mid(RosterLabel::recordId(QString()).size())));
    for (const Aircraft& a : HangarLookups::aircraftList(lookup)) kinds.append(RosterEventKind::aircraft(a.id()));
    for (const QString& kind : kinds)
        v.eventKinds.append({RosterEventLookups::eventColor(lookup, kind), kind, RosterEventLookups::eventName(lookup, kind)});
}

QDate RosterOverview::shownMonth() const
{
    const int first = std::clamp(static_cast<int>(std::floor(grid_->scrollX() / model_->dayWidth())), 0, model_->span() - 1);
    return model_->dayAt(first);
}

QCoro::Task<> RosterOverview::pickSlot(TeamSlot slot)
{
    QPointer<RosterOverview> self(this);
    const QList<UserRole> roles = userRoles(slot);
    const std::optional<QList<UserRole>> onlyRoles = roles.isEmpty() ? std::nullopt : std::optional<QList<UserRole>>(roles);
    const auto choice = co_await pickRosterPerson(this, repo_, label(slot) + QStringLiteral(" of the team"), onlyRoles);
    if (!self || !choice || !choice->person) co_return;
    const QString id = choice->person->id();
    editor_->team.removeIf([&](const TeamMember& m) { return m.slot == slot || m.personId == id; });
    editor_->team.append({slot, id});
    if (editor_->mode == BrushMode::remove) editor_->mode = BrushMode::add;
    rebuild();
}

QCoro::Task<> RosterOverview::editLabel(std::optional<QString> labelId)
{
    QPointer<RosterOverview> self(this);
    const bool adding = !labelId;
    const auto saved = co_await RosterEventEditor::editRosterLabel(this, repo_, labelId);
    if (!self) co_return;
    if (adding && saved) {
        editor_->event = RosterEventKind::label(*saved);
        editor_->mode = BrushMode::add;
    }
    rebuild();
}

QCoro::Task<> RosterOverview::addToBrush()
{
    QPointer<RosterOverview> self(this);
    const auto choice = co_await pickRosterPerson(this, repo_, QStringLiteral("Add to the brush"));
    if (!self || !choice) co_return;
    QString id;
    if (choice->person) id = choice->person->id();
    else {
        const QString guestId = newId();
        editor_->guests.insert(guestId, RosterGuest{guestId, choice->name.value_or(QString()),
                                                    choice->weight ? std::optional<Number>(*choice->weight) : std::nullopt, choice->kind});
        id = QStringLiteral("guest:") + guestId;
    }
    if (!editor_->people.contains(id)) editor_->people.append(id);
    editor_->kind = BrushKind::people;
    if (editor_->mode == BrushMode::remove) editor_->mode = BrushMode::add;
    rebuild();
}

void RosterOverview::setTab(RosterPart part)
{
    tab_ = part;
    if (part == RosterPart::helicopter) editor_->kind = BrushKind::helicopter;
    else if (part != RosterPart::overview && (editor_->kind == BrushKind::helicopter || editor_->kind == BrushKind::flightPlan))
        editor_->kind = BrushKind::people;
    repo_.setMeta(QStringLiteral("ui.rosterTab"), key(part));
    model_->size(width());
    rebuild();
}

void RosterOverview::setView(const RosterView& view)
{
    view_ = view;
    rebuild();
}

void RosterOverview::toggleSection(const QString& sectionKey)
{
    QStringList next = closed_;
    if (next.contains(sectionKey)) next.removeAll(sectionKey);
    else next.append(sectionKey);
    closed_ = next;
    repo_.setMeta(QStringLiteral("ui.rosterClosed"), closed_.join(u'\n'));
    rebuild();
}

void RosterOverview::goToday() { goTo(toLocal(now()).date()); }

void RosterOverview::goTo(QDate day)
{
    const QDate today = toLocal(now()).date();
    model_->setToday(today, toLocal(rosterBackLimit(now())).date());
    const int span = model_->span();
    const QDate from = model_->from();
    const int i = model_->goTo(day);
    if (span != model_->span() || from != model_->from()) rebuild();
    grid_->jumpToDay(i);
}

void RosterOverview::unlock()
{
    if (model_->unlocked()) return;
    model_->unlock();
    atBackLimit_ = false;
    growing_ = true;
    grid_->shiftScroll(RosterBoardModel::kGrowBy * model_->dayWidth());
    rebuild();
    growing_ = false;
}

void RosterOverview::scrolled()
{
    if (growing_) return;
    const double offset = grid_->scrollX();
    const double dw = model_->dayWidth();
    const QDate back = model_->backLimit();
    if (!model_->unlocked()) {
        const bool atLimit = offset < dw && model_->from().daysTo(back) >= 0;
        if (atLimit != atBackLimit_) atBackLimit_ = atLimit;
    }
    int room = RosterBoardModel::kGrowBy;
    if (!model_->unlocked()) room = std::min<int>(room, static_cast<int>(back.daysTo(model_->from())));
    growing_ = true;
    if (offset < 20 * dw && room > 0) {
        model_->growLeft(room);
        atBackLimit_ = false;
        grid_->shiftScroll(room * dw);
        rebuild();
    } else if (offset > grid_->horizontalScrollBar()->maximum() - 20 * dw && grid_->horizontalScrollBar()->maximum() > 0) {
        model_->growRight(RosterBoardModel::kGrowBy);
        rebuild();
    } else {
        refreshFrame();
    }
    growing_ = false;
}

QCoro::Task<> RosterOverview::openCell(int line, int day)
{
    if (line >= model_->lines().size()) co_return;
    if (model_->inputs().reviewing && !editor_->brushOn()) {
        const BoardLine& l = model_->lines()[line];
        if (!l.isShift() || !model_->draft()) co_return;
        const QString date = model_->dayIso(day);
        const auto entry = model_->draft()->entry(l.activity->id(), date, l.shift);
        if (!entry) co_return;
        QList<DraftEntry> one;
        one.append(*entry);
        co_await decide(l.activity->displayName() + QStringLiteral(" · ") + label(l.shift) + QStringLiteral(" · ") + formDate(date), one);
        co_return;
    }
    if (!editor_->editable || editor_->brushOn()) co_return;
    const BoardLine l = model_->lines()[line];
    const QString date = model_->dayIso(day);
    QPointer<RosterOverview> self(this);
    if (l.kind == BoardLine::Kind::event) {
        co_await editEvent(l.eventKind, date);
    } else if (l.kind == BoardLine::Kind::shift && l.activity) {
        openRosterDay(this, repo_, l.activity->id(), date, l.extra ? Shift::day : l.shift);
    } else if (l.kind == BoardLine::Kind::team) {
        const auto person = co_await pickPerson(this, repo_, label(l.category) + QStringLiteral(", ") + l.text + QStringLiteral(", ") + formDate(date),
                                                std::nullopt, true);
        if (!self || !person) co_return;
        editor_->setTeam(l, date, person->id(), true);
    }
}

QCoro::Task<> RosterOverview::editEvent(QString kind, QString day)
{
    QPointer<RosterOverview> self(this);
    co_await RosterEventEditor::editEvent(this, repo_, kind, day);
    Q_UNUSED(self);
}

QCoro::Task<> RosterOverview::pickView()
{
    QPointer<RosterOverview> self(this);
    const auto picked = co_await pickRosterView(this, repo_, view_);
    if (!self || !picked) co_return;
    setView(*picked);
}

void RosterOverview::showBreaksDialog()
{
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-breaks-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Rule warnings"));
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(QStringLiteral("Rule warnings"), dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("roster-breaks-list"));
    list->setMinimumWidth(460);
    const QIcon warning = materialIcon(QStringLiteral("warning"), displayThemeOf(this).scheme.error);
    for (const RuleBreak& b : model_->breaks()) {
        const auto p = Lookups::person(repo_, b.personId);
        list->addItem(new QListWidgetItem(warning, (p ? p->fullName() : QString()) + QStringLiteral(" · ") + formDate(b.date) + u'\n' + b.text +
                                                       u'\n' + b.rule.description()));
    }
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (model_->inputs().planner) {
        auto* rules = new QPushButton(QStringLiteral("Rules"), dialog);
        rules->setObjectName(QStringLiteral("roster-breaks-rules"));
        connect(rules, &QPushButton::clicked, this, [this, dialog] {
            dialog->accept();
            pushPage(this, new RosterRulesScreen(repo_));
        });
        buttons->addWidget(rules);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    dialog->open();
}

void RosterOverview::showMovesDialog()
{
    const ScreenColours& c = ScreenColours::now();
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-moves-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Helicopter moves"));
    dialog->setStyleSheet(QStringLiteral("QDialog#roster-moves-dialog { background: %1; } QLabel#roster-moves-title { color: %2; }")
                              .arg(c.darkChip.name(), c.onFill.name()));
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(QStringLiteral("Helicopter moves"), dialog);
    heading->setObjectName(QStringLiteral("roster-moves-title"));
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("roster-moves-list"));
    list->setFixedWidth(360);
    list->setStyleSheet(QStringLiteral("QListWidget { background: %1; border: none; }").arg(c.darkChip.name()));
    const auto nameOr = [](const std::optional<QString>& name) { return name && !name->isEmpty() ? *name : QStringLiteral("?"); };
    const QIcon flight = materialIcon(QStringLiteral("flight"), c.orange);
    for (const HeliMove& m : model_->moves()) {
        const auto heli = Lookups::helicopter(repo_, m.heliId);
        const auto from = Lookups::base(repo_, m.fromBaseId);
        const auto to = Lookups::base(repo_, m.toBaseId);
        const QString title = nameOr(heli ? std::optional(heli->registration()) : std::nullopt) + QStringLiteral(": ") +
                              nameOr(from ? std::optional(from->name()) : std::nullopt) + QStringLiteral(" -> ") +
                              nameOr(to ? std::optional(to->name()) : std::nullopt);
        auto* row = new QWidget(list);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 4, 8, 4);
        auto* icon = new QLabel(row);
        icon->setPixmap(flight.pixmap(20, 20));
        rowLayout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* top = new QLabel(title, row);
        top->setObjectName(QStringLiteral("roster-move-title"));
        top->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(c.onFill.name()));
        auto* sub = new QLabel(formDate(m.date) + QStringLiteral(" · ") + label(m.shift), row);
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(c.quiet.name()));
        texts->addWidget(top);
        texts->addWidget(sub);
        rowLayout->addLayout(texts, 1);
        auto* item = new QListWidgetItem(list);
        item->setData(Qt::UserRole, m.date);
        item->setSizeHint(row->sizeHint());
        list->setItemWidget(item, row);
    }
    connect(list, &QListWidget::itemClicked, this, [this, dialog](QListWidgetItem* item) {
        const auto day = tryParseIsoDay(item->data(Qt::UserRole).toString());
        dialog->accept();
        if (day) goTo(*day);
    });
    layout->addWidget(list);
    auto* close = new QPushButton(QStringLiteral("Close"), dialog);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog->open();
}

QCoro::Task<> RosterOverview::autoRoster()
{
    QPointer<RosterOverview> self(this);
    RosterPlanServices services = RosterPlanServices::of(this);
    if (options_.planServices) services = options_.planServices();
    const QDate today = toLocal(now()).date();
    const bool planned = co_await RosterDraftUi::planRoster(this, std::move(services), today);
    if (!self || !planned) co_return;
    const std::optional<RosterDraft> draft = RosterDraft::current(repo_);
    if (!draft) co_return;
    pushPage(this, new RosterOverview(repo_, Options{.start = draft->from(), .review = true, .now = options_.now, .planServices = options_.planServices}));
}
