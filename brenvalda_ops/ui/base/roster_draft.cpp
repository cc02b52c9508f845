/*
 * Leads the user from a choice of days to a roster planned by the server. planRoster() runs the
 * steps in order: pickRange() for the days, a dialog for the bases, the request behind a progress
 * window, a sync of the store and a message with the counts. The dialogs open without blocking and
 * are awaited, so the widget that started it all can vanish in between; it is held in a QPointer
 * and tested after the waits. Choices leave the dialogs in shared pointers, because the dialogs
 * delete themselves on closing.
 */
#include "ui/base/roster_draft.h"

#include "model/json_members.h"
#include "model/lookups.h"
#include "roster/roster_planner.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialog_closed.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

// Without app services around the widget the result stays empty, and planRoster() then returns
// false before it opens anything.
RosterPlanServices RosterPlanServices::of(const QWidget* widget)
{
    RosterPlanServices s;
    AppServices* app = AppScope::of(widget);
    if (!app) return s;
    s.repo = &app->repo();
    s.client = app->session().client();
    SyncService* sync = &app->sync();
    // Wrapped in a coroutine so that planRoster() can await it without knowing the service. It
    // holds a plain pointer, so the service must outlive the function.
    s.syncNow = [sync]() -> QCoro::Task<> { co_await sync->syncNow(); };
    return s;
}

namespace {

// Counts arrive as doubles. The cast drops a fraction and avoids the exponent form that
// QString::number gives large doubles: 1234567 would read "1.23457e+06".
QString rosterDraftCount(double n) { return QString::number(static_cast<qint64>(n)); }

// The wait for the planner: neither a tap outside nor Escape closes it.
class RosterPlanProgress : public QDialog {
public:
    using QDialog::QDialog;
    // QDialog calls reject() for Escape and for a request to close, so an empty body keeps the
    // window up. planRoster() ends it with done(), which does not pass through here.
    void reject() override {}
};

// The icon and title, the period and what planning does.
void addRosterPlanHead(QDialog* dialog, QVBoxLayout* layout, const std::pair<QDate, QDate>& range)
{
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(dialog);
    icon->setPixmap(materialIcon(QStringLiteral("auto_awesome")).pixmap(24, 24));
    head->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Auto roster"), dialog);
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    head->addWidget(title, 1);
    layout->addLayout(head);
    auto* period = new QLabel(formDate(isoDate(range.first)) + QStringLiteral(" to ") + formDate(isoDate(range.second)), dialog);
    period->setObjectName(QStringLiteral("plan-range"));
    layout->addWidget(period);
    auto* text = new QLabel(QStringLiteral("The roster is planned for every shift of these bases: the positions each activity must cover, the days people must be off, their preferences and a fair share for everybody. What is already in the roster stays. You review the result before anything changes."),
                            dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
}

// A chip for each base, all chosen at first; "Plan" (returned) needs one at least.
QPushButton* addRosterPlanBases(QDialog* dialog, QVBoxLayout* layout, const QList<Base>& bases, const std::shared_ptr<QSet<QString>>& chosen)
{
    auto* chips = new QWidget(dialog);
    auto* flow = new FlowLayout(chips, 8, 6);
    auto* plan = new QPushButton(materialIcon(QStringLiteral("auto_awesome")), QStringLiteral("Plan"), dialog);
    plan->setObjectName(QStringLiteral("plan-go"));
    plan->setProperty("filled", true);
    for (const Base& b : bases) {
        auto* chip = new QPushButton(b.name(), chips);
        chip->setObjectName(QStringLiteral("plan-base-") + b.id());
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        chip->setChecked(true);
        const QString id = b.id();
        // Connected after setChecked(true), so the first state does not reach chosen: the caller
        // must have put every base in it beforehand. After that each click keeps the set and the
        // button in step, and taking out the last base switches "Plan" off.
        QObject::connect(chip, &QPushButton::toggled, dialog, [chosen, id, plan](bool on) {
            if (on) chosen->insert(id);
            else chosen->remove(id);
            plan->setEnabled(!chosen->isEmpty());
        });
        flow->addWidget(chip);
    }
    layout->addWidget(chips);
    return plan;
}

// The dialog that asks for which bases to plan; it accepts with "Plan".
QDialog* rosterPlanDialog(QWidget* window, const std::pair<QDate, QDate>& range, const QList<Base>& bases,
                          const std::shared_ptr<QSet<QString>>& chosen, const std::optional<RosterDraft>& waiting)
{
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("roster-plan-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Auto roster"));
    dialog->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(dialog);
    addRosterPlanHead(dialog, layout, range);
    QPushButton* plan = addRosterPlanBases(dialog, layout, bases, chosen);
    if (waiting) {
        auto* warn = new QLabel(QStringLiteral("This replaces the draft that is waiting for review (") + formDate(waiting->from()) +
                                    QStringLiteral(" to ") + formDate(waiting->to()) + QStringLiteral(")."),
                                dialog);
        warn->setObjectName(QStringLiteral("plan-waiting"));
        warn->setWordWrap(true);
        warn->setProperty("colorRole", QStringLiteral("error"));
        warn->setStyleSheet(QStringLiteral("color: %1;").arg(displayThemeOf(warn).scheme.error.name()));
        layout->addWidget(warn);
    }
    // Needed for the case of no bases at all, where no chip exists that could switch the button
    // off.
    plan->setEnabled(!chosen->isEmpty());
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("plan-cancel"));
    row->addWidget(cancel);
    row->addWidget(plan);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(plan, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

// Not dismissable: one plan at a time.
QPointer<QDialog> openRosterPlanProgress(QWidget* window)
{
    // The window deletes itself on closing and also goes with its parent, so it is handed out as a
    // QPointer that turns null by itself.
    QPointer<QDialog> progress = new RosterPlanProgress(window);
    progress->setObjectName(QStringLiteral("roster-plan-progress"));
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowFlag(Qt::WindowCloseButtonHint, false);
    progress->setModal(true);
    auto* l = new QHBoxLayout(progress);
    auto* bar = new QProgressBar(progress);
    // An equal minimum and maximum of 0 makes Qt show a busy bar, as there is no progress to
    // measure.
    bar->setRange(0, 0);
    bar->setFixedWidth(48);
    l->addWidget(bar);
    l->addWidget(new QLabel(QStringLiteral("Planning the roster..."), progress));
    progress->open();
    return progress;
}

} // namespace

namespace RosterDraftUi {

// The parameters are taken by value because the coroutine outlives the call that starts it, and
// the shared pointer keeps the client alive until the answer is in.
QCoro::Task<JsonObject> requestPlan(std::shared_ptr<ApiClient> client, QString from, QString to,
                                    std::optional<QStringList> baseIds)
{
    JsonObject body;
    body["from"] = toJson(from);
    body["to"] = toJson(to);
    // No list leaves the field out of the request, which is what planRoster() does when every base
    // is chosen. An empty list would be sent as an empty array.
    if (baseIds) {
        JsonArray ids;
        for (const QString& id : *baseIds) ids.push_back(toJson(id));
        body["baseIds"] = std::move(ids);
    }
    RequestOptions options;
    options.waitMillis = planWaitMillis;
    co_return co_await client->postJson(QStringLiteral("/api/roster/plan"), std::move(body), options);
}

// Proposes the whole month after today's. Any day in December gives 1 January as the start; one
// month on is 1 February, and a day less is 31 January. Starting from the first of the month keeps
// addMonths() from shortening a date, and the last step fits months of any length.
std::pair<QDate, QDate> initialRange(QDate today)
{
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(1);
    return {first, first.addMonths(1).addDays(-1)};
}

// A count missing from the reply is taken as 0, and gaps are mentioned just when there are some.
// With entries 12 and gaps 3 the text is "12 shifts planned, 3 positions could not be filled".
QString plannedText(const JsonObject& reply)
{
    QString text = rosterDraftCount(JsonMembers::real(reply, "entries").value_or(0)) + QStringLiteral(" shifts planned");
    const double gaps = JsonMembers::real(reply, "gaps").value_or(0);
    if (gaps > 0) text += QStringLiteral(", ") + rosterDraftCount(gaps) + QStringLiteral(" positions could not be filled");
    return text;
}

// Asks for a first and a last day between the given limits, and gives nothing when the dialog is
// cancelled or closed. A null context is allowed and makes a window without a parent.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> pickRange(QWidget* context, QString help, QString confirm,
                                                              QDate first, QDate last, QDate from, QDate to)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("roster-range-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(help);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(help, dialog);
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    layout->addWidget(heading);
    auto* shown = new QLabel(dialog);
    shown->setObjectName(QStringLiteral("range-text"));
    layout->addWidget(shown);
    auto* calendars = new QHBoxLayout;
    QCalendarWidget* ends[2];
    for (int i = 0; i < 2; ++i) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(i == 0 ? QStringLiteral("From") : QStringLiteral("To"), dialog));
        ends[i] = new QCalendarWidget(dialog);
        ends[i]->setObjectName(i == 0 ? QStringLiteral("range-from") : QStringLiteral("range-to"));
        ends[i]->setFirstDayOfWeek(Qt::Monday);
        ends[i]->setDateRange(first, last);
        ends[i]->setSelectedDate(i == 0 ? from : to);
        column->addWidget(ends[i]);
        calendars->addLayout(column);
    }
    layout->addLayout(calendars);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("range-cancel"));
    auto* ok = new QPushButton(confirm, dialog);
    ok->setObjectName(QStringLiteral("range-confirm"));
    ok->setProperty("filled", true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    const auto refresh = [shown, ok, ends] {
        const QDate a = ends[0]->selectedDate(), b = ends[1]->selectedDate();
        shown->setText(formDate(isoDate(a)) + QStringLiteral(" to ") + formDate(isoDate(b)));
        // Equal dates are allowed, for a range of one day. An end moved before the start is not
        // corrected, it just switches the button off.
        ok->setEnabled(a <= b);
    };
    // The end follows a start moved past it.
    QObject::connect(ends[0], &QCalendarWidget::selectionChanged, dialog, [ends, refresh] {
        // With 5 to 10 selected, a start moved to 12 gives 12 to 12. Setting the end fires its own
        // signal and so refreshes once more, which changes nothing.
        if (ends[1]->selectedDate() < ends[0]->selectedDate()) ends[1]->setSelectedDate(ends[0]->selectedDate());
        refresh();
    });
    QObject::connect(ends[1], &QCalendarWidget::selectionChanged, dialog, refresh);
    refresh();
    auto picked = std::make_shared<std::pair<QDate, QDate>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The dates are copied before accept(), since the calendars go away with the dialog and the
    // coroutine resumes after that.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, ends, picked] {
        *picked = {ends[0]->selectedDate(), ends[1]->selectedDate()};
        dialog->accept();
    });
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    const std::optional<int> code = co_await closed;
    if (code.value_or(0) != QDialog::Accepted) co_return std::nullopt;
    co_return *picked;
}

// Returns true once the server has answered with a plan, even if the starting widget is gone by
// then, and false when the user backs out, services are missing or the call fails.
QCoro::Task<bool> planRoster(QWidget* contextWidget, RosterPlanServices services, QDate today)
{
    QPointer<QWidget> context(contextWidget);
    if (!services.client || !services.repo) co_return false;
    Repo& repo = *services.repo;
    const std::pair<QDate, QDate> initial = initialRange(today);
    // The calendars reach from 1 January of last year to 1 January two years ahead, well around
    // the proposed month.
    const QDate selectableFrom(today.year() - 1, 1, 1);
    const QDate selectableTo(today.year() + 2, 1, 1);
    const QString help = QStringLiteral("Auto roster: which days?");
    const QString confirmText = QStringLiteral("Next");
    const auto range = co_await pickRange(context, help, confirmText, selectableFrom, selectableTo, initial.first, initial.second);
    if (!range || !context) co_return false;

    const QList<Base> bases = Lookups::bases(repo);
    auto chosen = std::make_shared<QSet<QString>>();
    for (const Base& b : bases) chosen->insert(b.id());
    // A draft still waiting is looked up before the dialog is built, so that the dialog can warn
    // that planning replaces it.
    const std::optional<RosterDraft> waiting = RosterDraft::current(repo);
    QDialog* dialog = rosterPlanDialog(context->window(), *range, bases, chosen, waiting);
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    const std::optional<int> answer = co_await closed;
    if (answer.value_or(0) != QDialog::Accepted || !context) co_return false;

    std::optional<QStringList> baseIds;
    // All bases chosen means no list in the request. For some of them the ids are gathered by
    // walking bases, because a QSet has no fixed order.
    if (chosen->size() != bases.size()) {
        baseIds.emplace();
        for (const Base& b : bases)
            if (chosen->contains(b.id())) baseIds->append(b.id());
    }

    QPointer<QDialog> progress = openRosterPlanProgress(context->window());
    // Used on both the failing and the successful path, as nothing else closes the progress
    // window. The pointer is null if the window went away with its parent during the wait.
    const auto closeProgress = [progress] {
        if (progress) progress->done(QDialog::Accepted);
    };

    const CallResult<JsonObject> reply = co_await tryCall(requestPlan(services.client, isoDate(range->first), isoDate(range->second), baseIds));
    if (!reply) {
        closeProgress();
        // No server to ask (status 0) is no answer of the planner.
        if (context) showMessage(context, reply.refusalOr(QStringLiteral("Planning needs a connection to the server")), {.error = true});
        co_return false;
    }
    // The progress window stays up during the sync, so the message with the counts appears after
    // the store has been brought up to date. syncNow may be unset, and calling an empty
    // std::function would throw.
    if (services.syncNow) co_await services.syncNow();
    closeProgress();
    if (context) showMessage(context, plannedText(*reply));
    co_return true;
}

} // namespace RosterDraftUi
