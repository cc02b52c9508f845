/*
 * Sorts stored routes into families, turns routes and taskings into one-line texts, and runs the
 * windows and sheets in which one is chosen. The load dialog keeps its answer in chosen_ before it
 * accepts, while the bottom sheets close with a text that their coroutine converts after the wait.
 * An empty optional means dismissed and is kept apart from an empty value. The lists are built
 * from the Repo again on every rebuild, so what must outlive one, such as the open tab, is held by
 * the owning widget.
 */
#include "ui/map/route_tools.h"
#include "ui/theme/map_look.h"
#include "ui/theme/display_theme.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/map/flights_board.h"
#include "ui/map/lid_presets.h"
#include "ui/widgets/accessibility.h"
#include "ui/shared/map/map_aircraft.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/save_flight.h"
#include "ui/map/sector_trip.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QRegularExpression>

namespace RouteTools {

// The order of the tests gives a route exactly one family: sector wins over trip, and both win
// over the stored kind. A missing kind, or one other than "preset", ends in saved, so no route is
// left without a family.
RouteFamily familyOf(const PresetRoute& route)
{
    if (route.isSector()) return RouteFamily::sector;
    if (route.isTrip()) return RouteFamily::trip;
    return route.record().str("kind").value_or(QString()) == u"preset" ? RouteFamily::preset : RouteFamily::saved;
}

// Keeps the order of the shared list. The four families together hold each of its routes once.
QList<PresetRoute> family(const RecordLookup& lookup, RouteFamily f)
{
    QList<PresetRoute> out;
    for (const PresetRoute& r : PresetRouteLookups::presetRoutes(lookup))
        if (familyOf(r) == f) out << r;
    return out;
}

// The time goes before the label only when it has the shape of two digits, a colon and two digits.
// "09:30" gives "09:30 · " and the label; "9:30", an empty text or a missing field gives the label
// alone.
QString presetSubtitle(const PresetRoute& route)
{
    static const QRegularExpression exact(QStringLiteral("^\\d\\d:\\d\\d$"));
    const QString time = route.record().str("time").value_or(QString());
    return (exact.match(time).hasMatch() ? time + QStringLiteral(" · ") : QString()) + route.label();
}

// The count comes from the sector ids but the names come from the landings, so in a plain chain
// they differ by one: A to B and B to C give a count of 2 and the three names A → B → C.
QString tripSubtitle(const PresetRoute& trip)
{
    const qsizetype n = trip.sectorIds().size();
    QStringList names;
    for (const TaskPoint& p : trip.landings()) names << p.routeName();
    return counted(n, QStringLiteral("sector")) + QStringLiteral("  ·  ") +
           names.join(QStringLiteral(" → "));
}

// Names every point of the tasking in its stored order. If the helicopter is not found, the
// registration stays empty and the route is still shown.
QString plannedTitle(const RecordLookup& lookup, const Tasking& tasking)
{
    const auto heli = Lookups::helicopter(lookup, tasking.helicopterId());
    QStringList names;
    for (const TaskPoint& p : tasking.points()) names << p.routeName();
    return (heli ? heli->registration() : QString()) + QStringLiteral("  ·  ") + names.join(QStringLiteral(" → "));
}

// Empty when the tasking has no planned moment. The stored time becomes local before both parts
// are formatted, since near midnight the local day can differ from the stored one. With any time
// set, only the hour is replaced; the day stays.
QString plannedWhen(const Tasking& tasking)
{
    const auto at = tasking.plannedAt();
    if (!at) return {};
    const QDateTime local = toLocal(*at);
    return (tasking.anyTime() ? QStringLiteral("any time") : hhmm(local)) + u' ' + local.toString(QStringLiteral("dd/MM"));
}

// The position in this list is the tab index, so its order must match the tab buttons and the
// pages that LoadFlightsDialog::build adds. "trips" gives 4; an unknown text gives -1 from indexOf
// and therefore 0. The comparison is case-sensitive, so "Trips" opens tab 0 too.
int initialTab(const QString& initial)
{
    static const QStringList names{QStringLiteral("flights"), QStringLiteral("planned"), QStringLiteral("preset"),
                                   QStringLiteral("sectors"), QStringLiteral("trips"),   QStringLiteral("saved")};
    const qsizetype at = names.indexOf(initial);
    return at < 0 ? 0 : int(at);
}

} // namespace RouteTools

namespace PickLidText {

// One row per gathered preset, without merging: the same LID gathered twice gives two rows, each
// with its source in the subtitle. The route and the trimmed note bring their separators only when
// they are not empty, so a bare preset reads "LID 501" over its source.
QList<Row> presetRows(const RecordLookup& lookup)
{
    QList<Row> rows;
    for (const GatheredLidPreset& g : allLidPresets(lookup)) {
        const QString route = g.preset.route();
        const QString note = g.preset.note.trimmed();
        rows.append({g.preset.lid, QStringLiteral("LID ") + g.preset.lid + (route.isEmpty() ? QString() : QStringLiteral("  ·  ") + route),
                     g.source + (note.isEmpty() ? QString() : QStringLiteral(" · ") + note)});
    }
    return rows;
}

} // namespace PickLidText

namespace {

// False when nobody is signed in. The pages leave out their edit, delete and new-trip controls
// when this is false.
bool routeToolsMayTask(const Repo& repo)
{
    const auto person = repo.signedInPerson();
    return person && TaskingRules::canTask(*person);
}

QLabel* routeToolsMuted(const QString& text, QWidget* parent = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(mapSheet(QStringLiteral("color: @muted;")));
    return l;
}

// The two-line heading inside a tab.
QWidget* routeToolsLevelHeader(const QString& title, const QString& hint)
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 4, 0, 4);
    auto* t = new QLabel(title, w);
    t->setObjectName(QStringLiteral("level-title"));
    QFont f = t->font();
    f.setPixelSize(12);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    t->setFont(f);
    t->setStyleSheet(mapSheet(QStringLiteral("color: @accent;")));
    v->addWidget(t);
    auto* h = routeToolsMuted(hint, w);
    QFont hf = h->font();
    hf.setPixelSize(12);
    h->setFont(hf);
    v->addWidget(h);
    return w;
}

// The key becomes the object name of the row, and a null trailing widget gives a row without
// buttons.
ListEntry* routeToolsRow(const QString& key, const QString& icon, const QString& title, const QString& subtitle, QWidget* trailing = nullptr)
{
    auto* row = new ListEntry(title, ListEntryOptions{.icon = icon, .subtitle = subtitle, .trailing = trailing, .dense = true});
    row->setObjectName(key);
    // The subtitle may wrap but is cut after two lines: with a line spacing of 16 the limit is 16
    // * 2 + 2 = 34 pixels.
    if (QLabel* s = row->subtitleLabel()) {
        s->setWordWrap(true);
        s->setMaximumHeight(s->fontMetrics().lineSpacing() * 2 + 2);
    }
    return row;
}

// Coroutines take their values by copy: the button that started one may be rebuilt meanwhile.
QCoro::Task<> routeToolsDeleteRoute(QWidget* context, Repo& repo, QString id, QString name)
{
    // Tells after the wait whether the page still exists. If it was destroyed while the question
    // was open, nothing is removed, even on a yes.
    QPointer<QWidget> alive(context);
    const bool ok = co_await confirm(context, QStringLiteral("Delete \"") + name + QStringLiteral("\"?"),
                                     QStringLiteral("Roster days that use it lose their route."), QStringLiteral("Delete"));
    if (ok && alive) repo.remove(PresetRoute::recordType, id);
}

// Asks for the text while the LID sheet stays open. Cancelling gives no value and leaves the sheet
// there for another choice. A typed text closes it with the trimmed value, so blanks alone give
// "", the same answer as the base's next number. The sheet can go away during the wait, hence the
// QPointer.
QCoro::Task<> routeToolsTypeLid(QWidget* content, QPointer<BottomSheet> sheet, QString current)
{
    AskTextOptions textOptions{.initial = current, .label = QStringLiteral("501")};
    const auto typed = co_await askText(content, QStringLiteral("LID"), std::move(textOptions));
    if (typed && sheet) sheet->close(typed->trimmed());
}

// A frame around one RepoBuilder: the heading and the Close button are made once, while the tabs
// and pages come from build() on every rebuild. A tap on an entry ends in finish(), which keeps
// the answer for showLoadFlightsWindow to read; Close rejects and leaves chosen_ empty.
class LoadFlightsDialog : public QDialog {
public:
    LoadFlightsDialog(QWidget* parent, Repo& repo, QSet<QString> airborne, int tab)
        : QDialog(parent), repo_(repo), airborne_(std::move(airborne)), tab_(tab)
    {
        setObjectName(QStringLiteral("load-flights-window"));
        setWindowTitle(QStringLiteral("Planning"));
        setMaximumSize(560, 640);
        resize(540, 620);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(16, 16, 16, 16);
        auto* head = new QHBoxLayout;
        auto* title = new QLabel(QStringLiteral("Planning"), this);
        QFont tf = title->font();
        tf.setBold(true);
        tf = scaledFont(tf, 1.3);
        title->setFont(tf);
        head->addWidget(title, 1);
        auto* fresh = new QPushButton(materialIcon(QStringLiteral("add_road")), QStringLiteral("New route"), this);
        fresh->setObjectName(QStringLiteral("load-new-route"));
        fresh->setProperty("filled", true);
        // An empty FlightLoad is a real answer, a new route, and differs from Close, after which
        // chosen_ holds nothing at all.
        connect(fresh, &QPushButton::clicked, this, [this] { finish(FlightLoad{}); });
        head->addWidget(fresh);
        outer->addLayout(head);
        builder_ = new RepoBuilder(repo_, [this] { return build(); }, this);
        outer->addWidget(builder_, 1);
        auto* foot = new QHBoxLayout;
        foot->addStretch(1);
        auto* close = new QPushButton(QStringLiteral("Close"), this);
        close->setObjectName(QStringLiteral("load-close"));
        close->setFlat(true);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        foot->addWidget(close);
        outer->addLayout(foot);
        // The first content is built only now, when builder_ is set and sits in the layout; the
        // tab buttons use builder_ in their handlers.
        builder_->rebuild();
    }

    const std::optional<FlightLoad>& chosen() const { return chosen_; }
    int tab() const { return tab_; }

private:
    // The order matters: accept() makes the dialog emit finished, and the handler in
    // showLoadFlightsWindow reads chosen() right then. Accepting first would deliver nothing.
    void finish(FlightLoad load)
    {
        chosen_ = std::move(load);
        accept();
    }

    // Reads all the lists first, because the tab texts need their sizes and the pages their
    // entries. All six pages are made on each call, the hidden ones too, and tab_ picks the one
    // that shows.
    QWidget* build()
    {
        const bool mayTask = routeToolsMayTask(repo_);
        const QList<Tasking> planned = TaskingLookups::plannedTaskings(repo_);
        const QList<PresetRoute> presets = RouteTools::family(repo_, RouteFamily::preset);
        const QList<PresetRoute> sectors = RouteTools::family(repo_, RouteFamily::sector);
        const QList<PresetRoute> trips = RouteTools::family(repo_, RouteFamily::trip);
        const QList<PresetRoute> saved = RouteTools::family(repo_, RouteFamily::saved);
        // Inside this function it hides the counted() helper that tripSubtitle uses: this one
        // gives "Planned (3)", not "3 sectors".
        const auto counted = [](const QString& name, qsizetype n) { return name + QStringLiteral(" (") + QString::number(n) + u')'; };

        auto* host = new QWidget;
        auto* v = new QVBoxLayout(host);
        v->setContentsMargins(0, 0, 0, 0);
        auto* tabsArea = new QScrollArea(host);
        tabsArea->setFrameShape(QFrame::NoFrame);
        tabsArea->setWidgetResizable(true);
        tabsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* tabs = new QWidget(tabsArea);
        auto* tabRow = new QHBoxLayout(tabs);
        tabRow->setContentsMargins(0, 0, 0, 0);
        auto* pages = new QStackedWidget(host);
        pages->setFixedHeight(420);
        addTabButtons(tabs, tabRow,
                      {{QStringLiteral("load-tab-flights"), QStringLiteral("Flights")},
                       {QStringLiteral("load-tab-planned"), counted(QStringLiteral("Planned"), planned.size())},
                       {QStringLiteral("load-tab-preset"), counted(QStringLiteral("Preset"), presets.size())},
                       {QStringLiteral("load-tab-sectors"), counted(QStringLiteral("Sectors"), sectors.size())},
                       {QStringLiteral("load-tab-trips"), counted(QStringLiteral("Trips"), trips.size())},
                       {QStringLiteral("load-tab-saved"), counted(QStringLiteral("Routes"), saved.size())}});
        tabRow->addStretch(1);
        tabsArea->setWidget(tabs);
        // Room for the sideways scroll bar under the tabs when they do not fit.
        tabsArea->setFixedHeight(tabs->sizeHint().height() + tabsArea->horizontalScrollBar()->sizeHint().height() + 4);
        v->addWidget(tabsArea);

        const auto page = [&](QWidget* content) {
            auto* scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setWidget(content);
            pages->addWidget(scroll);
        };
        page(new FlightsBoard(repo_, airborne_, [this](const FlightOpsEntry& e) { finish(FlightLoad{.entry = e}); }));
        page(plannedPage(planned));
        page(presetPage(presets));
        page(sectorsPage(sectors, mayTask));
        page(tripsPage(trips, mayTask));
        page(savedPage(saved));
        // Comes after all the pages are added, because a stack ignores an index for which it has
        // no page.
        pages->setCurrentIndex(tab_);
        v->addWidget(pages, 1);
        return host;
    }

    // (object name, text) of each tab, in page order.
    void addTabButtons(QWidget* tabs, QHBoxLayout* tabRow, const QList<std::pair<QString, QString>>& names)
    {
        // The buttons form no exclusive group. A click only records the index and asks for a
        // rebuild, and the new buttons take their checked state from tab_, so one is checked again
        // even after a click on the open tab.
        for (int i = 0; i < names.size(); ++i) {
            auto* b = new QPushButton(names[i].second, tabs);
            b->setObjectName(names[i].first);
            b->setCheckable(true);
            b->setChecked(i == tab_);
            b->setFlat(true);
            b->setStyleSheet(QStringLiteral("padding: 4px 8px;"));
            connect(b, &QPushButton::clicked, this, [this, i] {
                tab_ = i;
                // Scheduled and not done on the spot, because the clicked button belongs to the
                // content that the rebuild replaces.
                builder_->scheduleRebuild();
            });
            tabRow->addWidget(b);
        }
    }

    static std::pair<QWidget*, QVBoxLayout*> listPage(const QString& key)
    {
        auto* w = new QWidget;
        w->setObjectName(key);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        return {w, l};
    }

    QWidget* plannedPage(const QList<Tasking>& planned)
    {
        auto [w, l] = listPage(QStringLiteral("load-page-planned"));
        for (const Tasking& t : planned) {
            auto* row = routeToolsRow(QStringLiteral("load-planned-") + t.id(), QStringLiteral("event_available"),
                                      RouteTools::plannedTitle(repo_, t), RouteTools::plannedWhen(t));
            row->titleLabel()->setWordWrap(true);
            // The handler holds its own copy of the tasking, since the list it came from is gone
            // once build() returns.
            connect(row, &ListEntry::tapped, this, [this, t] { finish(FlightLoad{.tasking = t}); });
            l->addWidget(row);
        }
        if (planned.isEmpty()) l->addWidget(routeToolsMuted(QStringLiteral("No planned flights.")));
        l->addStretch(1);
        return w;
    }

    QWidget* presetPage(const QList<PresetRoute>& presets)
    {
        auto [w, l] = listPage(QStringLiteral("load-page-preset"));
        for (const PresetRoute& r : presets) {
            auto* row = routeToolsRow(QStringLiteral("load-route-") + r.id(), QStringLiteral("schedule"), r.name(), RouteTools::presetSubtitle(r));
            connect(row, &ListEntry::tapped, this, [this, r] { finish(FlightLoad{.route = r}); });
            l->addWidget(row);
        }
        if (presets.isEmpty()) l->addWidget(routeToolsMuted(QStringLiteral("No preset flights yet. Save one from the planning.")));
        l->addStretch(1);
        return w;
    }

    // The heading appears only when there is a sector; otherwise a hint on how to make one takes
    // its place. del stays null for those who may not task.
    QWidget* sectorsPage(const QList<PresetRoute>& sectors, bool mayTask)
    {
        auto [w, l] = listPage(QStringLiteral("load-page-sectors"));
        if (!sectors.isEmpty())
            l->addWidget(routeToolsLevelHeader(QStringLiteral("SECTORS"), QStringLiteral("One leg A to B with its LID. Tap one to plan from it.")));
        for (const PresetRoute& r : sectors) {
            QToolButton* del = nullptr;
            // Deleting writes: offered only to those who may task, as on the saved-routes page.
            if (mayTask) {
                del = iconButton(QStringLiteral("load-sector-delete-") + r.id(), QStringLiteral("delete"),
                                 QStringLiteral("Delete sector"), nullptr, {.autoRaise = true});
                connect(del, &QToolButton::clicked, this, [this, r] { deleteSectorOrTrip(this, repo_, r); });
            }
            auto* row = routeToolsRow(QStringLiteral("load-sector-") + r.id(), QStringLiteral("arrow_forward"), r.name(), sectorLine(r), del);
            connect(row, &ListEntry::tapped, this, [this, r] { finish(FlightLoad{.route = r}); });
            l->addWidget(row);
        }
        if (sectors.isEmpty())
            l->addWidget(routeToolsMuted(QStringLiteral("No sectors yet. Plan one leg A to B (with its reporting points between), "
                                                        "choose Save, then Sector, and give it a LID.")));
        l->addStretch(1);
        return w;
    }

    // This list has no text for the empty case: its heading always shows, and those who may task
    // also get the row that starts the trip builder.
    QWidget* tripsPage(const QList<PresetRoute>& trips, bool mayTask)
    {
        auto [w, l] = listPage(QStringLiteral("load-page-trips"));
        l->addWidget(routeToolsLevelHeader(QStringLiteral("TRIPS"), QStringLiteral("An ordered set of sectors. Tap one to plan from it.")));
        if (mayTask) {
            auto* add = routeToolsRow(QStringLiteral("load-new-trip"), QStringLiteral("add"), QStringLiteral("New trip from sectors"), {});
            connect(add, &ListEntry::tapped, this, [this] { showTripBuilder(this, repo_); });
            l->addWidget(add);
        }
        for (const PresetRoute& r : trips) {
            QWidget* buttons = mayTask ? tripButtons(r) : nullptr;
            auto* row = routeToolsRow(QStringLiteral("load-trip-") + r.id(), QStringLiteral("luggage"), r.name(), RouteTools::tripSubtitle(r), buttons);
            connect(row, &ListEntry::tapped, this, [this, r] { finish(FlightLoad{.route = r}); });
            l->addWidget(row);
        }
        l->addStretch(1);
        return w;
    }

    // A trip's edit and delete buttons, for those who may task.
    QWidget* tripButtons(const PresetRoute& r)
    {
        auto* buttons = new QWidget;
        auto* h = new QHBoxLayout(buttons);
        h->setContentsMargins(0, 0, 0, 0);
        auto* edit = iconButton(QStringLiteral("load-trip-edit-") + r.id(), QStringLiteral("edit"), QStringLiteral("Edit trip"),
                                nullptr, {.autoRaise = true});
        connect(edit, &QToolButton::clicked, this, [this, r] { showTripBuilder(this, repo_, r); });
        h->addWidget(edit);
        auto* del = iconButton(QStringLiteral("load-trip-delete-") + r.id(), QStringLiteral("delete"),
                               QStringLiteral("Delete trip"), nullptr, {.autoRaise = true});
        connect(del, &QToolButton::clicked, this, [this, r] { deleteSectorOrTrip(this, repo_, r); });
        h->addWidget(del);
        return buttons;
    }

    // Holds only what familyOf calls saved and has no edit or delete buttons; PresetRoutesScreen
    // offers those, for routes of every family.
    QWidget* savedPage(const QList<PresetRoute>& saved)
    {
        auto [w, l] = listPage(QStringLiteral("load-page-saved"));
        for (const PresetRoute& r : saved) {
            auto* row = routeToolsRow(QStringLiteral("load-route-") + r.id(), QStringLiteral("route"), r.name(), r.label());
            connect(row, &ListEntry::tapped, this, [this, r] { finish(FlightLoad{.route = r}); });
            l->addWidget(row);
        }
        if (saved.isEmpty()) l->addWidget(routeToolsMuted(QStringLiteral("No saved routes yet. Save one from the planning.")));
        l->addStretch(1);
        return w;
    }

    Repo& repo_;
    QSet<QString> airborne_;
    // The open tab. It is kept here because the buttons and the page stack are made anew by each
    // build().
    int tab_;
    RepoBuilder* builder_;
    std::optional<FlightLoad> chosen_;
};

} // namespace

// Opens the dialog without blocking and waits for its result. finished delivers the choice, or
// none after a close without one. destroyed covers a dialog that is deleted along with its parent
// before it finished, so that the waiting caller is still resumed. The set and the text are taken
// by value because the coroutine runs on after the call has returned.
QCoro::Task<std::optional<FlightLoad>> showLoadFlightsWindow(QWidget* context, Repo& repo, QSet<QString> airborne, QString initial)
{
    QPointer<LoadFlightsDialog> dialog =
        new LoadFlightsDialog(context ? context->window() : nullptr, repo, std::move(airborne), RouteTools::initialTab(initial));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<FlightLoad> result;
    // The choice is copied out here, while the dialog still exists; WA_DeleteOnClose deletes it
    // afterwards. After a normal close both signals therefore call complete, and this one comes
    // first.
    QObject::connect(dialog, &QDialog::finished, [dialog, result](int code) {
        if (code == QDialog::Accepted && dialog && dialog->chosen()) result.complete(*dialog->chosen());
        else result.complete(std::nullopt);
    });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    co_return co_await result;
}

// rebuild() comes last because build() writes the number of routes into the title of scaffold_;
// the "(0)" given at first is replaced by it.
PresetRoutesScreen::PresetRoutesScreen(Repo& repo, Action onShow, Action onEdit, QWidget* parent)
    : QWidget(parent), repo_(repo), onShow_(std::move(onShow)), onEdit_(std::move(onEdit))
{
    setObjectName(QStringLiteral("saved-routes"));
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    scaffold_ = new PageScaffold(QStringLiteral("Saved routes (0)"), builder_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    builder_->rebuild();
}

// Lists every family, so its count can exceed that of the Routes tab in the load dialog: with 2
// sectors, 1 trip and 3 saved routes the title says 6 and the tab says 3.
QWidget* PresetRoutesScreen::build()
{
    const QList<PresetRoute> routes = PresetRouteLookups::presetRoutes(repo_);
    if (scaffold_) scaffold_->setTitle(QStringLiteral("Saved routes (") + QString::number(routes.size()) + u')');
    if (routes.isEmpty())
        return new EmptyHint(QStringLiteral("route"),
                             QStringLiteral("No saved routes yet. On the Map, draw a Fly to and choose \"Save as route\"."));
    const bool mayTask = routeToolsMayTask(repo_);
    auto* body = new PageBody(900);
    for (const PresetRoute& r : routes) {
        QWidget* buttons = nullptr;
        if (mayTask) {
            buttons = new QWidget;
            auto* h = new QHBoxLayout(buttons);
            h->setContentsMargins(0, 0, 0, 0);
            auto* edit = iconButton(QStringLiteral("saved-route-edit-") + r.id(), QStringLiteral("edit"), QStringLiteral("Edit route"),
                                    nullptr, {.autoRaise = true});
            connect(edit, &QToolButton::clicked, this, [this, r] {
                if (onEdit_) onEdit_(r);
            });
            h->addWidget(edit);
            auto* del = iconButton(QStringLiteral("saved-route-delete-") + r.id(), QStringLiteral("delete"), QStringLiteral("Delete route"),
                                   nullptr, {.autoRaise = true});
            // The returned task is dropped here; a QCoro coroutine starts at once and runs on
            // without its handle.
            connect(del, &QToolButton::clicked, this, [this, r] { routeToolsDeleteRoute(this, repo_, r.id(), r.name()); });
            h->addWidget(del);
        }
        auto* row = routeToolsRow(QStringLiteral("saved-route-") + r.id(), QStringLiteral("route"), r.name(), r.label(), buttons);
        connect(row, &ListEntry::tapped, this, [this, r] {
            if (onShow_) onShow_(r);
        });
        body->addWidget(row);
    }
    body->columnLayout()->addStretch(1);
    return body;
}

// Three outcomes are possible: the LID of a preset or a typed one, "" for the next number of the
// base, and none when the sheet is dismissed. Callers must keep "" and none apart, as only none
// means that nothing was chosen.
QCoro::Task<std::optional<QString>> pickLid(QWidget* context, Repo& repo, QString current, QString legName)
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    auto* head = new QLabel(legName.isEmpty() ? QStringLiteral("LID of this leg") : QStringLiteral("LID of the leg to ") + legName, content);
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    v->addWidget(head);
    QPointer<BottomSheet> sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.75});
    const auto mark = [](ListEntry* row, bool selected) {
        row->setProperty("selected", selected);
        if (selected) row->setFrame(MapLook::current().accent, 1, MapLook::current().accent, 8);
    };
    auto* none = routeToolsRow(QStringLiteral("lid-none"), QStringLiteral("location_on"), QStringLiteral("Next number of the base"), {});
    mark(none, current.isEmpty());
    QObject::connect(none, &ListEntry::tapped, content, [sheet] {
        if (sheet) sheet->close(QString());
    });
    v->addWidget(none);
    auto* type = routeToolsRow(QStringLiteral("lid-type"), QStringLiteral("keyboard"), QStringLiteral("Type a LID"), {});
    QObject::connect(type, &ListEntry::tapped, content, [sheet, content, current] { routeToolsTypeLid(content, sheet, current); });
    v->addWidget(type);
    const QList<PickLidText::Row> rows = PickLidText::presetRows(repo);
    for (int i = 0; i < rows.size(); ++i) {
        // The object name uses the index and not the LID, because the same LID can occur in
        // several rows.
        auto* row = routeToolsRow(QStringLiteral("lid-preset-") + QString::number(i), QStringLiteral("bookmark"), rows[i].title, rows[i].subtitle);
        // The empty check keeps a preset without a LID from being marked together with the first
        // row. Several presets with the current LID are all marked.
        mark(row, !current.isEmpty() && rows[i].lid == current);
        QObject::connect(row, &ListEntry::tapped, content, [sheet, lid = rows[i].lid] {
            if (sheet) sheet->close(lid);
        });
        v->addWidget(row);
    }
    if (rows.isEmpty()) v->addWidget(routeToolsMuted(QStringLiteral("No LID presets yet (Admin › LID, or an activity's LIDs).")));
    const std::optional<QVariant> picked = co_await sheet->open();
    if (!picked) co_return std::nullopt;
    co_return picked->toString();
}

// The sheet hands back only the id. The route is looked up again after the wait, so the caller
// gets it as stored at that moment and not as it was when the row was made.
QCoro::Task<std::optional<PresetRoute>> pickPresetRoute(QWidget* context, Repo& repo)
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    auto* head = new QLabel(QStringLiteral("Saved routes"), content);
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    v->addWidget(head);
    QPointer<BottomSheet> sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.75});
    const QList<PresetRoute> routes = PresetRouteLookups::presetRoutes(repo);
    if (routes.isEmpty()) v->addWidget(routeToolsMuted(QStringLiteral("None yet. Draw a route and choose \"Save as route\".")));
    for (const PresetRoute& r : routes) {
        auto* row = routeToolsRow(QStringLiteral("route-") + r.id(), QStringLiteral("route"), r.name(), r.label());
        QObject::connect(row, &ListEntry::tapped, content, [sheet, id = r.id()] {
            if (sheet) sheet->close(id);
        });
        v->addWidget(row);
    }
    const std::optional<QVariant> picked = co_await sheet->open();
    if (!picked) co_return std::nullopt;
    co_return PresetRouteLookups::presetRoute(repo, picked->toString());
}

