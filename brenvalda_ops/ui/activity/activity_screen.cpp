/*
 * Fetches the server's log of events page by page and shows it as tiles under day headers, with a
 * bar of filters above. The person, day and type controls copy filters_, change the copy and hand
 * it to setFilters, which rebuilds the bar and reloads; the search field writes filters_ itself
 * and reloads after a short delay. fetch turns the answer into events_, more_, total_ and error_,
 * and buildList reads these when the list is rebuilt. Nothing is requested before the first show
 * event, which starts the refresh timer and queues the first load.
 */
#include "ui/activity/activity_screen.h"
#include "ui/theme/display_theme.h"

#include "model/admin_rules.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/admin_api.h"
#include "services/app_services.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/round_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"
#include "util/dates.h"
#include "util/weekdays.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/standard_keys.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The same text names a type in the query's kind parameter, in an event's "kind" member and in the
// object name of its filter chip, so changing one changes what is asked for and what is
// recognised.
QString key(ActivityType type)
{
    switch (type) {
    case ActivityType::signIn: return QStringLiteral("sign-in");
    case ActivityType::signInFailed: return QStringLiteral("sign-in-failed");
    case ActivityType::signOut: return QStringLiteral("sign-out");
    case ActivityType::change: return QStringLiteral("change");
    case ActivityType::action: return QStringLiteral("action");
    case ActivityType::opened: return QStringLiteral("opened");
    }
    // Reached only by a value outside the enumeration. The switch has no default label, so a
    // compiler can warn when a new type lacks its case.
    return {};
}

QString label(ActivityType type)
{
    switch (type) {
    case ActivityType::signIn: return QStringLiteral("Sign-ins");
    case ActivityType::signInFailed: return QStringLiteral("Failed sign-ins");
    case ActivityType::signOut: return QStringLiteral("Sign-outs");
    case ActivityType::change: return QStringLiteral("Changes");
    case ActivityType::action: return QStringLiteral("Actions");
    case ActivityType::opened: return QStringLiteral("Opened");
    }
    return {};
}

QString activityIcon(ActivityType type)
{
    switch (type) {
    case ActivityType::signIn: return QStringLiteral("login");
    case ActivityType::signInFailed: return QStringLiteral("gpp_bad");
    case ActivityType::signOut: return QStringLiteral("logout");
    case ActivityType::change: return QStringLiteral("edit_note");
    case ActivityType::action: return QStringLiteral("bolt");
    case ActivityType::opened: return QStringLiteral("visibility");
    }
    return {};
}

QColor activityColour(ActivityType type)
{
    const ScreenColours& c = ScreenColours::now();
    switch (type) {
    case ActivityType::signIn: return c.green;
    case ActivityType::signInFailed: return c.red;
    case ActivityType::signOut: return c.activitySignOut;
    case ActivityType::change: return c.activityChange;
    case ActivityType::action: return c.orange;
    case ActivityType::opened: return c.activityOpened;
    }
    return c.activitySignOut;
}

// The inverse of key(), found by walking allActivityTypes: a type missing from that array would be
// shown as an action even if key() knew it.
ActivityType activityTypeOf(const QString& kind)
{
    for (ActivityType t : allActivityTypes)
        if (key(t) == kind) return t;
    return ActivityType::action;
}

// A filter that is not set adds no parameter at all, so empty filters without a cursor give just
// the limit.
ApiQuery activityQuery(const ActivityFilters& filters, std::optional<qint64> before)
{
    ApiQuery query;
    if (filters.userId) query.append({QStringLiteral("userId"), *filters.userId});
    // The keys are joined by commas in the order of selection: Changes and then Sign-ins gives
    // kind=change,sign-in. With no type selected the parameter is left out, which is how all types
    // are asked for.
    if (!filters.types.isEmpty()) {
        QStringList keys;
        for (ActivityType t : filters.types) keys << key(t);
        query.append({QStringLiteral("kind"), keys.join(u',')});
    }
    // Both ends are sent even when they are equal, so a single day has the same date in from and
    // to.
    if (filters.days) {
        query.append({QStringLiteral("from"), isoDate(filters.days->first)});
        query.append({QStringLiteral("to"), isoDate(filters.days->second)});
    }
    // Trimmed here and not in the filter, so the field keeps the blanks as typed while a search of
    // blanks alone sends no q.
    if (const QString q = filters.search.trimmed(); !q.isEmpty()) query.append({QStringLiteral("q"), q});
    if (before) query.append({QStringLiteral("before"), QString::number(*before)});
    query.append({QStringLiteral("limit"), QStringLiteral("200")});
    return query;
}

// Expects a time already converted to local, since its date is compared with today as it stands. A
// day after today gets the weekday form too.
QString activityDayHeader(const std::optional<QDateTime>& localTime, const QDate& today)
{
    if (!localTime) return QStringLiteral("Unknown day");
    const QDate day = localTime->date();
    if (day == today) return QStringLiteral("Today");
    // addDays crosses the ends of months and years, so on the first of a month the last day of the
    // month before is still "Yesterday".
    if (day == today.addDays(-1)) return QStringLiteral("Yesterday");
    return weekdayName(day.dayOfWeek()) + u' ' +
           QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

namespace {

// Gives nothing when "at" is empty or can't be read as a time; the event is still listed then,
// under "Unknown day" and with no time beside the name.
std::optional<QDateTime> activityLocalTime(const JsonObject& e)
{
    const QString text = JsonMembers::text(e, "at");
    if (text.isEmpty()) return std::nullopt;
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    // A text refused in the form with milliseconds gets a second try in the plain ISO form before
    // it counts as unreadable.
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) return std::nullopt;
    return toLocal(t);
}

QString activityDayLabel(const QDate& d) { return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year()); }

QLabel* activitySmall(const QString& text)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    QFont f = l->font();
    f = scaledFont(f, 0.9);
    l->setFont(f);
    return l;
}

// Who did it: the person's name, else the name the server kept, else the login they typed.
QString activityWho(const JsonObject& e, const RecordLookup& lookup)
{
    QString who;
    // An event without a user id, such as a sign-in under an unknown login, skips the lookup and
    // goes on to the names the event itself carries.
    const QString userId = JsonMembers::text(e, "userId");
    // The type is checked before the record is read as a Person, so an id that belongs to another
    // kind of record falls through to the next name.
    if (const SyncRecord* r = userId.isEmpty() ? nullptr : lookup.get(userId); r && r->type == Person::recordType)
        who = Person(*r).fullName();
    if (who.isEmpty()) who = JsonMembers::text(e, "userName");
    if (who.isEmpty()) {
        // The quotes set a typed login apart from a real name: the login pilot1 is shown as
        // "pilot1" in quotes. A login that is absent or not a string ends as Unknown.
        const Json* login = e.if_contains("username");
        who = login && login->is_string() ? u'"' + toQString(login->as_string()) + u'"' : QStringLiteral("Unknown");
    }
    return who;
}

// The hidden detail lines under the tile's column, and the button that shows them.
QToolButton* addActivityDetails(QVBoxLayout* column, const Json& details)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("activity-details"));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(12, 0, 0, 0);
    // as_array needs the value to be an array, which activityTile checks before calling. A string
    // is shown as it is; any other value is shown as its JSON text.
    for (const Json& d : details.as_array()) {
        auto* l = new QLabel(d.is_string() ? toQString(d.as_string()) : QString::fromUtf8(JsonText::serialize(d)));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        lines->addWidget(l);
    }
    // An explicit hide outlasts the showing of the parent, so the lines stay folded when the tile
    // appears.
    box->hide();
    column->addWidget(box);
    auto* open = new QToolButton;
    open->setObjectName(QStringLiteral("activity-expand"));
    open->setIcon(materialIcon(QStringLiteral("expand_more")));
    open->setAutoRaise(true);
    open->setToolTip(QStringLiteral("Show the details"));
    open->setAccessibleName(open->toolTip());
    // With box as the context object the connection ends when box is destroyed, so the lambda
    // can't run on a deleted widget.
    QObject::connect(open, &QToolButton::clicked, box, [box, open] {
        box->setVisible(!box->isVisible());
        // Read after the toggle, so the icon and the tooltip tell what the next click does: once
        // the lines are open they offer to hide them.
        open->setIcon(materialIcon(box->isVisible() ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
        open->setToolTip(box->isVisible() ? QStringLiteral("Hide the details") : QStringLiteral("Show the details"));
        open->setAccessibleName(open->toolTip());
    });
    return open;
}

// One event: the badge of its type, its headline, who and when, the device; its details open on a tap.
QWidget* activityTile(const JsonObject& e, const RecordLookup& lookup, int index)
{
    // An unknown kind gets the look of an action, so an event of a kind added on the server still
    // has a tile.
    const ActivityType type = activityTypeOf(JsonMembers::text(e, "kind"));
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("activity-event-%1").arg(index));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(4, 4, 4, 4);
    // The badge uses one colour twice: at 18% opacity for the disc and in full for the icon on it.
    QColor tint = activityColour(type);
    tint.setAlphaF(0.18);
    auto* badge = new RoundIcon(activityIcon(type), 32, 20, tint, activityColour(type));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    auto* title = new QLabel(JsonMembers::text(e, "text"));
    title->setObjectName(QStringLiteral("activity-title"));
    title->setWordWrap(true);
    QFont f = title->font();
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    column->addWidget(title);

    const QString who = activityWho(e, lookup);
    const std::optional<QDateTime> at = activityLocalTime(e);
    QString line = who;
    if (at) line += QStringLiteral("  ·  ") + at->toString(QStringLiteral("HH:mm:ss"));
    auto* whoLabel = new QLabel(line);
    whoLabel->setObjectName(QStringLiteral("activity-who"));
    column->addWidget(whoLabel);
    QStringList device;
    // The test for empty text comes first, so at() isn't reached for a member in which no text was
    // found. A value that isn't a string is left out.
    for (const char* k : {"device", "ip"})
        if (const QString t = JsonMembers::text(e, k); !t.isEmpty() && e.at(k).is_string()) device << t;
    if (!device.isEmpty()) column->addWidget(activitySmall(device.join(QStringLiteral("  ·  "))));
    // Only a JSON true counts; an absent member or the text "true" leaves the note out.
    if (const Json* r = e.if_contains("recovered"); r && r->is_bool() && r->as_bool()) {
        QLabel* rec = activitySmall(QStringLiteral("Recovered from data saved before the log started"));
        QFont it = rec->font();
        it.setItalic(true);
        rec->setFont(it);
        column->addWidget(rec);
    }
    const Json* details = e.if_contains("details");
    // Details that are absent, of another type or empty give no expand button, so a button always
    // has at least one line to show.
    if (details && details->is_array() && !details->as_array().empty()) {
        QToolButton* open = addActivityDetails(column, *details);
        // The column goes in before the button, which puts the button at the right edge, and its
        // stretch of 1 gives it the width that is left.
        row->addLayout(column, 1);
        row->addWidget(open, 0, Qt::AlignTop);
        return tile;
    }
    row->addLayout(column, 1);
    return tile;
}

// The range picker: two calendars from 1 January 2020 to today.
class ActivityDaysDialog : public AskDialog {
public:
    // Opens on the current range, or on today in both calendars when there is none. The two can be
    // picked in either order; pickDays sorts them afterwards.
    ActivityDaysDialog(QWidget* context, std::optional<std::pair<QDate, QDate>> current, QDate today)
        : AskDialog(context, QStringLiteral("Choose days"), QStringLiteral("OK"))
    {
        setObjectName(QStringLiteral("activity-days-dialog"));
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        // Walks the addresses of the two members, so that each calendar gets the same limits and
        // lands in its own pointer, from on the left.
        for (QCalendarWidget** c : {&from, &to}) {
            *c = new QCalendarWidget;
            (*c)->setMinimumDate(QDate(2020, 1, 1));
            (*c)->setMaximumDate(today);
            row->addWidget(*c);
        }
        from->setObjectName(QStringLiteral("activity-days-from"));
        to->setObjectName(QStringLiteral("activity-days-to"));
        from->setSelectedDate(current ? current->first : today);
        to->setSelectedDate(current ? current->second : today);
        setBody(box);
    }
    // Both calendars belong to the dialog's body; pickDays reads their dates while the dialog
    // still exists.
    QCalendarWidget* from = nullptr;
    QCalendarWidget* to = nullptr;
};

} // namespace

// Only sets up the builder and the timers. The requests wait for showEvent.
ActivityScreen::ActivityScreen(PeopleServices services, QWidget* parent) : QWidget(parent), services_(services)
{
    setObjectName(QStringLiteral("activity-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame follows the viewer's rights; the filters, the state of the fetch and the list
    // inside it each change by themselves, so a key typed or an answer come builds only its part.
    builder_ = new RepoBuilder(*services_.repo, RepoBuilder::BuilderIn([this](QWidget* parent) { return build(parent); }), this);
    layout->addWidget(builder_);
    refresh_.setInterval(refreshMillis);
    // A tick during a visible load is skipped: a new fetch would take a newer number, and the
    // answer the user is waiting for would be dropped.
    connect(&refresh_, &QTimer::timeout, this, [this] {
        if (!loading_) fetch(false, true);
    });
    // Being single-shot and restarted by each edit, this timer fires once, 400 ms after the last
    // key, and not once a letter.
    searchDelay_.setSingleShot(true);
    searchDelay_.setInterval(searchMillis);
    connect(&searchDelay_, &QTimer::timeout, this, [this] { reload(); });
}

// Copies loading_ to the widgets that show it. They are guarded pointers, null while the gate is
// shown or the frame is not built yet, hence the tests.
void ActivityScreen::showLoading()
{
    if (progress_) progress_->setVisible(loading_);
    if (refreshButton_) refreshButton_->setEnabled(!loading_);
    if (olderButton_) olderButton_->setEnabled(!loading_);
    // With nothing to show the list says whether it waits for an answer.
    if (events_.empty()) rebuildList();
}

// Without a list there is nothing to do: when one is built later, buildList reads the current
// state anyway.
void ActivityScreen::rebuildList()
{
    if (list_) list_->scheduleRebuild();
}

void ActivityScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag keeps the setup to the
    // first one.
    if (started_) return;
    started_ = true;
    // A session handed in with the services wins; the application's own is used only when there
    // was none.
    if (!services_.session)
        if (AppServices* app = AppScope::of(this)) services_.session = &app->session();
    refresh_.start();
    // Queued, so the first load starts after this show event has been handled and not in the
    // middle of it.
    QMetaObject::invokeMethod(this, [this] { reload(); }, Qt::QueuedConnection);
}

std::optional<Person> ActivityScreen::viewer() const { return services_.repo->signedInPerson(); }

// Asked by both build and fetch, so the same rule decides whether the log is drawn and whether it
// is requested.
bool ActivityScreen::allowed() const
{
    return AdminRules::canSeeActivity(viewer());
}

// filters_ has to be set before reload, because fetch builds its query from it. The bar is rebuilt
// as well, since the day button, the clear button and the chips are drawn from the filters.
void ActivityScreen::setFilters(ActivityFilters filters)
{
    filters_ = std::move(filters);
    if (filtersBar_) filtersBar_->scheduleRebuild();
    reload();
}

// older adds the page before the last event held; otherwise the list starts over. quiet leaves the
// progress line alone and keeps a filled list when the call fails. fetched is emitted after an
// answer, a failure or a missing client, but not when the viewer isn't allowed, the screen is gone
// or a newer fetch has started.
QCoro::Task<> ActivityScreen::fetch(bool older, bool quiet)
{
    QPointer<ActivityScreen> self(this);
    if (!allowed()) co_return;
    // Held as a shared pointer in the coroutine, so the client lives on through the call even if
    // the session lets go of it.
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) {
        error_ = QStringLiteral("Not connected to a server");
        rebuildList();
        Q_EMIT fetched();
        co_return;
    }
    if (!quiet) {
        loading_ = true;
        showLoading();
    }
    // The cursor is the "seq" of the last event held: if that is 801, the query carries
    // before=801. With an empty list there is no cursor and the first page is asked for.
    std::optional<qint64> cursor;
    if (older && !events_.empty())
        cursor = JsonMembers::whole<qint64>(events_.back().as_object(), "seq");
    const quint64 mine = ++generation_;
    const CallResult<JsonObject> reply = co_await tryCall(AdminApi::activity(client, activityQuery(filters_, cursor)));
    // Must come before anything that touches a member, generation_ included: the screen may have
    // been destroyed while the call was out.
    if (!self) co_return;
    // A newer fetch was started meanwhile (a filter changed): its answer decides the list.
    if (mine != generation_) co_return;
    // Reached only by the latest fetch. A superseded one leaves loading_ alone, as it then stands
    // for the newer call.
    loading_ = false;
    if (!reply) {
        // A failed quiet refresh over a filled list sets no error; the next tick tries again.
        if (!(quiet && !events_.empty())) error_ = reply.refusalOr(QStringLiteral("The server is not reachable right now"));
    } else {
        const JsonObject& answer = *reply;
        if (!older) events_.clear();
        // Values that aren't objects are dropped here, which is what lets buildList and the cursor
        // call as_object on each event without a check.
        if (const Json* list = answer.if_contains("events"); list && list->is_array())
            for (const Json& e : list->as_array())
                if (e.is_object()) events_.push_back(e);
        const Json* m = answer.if_contains("more");
        more_ = m && m->is_bool() && m->as_bool();
        // An answer without a total keeps the number from before.
        if (const auto total = JsonMembers::whole<qint64>(answer, "total")) total_ = *total;
        error_.reset();
    }
    showLoading();
    rebuildList();
    Q_EMIT fetched();
}

// Waits for the dialog without blocking the event loop, then applies the range through setFilters.
// Cancelling leaves the filters untouched.
QCoro::Task<> ActivityScreen::pickDays()
{
    QPointer<ActivityScreen> self(this);
    auto* dialog = new ActivityDaysDialog(this, filters_.days, localNow().date());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<std::pair<QDate, QDate>> result;
    connect(dialog, &QDialog::finished, dialog, [result, dialog](int code) {
        if (code != QDialog::Accepted) return result.complete(std::nullopt);
        QDate a = dialog->from->selectedDate();
        QDate b = dialog->to->selectedDate();
        // Picks made the wrong way round are swapped: from the 12th to the 3rd becomes the 3rd to
        // the 12th, so first is never after second.
        if (b < a) std::swap(a, b);
        result.complete(std::pair{a, b});
    });
    // Covers a dialog destroyed without finishing, for example together with its parent; the
    // coroutine would wait forever otherwise. After a normal close this comes second, so the first
    // answer has to stand.
    connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    const std::optional<std::pair<QDate, QDate>> chosen = co_await result;
    if (!self || !chosen) co_return;
    // Copied after the wait and not before it, so a filter changed in the meantime is kept.
    ActivityFilters next = filters_;
    next.days = *chosen;
    setFilters(std::move(next));
}

QWidget* ActivityScreen::build(QWidget* parent)
{
    // The gate has no bar, list or progress line, so the guarded pointers to them stay null or
    // become so when the old frame goes.
    if (!allowed()) {
        auto* gate = new QLabel(QStringLiteral("The activity log is for the Creator."));
        gate->setObjectName(QStringLiteral("activity-gate"));
        gate->setAlignment(Qt::AlignCenter);
        return new PageScaffold(QStringLiteral("Activity"), gate, parent);
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* page = new PageScaffold(QStringLiteral("Activity"), content, parent);
    filtersBar_ = new RepoBuilder(*services_.repo, RepoBuilder::BuilderIn([this](QWidget* in) { return buildFilters(in); }), content);
    column->addWidget(filtersBar_);
    progress_ = new QProgressBar(content);
    progress_->setObjectName(QStringLiteral("activity-loading"));
    // A range from 0 to 0 turns the bar into a busy indicator, as the length of a fetch isn't
    // known.
    progress_->setRange(0, 0);
    progress_->setMaximumHeight(3);
    progress_->setTextVisible(false);
    // The frame can be rebuilt in the middle of a fetch, so the line and the refresh button start
    // from loading_ and not from a fixed state.
    progress_->setVisible(loading_);
    column->addWidget(progress_);
    list_ = new RepoBuilder(*services_.repo, RepoBuilder::BuilderIn([this](QWidget* in) { return buildList(in); }), content);
    column->addWidget(list_, 1);
    auto* refresh = iconButton(QStringLiteral("activity-refresh"), QStringLiteral("refresh"), QStringLiteral("Refresh"));
    refresh->setEnabled(!loading_);
    connect(refresh, &QToolButton::clicked, this, [this] { reload(); });
    page->addAction(refresh);
    refreshButton_ = refresh;
    return page;
}

QWidget* ActivityScreen::buildFilters(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("activity-filters"));
    // A plain QWidget doesn't paint its Window colour unless it is told to fill its background.
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    // A surface of the look, not a shade of the page: the primary text of its buttons reads on it.
    pal.setColor(QPalette::Window, displayThemeOf(this).scheme.surfaceContainerLow);
    bar->setPalette(pal);
    auto* column = new QVBoxLayout(bar);
    auto* row = new QHBoxLayout;
    auto* person = new QComboBox;
    person->setObjectName(QStringLiteral("activity-person"));
    // The empty id stands for no person; the handler below turns it back into an unset userId.
    person->addItem(QStringLiteral("Everyone"), QString());
    // Inactive people are included, as the log can still hold what they did.
    QList<Person> people = Lookups::people(*services_.repo, {.includeInactive = true});
    std::sort(people.begin(), people.end(),
              [](const Person& a, const Person& b) { return a.fullName().toLower() < b.fullName().toLower(); });
    for (const Person& p : people) {
        person->addItem(p.fullName(), p.id());
        if (filters_.userId == p.id()) person->setCurrentIndex(person->count() - 1);
    }
    // activated is sent for a choice by the user only, so setting the current index from code
    // causes no reload.
    connect(person, &QComboBox::activated, this, [this, person](int index) {
        ActivityFilters next = filters_;
        const QString id = person->itemData(index).toString();
        next.userId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        setFilters(std::move(next));
    });
    row->addWidget(person);
    // Reads "All days" without a range, one date when both ends are equal, and otherwise both
    // dates with a dash between them.
    auto* days = new QPushButton(materialIcon(QStringLiteral("calendar_month")),
                                 !filters_.days ? QStringLiteral("All days")
                                 : filters_.days->first == filters_.days->second
                                     ? activityDayLabel(filters_.days->first)
                                     : activityDayLabel(filters_.days->first) + QStringLiteral(" - ") + activityDayLabel(filters_.days->second));
    days->setObjectName(QStringLiteral("activity-days"));
    // The task can be dropped: a QCoro coroutine starts at once and runs on without anyone holding
    // it.
    connect(days, &QPushButton::clicked, this, [this] { pickDays(); });
    row->addWidget(days);
    if (filters_.days) {
        auto* clear = new QToolButton;
        clear->setObjectName(QStringLiteral("activity-days-clear"));
        clear->setIcon(materialIcon(QStringLiteral("close")));
        connect(clear, &QToolButton::clicked, this, [this] {
            ActivityFilters next = filters_;
            next.days.reset();
            setFilters(std::move(next));
        });
        row->addWidget(clear);
    }
    // Starts from the filter's text, so a rebuild of the bar keeps what was typed.
    search_ = new QLineEdit(filters_.search);
    search_->setObjectName(QStringLiteral("activity-search"));
    search_->setPlaceholderText(QStringLiteral("Search (name, record, device...)"));
    markSearchField(search_);
    search_->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    // Writes filters_ directly, because setFilters would rebuild the bar and replace this field
    // while the user is typing in it. Starting a running timer begins its wait again.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        filters_.search = text;
        searchDelay_.start();
    });
    row->addWidget(search_, 1);
    column->addLayout(row);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 4);
    for (ActivityType t : allActivityTypes) {
        auto* chip = new QPushButton(materialIcon(activityIcon(t), activityColour(t)), label(t));
        chip->setObjectName(QStringLiteral("activity-type-") + key(t));
        chip->setCheckable(true);
        chip->setChecked(filters_.types.contains(t));
        // The filter decides and not the button's own state: a click adds the type at the end or
        // takes it out, and the rebuilt chip is checked from the result.
        connect(chip, &QPushButton::clicked, this, [this, t] {
            ActivityFilters next = filters_;
            if (next.types.contains(t))
                next.types.removeAll(t);
            else
                next.types.append(t);
            setFilters(std::move(next));
        });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return bar;
}

QWidget* ActivityScreen::buildList(QWidget* parent)
{
    // The button of the last build is being replaced, and several of the ways out below make no
    // new one.
    olderButton_ = nullptr;
    // An empty list has three faces, tested in this order: the last error with a retry, a blank
    // page while loading, and the hint that nothing matches. A retry therefore keeps the error in
    // view until its answer comes.
    if (events_.empty()) {
        if (error_) {
            auto* again = new QPushButton(QStringLiteral("Try again"));
            again->setObjectName(QStringLiteral("activity-try-again"));
            connect(again, &QPushButton::clicked, this, [this] { reload(); });
            auto* hint = new EmptyHint(QStringLiteral("cloud_off"), *error_, again, parent);
            hint->setObjectName(QStringLiteral("activity-error"));
            return hint;
        }
        if (loading_) return new QWidget(parent);
        auto* hint = new EmptyHint(QStringLiteral("manage_search"), QStringLiteral("Nothing recorded for these filters."), nullptr, parent);
        hint->setObjectName(QStringLiteral("activity-empty"));
        return hint;
    }
    auto* body = new PageBody(1000, PageBody::defaultPadding, parent);
    // With 200 events held, more to come and a total of 1350, this begins "Showing 200+ of 1350";
    // the plus goes when the last page is in.
    auto* info = activitySmall(QStringLiteral("Showing ") + QString::number(events_.size()) + (more_ ? QStringLiteral("+") : QString()) +
                               QStringLiteral(" of ") + QString::number(total_) +
                               QStringLiteral(" events recorded. Kept with no automatic deletion; passwords, sign-in codes and tokens are never recorded."));
    info->setObjectName(QStringLiteral("activity-count"));
    body->addWidget(info);
    // Read once, so that all headers of one build agree even if midnight passes meanwhile.
    const QDate today = localNow().date();
    // Optional, because an event without a time has an empty key: as the first in the list it
    // still differs from "no day yet" and gets its "Unknown day" header.
    std::optional<QString> lastDay;
    int index = 0;
    for (const Json& value : events_) {
        const JsonObject& e = value.as_object();
        const std::optional<QDateTime> at = activityLocalTime(e);
        const QString dayKey = at ? isoDate(at->date()) : QString();
        // Compares with the event just before, so the grouping relies on the order of the answer:
        // events of the 5th, 5th and 4th give two headers.
        if (!lastDay || *lastDay != dayKey) {
            auto* header = new QLabel(activityDayHeader(at, today));
            header->setObjectName(QStringLiteral("activity-day"));
            QFont f = header->font();
            f.setBold(true);
            header->setFont(f);
            header->setContentsMargins(0, 10, 0, 2);
            body->addWidget(header);
            lastDay = dayKey;
        }
        body->addWidget(activityTile(e, *services_.repo, index++));
    }
    // Shown only while the server reports more. It starts disabled if a fetch is running, and
    // olderButton_ lets showLoading enable it again.
    if (more_) {
        auto* older = new QPushButton(materialIcon(QStringLiteral("expand_more")), QStringLiteral("Older events"));
        older->setObjectName(QStringLiteral("activity-older"));
        older->setEnabled(!loading_);
        connect(older, &QPushButton::clicked, this, [this] { fetch(true, false); });
        olderButton_ = older;
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(older);
        row->addStretch();
        body->columnLayout()->addLayout(row);
    }
    return body;
}
