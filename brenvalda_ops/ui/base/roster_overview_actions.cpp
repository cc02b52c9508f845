/*
 * Turns taps, tab clicks and scrolling into changes of the model's day window or of the draft,
 * then has the board redrawn. Navigation first changes the model or the board's own state and then
 * calls rebuild(), with the grid's scroll position corrected whenever days are added on the left.
 * The growing_ flag is shared by unlock() and scrolled(), so that scroll changes they cause
 * themselves do not start another round of growth. The coroutines hold a QPointer to the board
 * across a wait where they use it afterwards, because the page can be destroyed while a picker or
 * the planner is open.
 */
#include "ui/base/roster_overview.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/base/roster_day_card.h"
#include "ui/base/roster_event_editor.h"
#include "ui/base/roster_rules_screen.h"
#include "ui/base/roster_view_picker.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/roster_back_lock.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// Moving through the board and the dialogs it opens: tabs, views, sections, days, cells,
// events, rule warnings, helicopter moves and the auto roster.

void RosterOverview::setTab(RosterPart part)
{
    tab_ = part;
    // The brush has to suit the tab. The helicopter tab forces the helicopter brush, and the other
    // tabs except the overview turn a helicopter or flight plan brush back into people. The
    // overview tab leaves the brush as it was, so going from helicopter to overview keeps the
    // helicopter brush.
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
    // The closed sections are stored as one string with a line break between keys, so a section
    // key must not contain a line break itself.
    repo_.setMeta(QStringLiteral("ui.rosterClosed"), closed_.join(u'\n'));
    rebuild();
}

void RosterOverview::goToday() { goTo(toLocal(now()).date()); }

void RosterOverview::goTo(QDate day)
{
    const QDate today = toLocal(now()).date();
    // Today and the back limit are worked out again on each jump, so a board left open past
    // midnight does not steer by yesterday's dates.
    model_->setToday(today, toLocal(rosterBackLimit(now())).date());
    // The window is noted before the model's goTo(), which may change its start or length. Only
    // such a change needs a rebuild, and that has to come before jumpToDay(), because the index
    // returned counts in the new window.
    const int span = model_->span();
    const QDate from = model_->from();
    const int i = model_->goTo(day);
    if (span != model_->span() || from != model_->from()) rebuild();
    grid_->jumpToDay(i);
}

void RosterOverview::unlock()
{
    // Without this return a second call would shift the scroll position by another kGrowBy days.
    if (model_->unlocked()) return;
    model_->unlock();
    atBackLimit_ = false;
    // Shifting and rebuilding can move the scroll bar and so call scrolled(), which returns at
    // once while this is set. It must be cleared again at the end, or the board would stop growing
    // and refreshing on scroll.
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
        // At the limit means that less than one day width is scrolled off and the window starts on
        // or before the back limit. With both on 1 March daysTo() gives 0, which counts; with a
        // start on 5 March it gives -4, which does not.
        const bool atLimit = offset < dw && model_->from().daysTo(back) >= 0;
        if (atLimit != atBackLimit_) atBackLimit_ = atLimit;
    }
    int room = RosterBoardModel::kGrowBy;
    // While locked, the window may grow left only as far as the back limit: if it starts 10 days
    // after the limit, room is at most 10. At or before the limit room is zero or negative, and
    // the left branch below is skipped.
    if (!model_->unlocked()) room = std::min<int>(room, static_cast<int>(back.daysTo(model_->from())));
    growing_ = true;
    // Growth starts 20 day widths before the edge, so at 40 pixels a day it begins below an offset
    // of 800. The left edge is tested first; if both edges are near, only the left one grows in
    // this pass.
    if (offset < 20 * dw && room > 0) {
        model_->growLeft(room);
        atBackLimit_ = false;
        // The new days push the existing ones to the right by room columns, so the scroll position
        // moves the same distance and the same days stay in view. Growing on the right needs no
        // such shift.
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
    // The board may have been rebuilt with fewer lines since the tap, so the line is checked
    // before it is used as an index.
    if (line >= model_->lines().size()) co_return;
    // In review without the brush, a tap decides on the single draft entry of that cell and never
    // falls through to editing. Cells without an entry do nothing.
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
    // A copy, not a reference: the wait for the person picker below lets the board rebuild, which
    // can replace the model's lines before setTeam() reads this one.
    const BoardLine l = model_->lines()[line];
    const QString date = model_->dayIso(day);
    QPointer<RosterOverview> self(this);
    if (l.kind == BoardLine::Kind::event) {
        co_await editEvent(l.eventKind, date);
    } else if (l.kind == BoardLine::Kind::shift && l.activity) {
        // Lines for extra duties always open the day shift, whatever shift the line carries.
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
    // A dismissed picker gives no value, and the present view stays.
    if (!self || !picked) co_return;
    setView(*picked);
}

void RosterOverview::showBreaksDialog()
{
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-breaks-dialog"));
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed. Its
    // list is a copy of the warnings at this moment and does not follow later changes.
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
        // With the board as context object the connection ends if the board is destroyed first,
        // since the dialog belongs to the window and can outlive it. The dialog closes before the
        // rules page is pushed from the board.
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
    // A missing record and an empty name both show as "?", so a move whose target base is not
    // found reads like "ABC: North -> ?".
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
        // A list item does not take its height from the widget set on it, so the row's size hint
        // has to be passed on by hand.
        item->setSizeHint(row->sizeHint());
        list->setItemWidget(item, row);
    }
    connect(list, &QListWidget::itemClicked, this, [this, dialog](QListWidgetItem* item) {
        // The day is read before the dialog that owns the item is closed. If the stored date
        // cannot be parsed, the click only closes the dialog.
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
    // The plan is not handed back by planRoster(), which only reports success, so the draft is
    // read from the repo. If there is none by now, no review opens.
    const std::optional<RosterDraft> draft = RosterDraft::current(repo_);
    if (!draft) co_return;
    // The review is a second board on top of this one, starting at the draft's first day. It gets
    // the same clock and plan services, so both boards agree on today.
    pushPage(this, new RosterOverview(repo_, Options{.start = draft->from(), .review = true, .now = options_.now, .planServices = options_.planServices}));
}
