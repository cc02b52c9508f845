// The whole program as a new user meets it: the demo company's creator (who may open every
// section) walks through every section of the navigation and the pages and sheets they open,
// in the day, night and NVIS looks, on a wide short window and on a narrow tall one. On each
// screen the texts must be readable and whole, every control must say what it is to a screen
// reader, a chosen chip must look chosen, a pushed page must have a way back, and building the
// screen must print no Qt warning; the navigation must reach every group at the smallest height. The walk leaves a contact sheet of every screen per
// look and size in the screenshot folder, for a person to look over the whole program at once.
#include "app_services_fixture.h"
#include "demo/demo_company.h"
#include "screen_walk/contact_sheet.h"
#include "screen_walk/screen_checks.h"
#include "services/flight_recorder.h"
#include "services/ui_prefs.h"
#include "ui/map/map_screen.h"
#include "ui/shell/root_app.h"
#include "ui/theme/display_theme.h"
#include "ui/today/today_choice.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/live_swap.h"
#include "ui/widgets/map_threads.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QThreadPool>
#include <QLineEdit>

#include <set>

using namespace ServiceTest;

namespace {

// What Qt prints while a screen is built: a warning there is a fault of the screen.
QStringList& heardWarnings()
{
    static QStringList list;
    return list;
}
bool listening = false;
QtMessageHandler previousHandler = nullptr;

void listen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // What the test machine itself lacks (a sound server, a window system) says nothing of
    // the screen.
    static const QStringList machine{QStringLiteral("propagateSizeHints"), QStringLiteral("does not support setParent"),
                                     QStringLiteral("pa_context_connect"), QStringLiteral("XDG_RUNTIME_DIR")};
    const bool ofTheMachine = std::any_of(machine.begin(), machine.end(), [&](const QString& m) { return message.contains(m); });
    if (listening && type != QtDebugMsg && type != QtInfoMsg && !ofTheMachine) heardWarnings() << message;
    if (previousHandler) previousHandler(type, context, message);
}

// A way to a page or sheet that a section opens: the controls pressed one after the other.
struct Route {
    const char* section;
    const char* name;
    QStringList presses;
    bool wideOnly = false;
    bool narrowOnly = false;
};

const std::vector<Route>& routes()
{
    static const std::vector<Route> list{
#include "screen_walk/screen_walk_routes.inc"
    };
    return list;
}

// The typing walk's own ways into pages with fields.
const std::vector<Route>& typingRoutes()
{
    static const std::vector<Route> list{
#include "screen_walk/typing_walk_routes.inc"
    };
    return list;
}

struct WalkCase {
    DisplayMode mode;
    QSize size;
};

std::string caseName(const testing::TestParamInfo<WalkCase>& info)
{
    return (key(info.param.mode) + QStringLiteral("_%1x%2").arg(info.param.size.width()).arg(info.param.size.height())).toStdString();
}

class ScreenWalk : public AppServicesOnServerTest, public testing::WithParamInterface<WalkCase> {
protected:
    void SetUp() override
    {
        if (!previousHandler) previousHandler = qInstallMessageHandler(listen);
    }
    void TearDown() override
    {
        closeEverything();
        root.reset();
        services.reset();
        applyDisplayTheme(ResolvedDisplay::night);
        UiTest::pump();
        AppServicesOnServerTest::TearDown();
    }

    // The demo company's user signed in on a window of the case's look and size; prepare runs
    // after the first sync (what the office changes meanwhile on the server), which another sync
    // brings in.
    void openAs(const std::string& username, const std::function<void(const QString& userId)>& prepare = {})
    {
        std::string userId;
        for (const DevServer::DemoUser& user : demoServer())
            if (user.username == username) userId = user.userId;
        ASSERT_FALSE(userId.empty());
        services = build();
        const QString link = QString::fromStdString(server->server().signInLink(userId));
        auto signedIn = finish(services->session().signInWithLink(link));
        ASSERT_NO_THROW(signedIn->get());
        auto synced = finish(services->sync().syncNow());
        ASSERT_TRUE(synced->done);
        if (prepare) {
            prepare(QString::fromStdString(userId));
            ASSERT_TRUE(finish(services->sync().syncNow())->done);
        }
        services->setFlightRecorder(new FlightRecorder(services->repo(), {}, {}));
        services->uiPrefs().setDisplayMode(GetParam().mode);
        root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo());
        AppScope::install(root.get(), services.get());
        root->resize(GetParam().size);
        root->show();
        // The window a person types into is the active one: a click gives a field the focus.
        QApplication::setActiveWindow(root.get());
        UiTest::pump(10);
        ASSERT_NE(root->shell(), nullptr);
    }
    void openAsCreator() { openAs("ada.creator"); }

    QString where() const
    {
        return key(GetParam().mode) + QStringLiteral(" %1x%2").arg(GetParam().size.width()).arg(GetParam().size.height());
    }

    // Pages, sheets, panels and dialogs opened on the way go; the shell stays.
    void closeEverything()
    {
        if (!root) return;
        for (int round = 0; round < 4; ++round) {
            for (BottomSheet* sheet : root->findChildren<BottomSheet*>())
                if (sheet->isVisible()) sheet->dismiss();
            for (PageStack* stack : root->findChildren<PageStack*>()) stack->popToRoot();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != root.get() && top->isVisible()) {
                    if (auto* dialog = qobject_cast<QDialog*>(top)) dialog->reject();
                    else top->close();
                }
            UiTest::pump(3);
        }
        // A dismissed sheet slides away before the next screen is looked at.
        UiTest::waitUntil([this] {
            const QList<BottomSheet*> sheets = root->findChildren<BottomSheet*>();
            return std::none_of(sheets.begin(), sheets.end(), [](BottomSheet* s) { return s->isVisible(); });
        }, 3000);
    }

    // Dialogs, sheets and menus opened from a page go; the page stays, with its other fields.
    void closeDialogs()
    {
        for (int round = 0; round < 3; ++round) {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            for (BottomSheet* sheet : root->findChildren<BottomSheet*>())
                if (sheet->isVisible()) sheet->dismiss();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != root.get() && top->isVisible()) {
                    if (auto* dialog = qobject_cast<QDialog*>(top)) dialog->reject();
                    else top->close();
                }
            UiTest::pump(3);
        }
        QApplication::setActiveWindow(root.get());
    }

    // Presses a control as a person does; a dialog that would wait for an answer is refused.
    // A name with "*" in it is the first control shown whose name matches it; "bar@Text" is the
    // tab of that text on a tab bar; "?name" scrolls to the widget once it is there, pressing
    // nothing (a part that a server's answer fills in below the fold); "+name" opens that folded
    // card if it is closed (a tap on its head would close it again on a later walk, as cards
    // remember their state for the program's life).
    bool press(QString name)
    {
        const bool onlyLook = name.startsWith(u'?');
        const bool unfold = name.startsWith(u'+');
        if (onlyLook || unfold) name.remove(0, 1);
        const QString tab = name.section(u'@', 1);
        name = name.section(u'@', 0, 0);
        const QRegularExpression whole(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(name).replace(QStringLiteral("\\*"), QStringLiteral(".*"))));
        QWidget* target = nullptr;
        const auto look = [&](QWidget* top) {
            for (QWidget* w : top->findChildren<QWidget*>())
                if (!target && !w->objectName().isEmpty() && whole.match(w->objectName()).hasMatch() &&
                    (onlyLook ? w->isVisible() : ScreenCheck::seenNow(w)))
                    target = w;
        };
        // As a person waits for a sheet that is still going to be out of the way.
        UiTest::waitUntil([&] {
            look(root.get());
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!target && top != root.get() && top->isVisible()) look(top);
            return target != nullptr;
        }, 3000);
        if (!target) return false;
        if (unfold) {
            auto* card = qobject_cast<SectionCard*>(target);
            if (!card) return false;
            card->setOpen(true);
            UiTest::pump(3);
            return true;
        }
        if (onlyLook) {
            for (QWidget* w = target->parentWidget(); w; w = w->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                    scroll->ensureWidgetVisible(target, 0, 0);
                    break;
                }
            UiTest::pump(3);
            return true;
        }
        QPoint at = target->rect().center();
        if (!tab.isEmpty()) {
            auto* bar = qobject_cast<QTabBar*>(target);
            int index = -1;
            for (int i = 0; bar && i < bar->count() && index < 0; ++i)
                if (bar->tabText(i) == tab) index = i;
            if (index < 0) return false;
            at = bar->tabRect(index).center();
        }
        // Only a dialog that holds the click until it is answered; one that opens beside the
        // window stays to be looked at.
        bool clicking = true;
        QTimer refuse;
        refuse.setInterval(100);
        QObject::connect(&refuse, &QTimer::timeout, [&clicking] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && clicking) dialog->reject();
        });
        refuse.start();
        if (auto* scroll = qobject_cast<QScrollArea*>(target->parentWidget() ? target->parentWidget()->parentWidget() : nullptr))
            scroll->ensureWidgetVisible(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        clicking = false;
        UiTest::pump(10);
        return true;
    }

    // The window's largest scroll area that scrolls, for the checks below the fold.
    QScrollArea* mainScroll() const
    {
        QScrollArea* best = nullptr;
        int bestArea = 0;
        for (QScrollArea* s : root->findChildren<QScrollArea*>()) {
            if (!ScreenCheck::seenNow(s) || s->verticalScrollBar()->maximum() <= 0) continue;
            const int area = s->width() * s->height();
            if (area > bestArea && s->objectName() != QLatin1String("side-bar-scroll")) {
                best = s;
                bestArea = area;
            }
        }
        return best;
    }

    // The window, the dialogs open over it, and the pictures that zoomable views show (a
    // widget drawn by a graphics view is a window of its own).
    QList<QWidget*> windows() const
    {
        QList<QWidget*> out{root.get()};
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != root.get() && top->isVisible() && qobject_cast<QDialog*>(top)) out << top;
        for (int i = 0; i < out.size(); ++i)
            for (QGraphicsView* view : out[i]->findChildren<QGraphicsView*>())
                if (ScreenCheck::seenNow(view) && view->scene())
                    for (QGraphicsItem* item : view->scene()->items())
                        if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item); proxy && proxy->isVisible() && proxy->widget())
                            out << proxy->widget();
        return out;
    }

    void checkScreen(const QString& screen)
    {
        QList<ScreenCheck::Finding> found;
        const auto runChecks = [&] {
            // What arrived last (a server's answer rebuilding a card) is laid out, as it is before
            // it is painted, so that a half-laid-out moment is not taken for a cut text.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (QWidget* w : windows())
                found << ScreenCheck::contrast(w) << ScreenCheck::clipping(w) << ScreenCheck::overlaps(w) << ScreenCheck::checkedLook(w)
                      << ScreenCheck::paintedLabels(w) << ScreenCheck::glyphs(w);
        };
        runChecks();
        found << ScreenCheck::backControls(root.get()) << ScreenCheck::unnamed(root.get());
        for (QWidget* w : windows()) {
            const QString name = w == root.get()                ? screen
                                 : qobject_cast<QDialog*>(w) != nullptr ? screen + QStringLiteral(" (dialog)")
                                                                        : screen + QStringLiteral(" (picture)");
            const QImage shot = w->grab().toImage();
            sheet.add(name, shot);
            // Each screen at full size as well, for a closer look.
            if (const QString dir = qEnvironmentVariable("BRENVALDA_WALK_SHOTS"); !dir.isEmpty())
                shot.save(dir + u'/' + QString(where() + u' ' + name).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]+")), QStringLiteral("_")) +
                          QStringLiteral(".png"));
        }
        // What lies below the fold, a few window heights down.
        // A server's answer arriving meanwhile may build the scrolled part anew, bar and all.
        if (QScrollArea* scroll = mainScroll()) {
            const QPointer<QScrollBar> bar = scroll->verticalScrollBar();
            for (int step = 1; step <= 3 && bar && bar->value() < bar->maximum(); ++step) {
                bar->setValue(bar->value() + bar->pageStep());
                UiTest::pump(2);
                runChecks();
            }
            if (bar) bar->setValue(0);
        }
        for (const ScreenCheck::Finding& f : found)
            if (!knownOpen(f)) problems << screen + QStringLiteral(": ") + ScreenCheck::describe({f});
    }

    // Builds a screen by the action and checks it; what Qt warns of meanwhile is a problem.
    void visit(const QString& screen, const std::function<bool()>& open)
    {
        heardWarnings().clear();
        listening = true;
        const bool opened = open();
        UiTest::pump(10);
        settleMaps();
        listening = false;
        if (!opened) {
            problems << screen + QStringLiteral(": the way there is gone");
            return;
        }
        for (const QString& w : heardWarnings()) problems << screen + QStringLiteral(": Qt warns: ") + w;
        if (qEnvironmentVariableIsSet("BRENVALDA_WALK_LIST")) listControls(screen);
        checkScreen(screen);
    }

    // The map shows its markers once the fleet's first answer is in, and is looked at then.
    void settleMaps() const
    {
        for (MapView* map : root->findChildren<MapView*>(QStringLiteral("map-view")))
            if (ScreenCheck::seenNow(map))
                UiTest::waitUntil([map] {
                    if (map->moving() || map->drawingShapes()) return false;
                    for (const MapLayer& layer : map->layers())
                        for (const MapMarker& marker : layer.markers)
                            if (map->markerBox(marker).intersects(QRectF(map->rect()))) return true;
                    return false;
                }, 3000);
        UiTest::pump(3);
    }

    // A map asks for its tiles as it paints and draws a parent tile, enlarged, until each comes:
    // every shown map gets each tile of its view into memory, in every layer, and its shapes
    // drawn, so that two pictures of a screen compare what the look draws, not what has come.
    void loadMapTiles() const
    {
        QList<QPointer<MapView>> maps;
        for (QWidget* w : windows())
            for (MapView* view : w->findChildren<MapView*>()) maps << view;
        for (const QPointer<MapView>& map : maps) {
            if (!map || !ScreenCheck::seenNow(map) || !map->isReady()) continue;
            QList<QPointer<MapTileLayer>> layers;
            for (MapTileLayer* layer : map->tileLayers()) layers << layer;
            for (const QPointer<MapTileLayer>& layer : layers)
                if (layer && map) UiTest::awaitTask(layer->load(map->camera(), QSizeF(map->size())));
            UiTest::waitUntil([map] { return !map || (!map->moving() && !map->drawingShapes()); }, 5000);
        }
        UiTest::waitUntil([] { return MapThreads::drawing()->activeThreadCount() == 0; }, 5000);
        UiTest::pump(3);
    }

    // For writing routes: the named controls a person could press on the screen.
    void listControls(const QString& screen) const
    {
        QStringList names;
        for (QWidget* w : root->findChildren<QWidget*>())
            if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<TapArea*>(w)) && !w->objectName().isEmpty() &&
                ScreenCheck::seenNow(w))
                names << w->objectName();
        names.removeDuplicates();
        fprintf(stderr, "== %s\n   %s\n", qPrintable(screen), qPrintable(names.join(u' ')));
    }

    // Faults known and left for their own change; each line says why.
    static bool knownOpen(const ScreenCheck::Finding& f)
    {
        static const QList<std::pair<QString, QString>> open{
#include "screen_walk/screen_walk_known.inc"
        };
        return std::any_of(open.begin(), open.end(), [&](const auto& k) {
            return f.kind == k.first && f.where.contains(k.second);
        });
    }

    std::unique_ptr<AppServices> services;
    std::unique_ptr<RootApp> root;
    ScreenWalkSheet::ContactSheet sheet;
    QStringList problems;
};

} // namespace

TEST_P(ScreenWalk, EveryScreenIsReadableAndUsable)
{
    openAsCreator();
    if (HasFatalFailure()) return;
    const bool wide = GetParam().size.width() >= Shell::ShellView::kWideFrom;
    const QList<Shell::Section> sections = root->shell()->sections();
    ASSERT_GT(sections.size(), 20) << "a creator sees every section";
    QStringList walked;
    for (const Shell::Section& section : sections) {
        const QString id = section.id;
        visit(id, [&] {
            root->shell()->select(id);
            return root->shell()->currentId() == id || !wide;
        });
        walked << id;
        for (const Route& route : routes()) {
            if (QLatin1String(route.section) != id || (route.wideOnly && !wide) || (route.narrowOnly && wide)) continue;
            visit(id + QStringLiteral(" › ") + QString::fromUtf8(route.name), [&] {
                for (const QString& name : route.presses)
                    if (!press(name)) return false;
                return true;
            });
            closeEverything();
            root->shell()->select(id);
            UiTest::pump(5);
        }
        closeEverything();
    }
    for (const Route& route : routes())
        if (wide || !route.wideOnly) {
            EXPECT_TRUE(walked.contains(QLatin1String(route.section))) << route.section << " is not in the navigation";
        }
    const QString saved = sheet.save(UiTest::screenshotDir() + QStringLiteral("/screen-walk-%1.png").arg(where().replace(u' ', u'-')));
    EXPECT_FALSE(saved.isEmpty());
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems in " << qPrintable(where()) << ":\n"
                                    << qPrintable(problems.join(u'\n'));
}

// Screens that look otherwise for a crew member than for the creator, in every look and size:
// her duty of today as a member of its crew, and the weather minima that she may read but not
// change.
TEST_P(ScreenWalk, ACrewMembersOwnScreensAreReadableAndUsable)
{
    openAs("anna.pilot");
    if (HasFatalFailure()) return;
    const bool wide = GetParam().size.width() >= Shell::ShellView::kWideFrom;
    QStringList ids;
    for (const Shell::Section& section : root->shell()->sections()) ids << section.id;
    for (const QString& id : {QStringLiteral("today"), QStringLiteral("wx-minima")}) {
        ASSERT_TRUE(ids.contains(id)) << qPrintable(id) << " is not in her navigation";
        visit(QStringLiteral("crew › ") + id, [&] {
            root->shell()->select(id);
            return root->shell()->currentId() == id || !wide;
        });
        if (id == QLatin1String("wx-minima")) {
            const QList<QLineEdit*> fields = root->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^wx-")));
            EXPECT_FALSE(fields.isEmpty());
            for (QLineEdit* field : fields) EXPECT_TRUE(field->isReadOnly()) << qPrintable(field->objectName()) << " can be changed by her";
        }
    }
    // Her duty closed before the shift ends: Today shows the card of the duty she is rostered on.
    const TodayChoice running = TodayChoice::of(services->repo(), services->uiPrefs(), QDateTime::fromMSecsSinceEpoch(services->repo().wallMillis()));
    ASSERT_TRUE(running.current.has_value()) << "the demo company gives her a running duty today";
    store(running.current->id().toStdString(), "duty",
          {{"closedAt", QDateTime::fromMSecsSinceEpoch(services->repo().wallMillis()).toUTC().toString(Qt::ISODateWithMs).toStdString()}});
    ASSERT_TRUE(finish(services->sync().syncNow())->done);
    visit(QStringLiteral("crew › today, her duty closed"), [&] {
        root->shell()->select(QStringLiteral("wx-minima"));
        UiTest::pump(2);
        root->shell()->select(QStringLiteral("today"));
        return root->shell()->currentId() == QLatin1String("today") || !wide;
    });
    if (wide) {
        const QWidget* card = root->findChild<QWidget*>(QStringLiteral("assigned-duty"));
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->findChildren<QWidget*>().isEmpty()) << "no card of her rostered duty";
    }
    EXPECT_FALSE(sheet.save(UiTest::screenshotDir() + QStringLiteral("/screen-walk-crew-%1.png").arg(where().replace(u' ', u'-'))).isEmpty());
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems in " << qPrintable(where()) << ":\n"
                                    << qPrintable(problems.join(u'\n'));
}

// The look changed while a screen is open (at the time the look turns, or by the person's
// choice) restyles it where it stands: no widget keeps a colour of the look before in a style
// or palette of its own, and the screen looks as it does when opened in the new look. One walk
// of the wide frame turns through every change of look, a section at a time.
TEST_P(ScreenWalk, AChangeOfLookRestylesTheOpenScreens)
{
    if (GetParam().mode != DisplayMode::night || GetParam().size.width() < Shell::ShellView::kWideFrom)
        GTEST_SKIP() << "one walk turns through all the looks";
    openAsCreator();
    if (HasFatalFailure()) return;
    const DisplayMode turns[] = {DisplayMode::day, DisplayMode::nvis, DisplayMode::night};
    int turn = 0;
    ResolvedDisplay before = ResolvedDisplay::night;
    const auto staleNow = [&] {
        QStringList out;
        for (QWidget* w : windows())
            for (const ScreenCheck::Finding& f : ScreenCheck::staleLook(w, buildDisplayTheme(before), displayThemeOf(root.get())))
                out << ScreenCheck::describe({f});
        return out;
    };
    // What the screen keeps of the look before, as a list of findings, and the change as words.
    const auto changeLook = [&] {
        before = displayThemeOf(root.get()).resolved;
        services->uiPrefs().setDisplayMode(turns[turn++ % 3]);
        UiTest::pump(10);
        const ResolvedDisplay now = displayThemeOf(root.get()).resolved;
        EXPECT_NE(before, now);
        return std::pair(QStringLiteral(" (%1 to %2)").arg(key(before), key(now)), staleNow());
    };
    // A colour that the screen opened anew in the look also has is its own in every look (a
    // red that is the same in all of them), not one kept from the look before.
    const auto report = [&](const QString& screen, const QString& change, const QStringList& stale, const QStringList& fresh) {
        for (const QString& f : stale)
            if (!fresh.contains(f)) problems << screen + change + QStringLiteral(": ") + f;
    };
    // The share of the window drawn otherwise than in a screen opened in the look.
    const auto differs = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return 100;
        int changed = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 40) ++changed;
            }
        return int(changed * 100LL / std::max<qint64>(1, qint64(a.width()) * a.height()));
    };
    // A copy: the shell builds its sections again as the look changes.
    const QList<Shell::Section> sections = root->shell()->sections();
    for (const Shell::Section& section : sections) {
        const QString id = section.id;
        root->shell()->select(id);
        UiTest::pump(10);
        const auto [change, stale] = changeLook();
        loadMapTiles();
        const QImage turned = root->grab().toImage();
        root->shell()->select(id == QLatin1String("home") ? QStringLiteral("settings") : QStringLiteral("home"));
        UiTest::pump(3);
        root->shell()->select(id);
        UiTest::pump(10);
        loadMapTiles();
        // A screen opened anew may wait a moment for the server's answer (the map for its
        // fleet) before it shows what the turned one shows.
        QImage fresh;
        int share = 100;
        UiTest::waitUntil([&] {
            fresh = root->grab().toImage();
            share = differs(turned, fresh);
            return share <= 2;
        }, 3000);
        report(id, change, stale, stale.isEmpty() ? QStringList() : staleNow());
        if (share > 2) {
            problems << id + change + QStringLiteral(": %1% of it is drawn otherwise than when opened in the look").arg(share);
            turned.save(UiTest::screenshotDir() + QStringLiteral("/look-turned-%1.png").arg(id));
            fresh.save(UiTest::screenshotDir() + QStringLiteral("/look-fresh-%1.png").arg(id));
        }
        for (const Route& route : routes()) {
            if (QLatin1String(route.section) != id || route.narrowOnly) continue;
            const QString screen = id + QStringLiteral(" › ") + QString::fromUtf8(route.name);
            const auto open = [&] {
                bool opened = true;
                for (const QString& name : route.presses) opened = opened && press(name);
                return opened;
            };
            const auto reopen = [&] {
                closeEverything();
                root->shell()->select(id);
                UiTest::pump(5);
            };
            if (open()) {
                const auto [routeChange, routeStale] = changeLook();
                QStringList fresh;
                if (!routeStale.isEmpty()) {
                    reopen();
                    if (open()) fresh = staleNow();
                }
                report(screen, routeChange, routeStale, fresh);
            } else {
                problems << screen + QStringLiteral(": the way there is gone");
            }
            reopen();
        }
    }
    static const QStringList knownStale{
#include "screen_walk/screen_walk_known_looks.inc"
    };
    problems.erase(std::remove_if(problems.begin(), problems.end(),
                                  [](const QString& p) { return knownStale.contains(p.section(QStringLiteral(" ("), 0, 0)); }),
                   problems.end());
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " screens kept the look before:\n" << qPrintable(problems.join(u'\n'));
}

// Typing as a person types, on every screen with a field, while another device's changes come
// in: first a wheel turn over every drop-down, spin box and slider the person has not focused,
// which changes none of them; then into a field, a pause in which the field saves itself and
// records arrive, another device of the person writing that very field, more typing and Tab.
// What was typed stays in that field (no other field receives it), the field keeps the focus
// through the save and the arrival and says what the other device wrote, Tab goes on to the
// next field rather than the field's own button, the page does not scroll away, and what the
// person typed last is what the server holds; the test-wide check fails when a store notice
// takes the focus from a text field.
TEST_P(ScreenWalk, TypingStaysInItsFieldWhileRecordsArrive)
{
    if (GetParam().mode != DisplayMode::night || GetParam().size.width() < Shell::ShellView::kWideFrom)
        GTEST_SKIP() << "one walk types into every screen";
    int touches = 0;
    int elsewhere = 0;
    int turns = 0;
    QString userId;
    std::shared_ptr<Device> otherDevice;
    // Another device of the person changes their record (which nearly every screen reads), and
    // this one synchronises.
    const auto otherDeviceWrites = [&] {
        store(userId.toStdString(), "user", {{"walkTouch", ++touches}});
        finish(services->sync().syncNow());
        UiTest::pump(3);
    };
    const auto editorsNow = [&] {
        QList<QWidget*> out;
        for (QWidget* w : root->findChildren<QWidget*>()) {
            auto* line = qobject_cast<QLineEdit*>(w);
            auto* multi = qobject_cast<QPlainTextEdit*>(w);
            if (!line && !multi) continue;
            if ((line && line->isReadOnly()) || (multi && multi->isReadOnly()) || !w->isEnabled() || !ScreenCheck::seenNow(w)) continue;
            // The map's search and the chat's composer are fields of their own kind (a search
            // and a message are not records).
            out << w;
        }
        return out;
    };
    const auto textOf = [](const QWidget* w) {
        if (auto* line = qobject_cast<const QLineEdit*>(w)) return line->text();
        if (auto* multi = qobject_cast<const QPlainTextEdit*>(w)) return multi->toPlainText();
        return QString();
    };
    // A wheel turn over each control that takes the wheel, none of them focused.
    const auto turnTheWheel = [&](const QString& screen) {
        const auto valueOf = [](QWidget* w) -> QString {
            if (auto* c = qobject_cast<QComboBox*>(w)) return QString::number(c->currentIndex()) + c->currentText();
            if (auto* b = qobject_cast<QAbstractSpinBox*>(w)) return b->text();
            if (auto* d = qobject_cast<QAbstractSlider*>(w)) return QString::number(d->value());
            return {};
        };
        QStringList paths;
        for (QWidget* w : root->findChildren<QWidget*>())
            if ((qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                 (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w))) &&
                w->isEnabled() && ScreenCheck::seenNow(w))
                paths << LiveSwap::pathOf(root.get(), w);
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        for (const QString& path : paths.mid(0, 12)) {
            QWidget* control = LiveSwap::find(root.get(), path);
            if (!control || !ScreenCheck::seenNow(control) || control->hasFocus()) continue;
            const QString before = valueOf(control);
            const QPointF at = QPointF(control->rect().center());
            QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            QApplication::sendEvent(control, &wheel);
            ++turns;
            UiTest::pump(2);
            const QString where = screen + QStringLiteral(" › ") + QString(path).replace(QChar(0x1f), QStringLiteral(" / "));
            if (QWidget* again = LiveSwap::find(root.get(), path); again && valueOf(again) != before)
                problems << where + QStringLiteral(": a wheel turn changed it from \"%1\" to \"%2\" without the focus").arg(before, valueOf(again));
            if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) closeDialogs();
        }
        UiTest::pump(3);
    };
    // The field of the store the editor's save wrote, from the outbox before and after it.
    struct Written {
        QString id, type, key, value;
    };
    const auto writtenBetween = [](const std::vector<SyncRecord>& before, const std::vector<SyncRecord>& after,
                                   const QString& typed) -> std::optional<Written> {
        for (const SyncRecord& now : after) {
            const SyncRecord* was = nullptr;
            for (const SyncRecord& b : before)
                if (b.id == now.id) was = &b;
            for (const auto& entry : now.fields()) {
                const FieldValue* earlier = was ? was->field(entry.key) : nullptr;
                if (earlier && earlier->t == entry.value.t) continue;
                const QString value = entry.value.v.is_string() ? toQString(entry.value.v.as_string()) : QString();
                if (value.contains(typed, Qt::CaseInsensitive)) return Written{now.id, now.type, entry.key, value};
            }
        }
        return std::nullopt;
    };
    const auto typeInto = [&](const QString& screen) {
        turnTheWheel(screen);
        QList<QWidget*> editors = editorsNow();
        // A handful spread over the page: the first, the last and some between.
        constexpr int kMost = 6;
        if (editors.size() > kMost) {
            QList<QWidget*> some;
            for (int i = 0; i < kMost; ++i) some << editors.at(i * (editors.size() - 1) / (kMost - 1));
            editors = some;
        }
        QStringList paths;
        for (QWidget* e : editors) paths << LiveSwap::pathOf(root.get(), e);
        for (const QString& path : paths) {
            QWidget* editor = LiveSwap::find(root.get(), path);
            if (!editor || !ScreenCheck::seenNow(editor)) continue;
            QHash<QString, QString> before;
            for (QWidget* e : editorsNow()) before.insert(LiveSwap::pathOf(root.get(), e), textOf(e));
            for (QWidget* w = editor->parentWidget(); w; w = w->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                    scroll->ensureWidgetVisible(editor);
                    break;
                }
            UiTest::pump(2);
            QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(4, editor->height() / 2));
            UiTest::pump(2);
            if (QApplication::activeModalWidget() || QApplication::focusWidget() != editor) {
                // A field that opens a picker instead of taking typing.
                closeDialogs();
                continue;
            }
            const QPointer<QWidget> typedIn = editor;
            QScrollArea* scroll = mainScroll();
            const QPointer<QScrollBar> bar = scroll ? scroll->verticalScrollBar() : nullptr;
            const int scrolled = bar ? bar->value() : 0;
            const bool digits = editor->inputMethodHints() & (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly | Qt::ImhDialableCharactersOnly);
            const QString first = digits ? QStringLiteral("12") : QStringLiteral("abc");
            const QString second = digits ? QStringLiteral("34") : QStringLiteral("def");
            QTest::keyClick(editor, Qt::Key_End);
            QTest::keyClicks(editor, first);
            const bool tookIt = textOf(editor).contains(first, Qt::CaseInsensitive);
            // The pause: a field that saves as one types does so now.
            QPointer<AutoField> autoField;
            for (QWidget* w = editor; w && !autoField; w = w->parentWidget()) autoField = qobject_cast<AutoField*>(w);
            const std::vector<SyncRecord> pendingBefore = services->repo().pendingPatches();
            if (autoField) autoField->commit();
            const std::optional<Written> written =
                autoField && tookIt ? writtenBetween(pendingBefore, services->repo().pendingPatches(), first) : std::nullopt;
            otherDeviceWrites();
            const QString where = screen + QStringLiteral(" › ") + QString(path).replace(QChar(0x1f), QStringLiteral(" / "));
            if (!typedIn || QApplication::focusWidget() != typedIn) {
                problems << where + QStringLiteral(": the save or the arrival took the field away");
                closeDialogs();
                continue;
            }
            if (bar && bar->value() != scrolled) problems << where + QStringLiteral(": the page scrolled from %1 to %2").arg(scrolled).arg(bar->value());
            // Another device of the person writes the very field, and another of the same record.
            QString theirs;
            if (written) {
                // What the person saved, written on: as readable for the field as what they typed.
                theirs = written->value + (digits ? QStringLiteral("9%1") : QStringLiteral("zq%1")).arg(++elsewhere);
                advance(1000);
                otherDevice->syncOnce();
                otherDevice->repo.patch(written->type, written->id, {{written->key, toJson(theirs)}});
                otherDevice->syncOnce();
                otherDevice->repo.patch(written->type, written->id, {{QStringLiteral("walkTouch"), ++touches}});
                otherDevice->syncOnce();
                finish(services->sync().syncNow());
                UiTest::pump(3);
                if (!typedIn || QApplication::focusWidget() != typedIn) {
                    problems << where + QStringLiteral(": the other device's value took the field away");
                    closeDialogs();
                    continue;
                }
                if (!textOf(typedIn).contains(first, Qt::CaseInsensitive))
                    problems << where + QStringLiteral(": the other device's value replaced the text being typed: \"%1\"").arg(textOf(typedIn));
                if (autoField && !autoField->changedElsewhere().value_or(QString()).contains(theirs, Qt::CaseInsensitive))
                    problems << where + QStringLiteral(": does not say what the other device wrote");
            }
            const QString fieldName = autoField ? autoField->objectName() : typedIn->objectName();
            QTest::keyClicks(typedIn, second);
            QTest::keyClick(typedIn, Qt::Key_Tab);
            UiTest::pump(3);
            // Tab goes to the next field, never to a button of the field just left.
            if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
                bool ownButton = !fieldName.isEmpty() && button->objectName().startsWith(fieldName + u'/');
                for (QWidget* w = button; w && !ownButton; w = w->parentWidget()) ownButton = qobject_cast<AutoField*>(w) != nullptr;
                if (ownButton) problems << where + QStringLiteral(": Tab stopped on the field's own button ") + button->objectName();
            }
            otherDeviceWrites();
            if (written) {
                finish(services->sync().syncNow());
                const std::optional<DevServer::StoredRecord> held = server->record(written->id.toStdString());
                const Json* field = held ? held->fields.if_contains(written->key.toStdString()) : nullptr;
                if (field && field->is_object() && field->as_object().if_contains("v") && field->as_object().at("v") == toJson(theirs))
                    problems << where + QStringLiteral(": the other device's value stayed over what the person typed after it");
            }
            if (QWidget* again = LiveSwap::find(root.get(), path); again && tookIt &&
                !textOf(again).contains(first + second, Qt::CaseInsensitive) && !textOf(again).contains(second, Qt::CaseInsensitive))
                problems << where + QStringLiteral(": holds \"%1\" after typing").arg(textOf(again));
            for (QWidget* e : editorsNow()) {
                const QString at = LiveSwap::pathOf(root.get(), e);
                if (at == path || !before.contains(at)) continue;
                if (textOf(e).contains(second, Qt::CaseInsensitive) && !before.value(at).contains(second, Qt::CaseInsensitive))
                    problems << where + QStringLiteral(": what was typed went into ") + QString(at).replace(QChar(0x1f), QStringLiteral(" / "));
            }
            closeDialogs();
        }
    };
    QSet<QString> opens;
    for (const char* username : {"ada.creator", "anna.pilot"}) {
        SCOPED_TRACE(username);
        openAs(username, [&](const QString& id) { userId = id; });
        if (HasFatalFailure()) return;
        // The person's other device, which writes the fields they type in.
        otherDevice = linkedDevice(userId.toStdString());
        const QList<Shell::Section> sections = root->shell()->sections();
        for (const Shell::Section& section : sections) {
            const QString id = section.id;
            root->shell()->select(id);
            UiTest::pump(10);
            settleMaps();
            typeInto(QString::fromLatin1(username) + u' ' + id);
            std::vector<Route> ways = routes();
            ways.insert(ways.end(), typingRoutes().begin(), typingRoutes().end());
            for (const Route& route : ways) {
                if (QLatin1String(route.section) != id || route.narrowOnly) continue;
                closeEverything();
                root->shell()->select(id);
                UiTest::pump(5);
                bool opened = true;
                for (const QString& name : route.presses) opened = opened && press(name);
                if (!opened) continue;
                opens.insert(QString::fromUtf8(route.name));
                typeInto(QString::fromLatin1(username) + u' ' + id + QStringLiteral(" › ") + QString::fromUtf8(route.name));
            }
            closeEverything();
        }
        closeEverything();
        root.reset();
        services.reset();
        otherDevice.reset();
        UiTest::pump();
        // The next person on a device of their own.
        dir = makeTestDir();
    }
    // The walk's own ways lead where they say for one of its people at least.
    for (const Route& route : typingRoutes()) EXPECT_TRUE(opens.contains(QString::fromUtf8(route.name))) << "the way to " << route.name << " is gone";
    // The walk did what it says: wheel turns over controls, and fields the other device wrote.
    EXPECT_GE(turns, 20);
    EXPECT_GE(elsewhere, 10);
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " screens lost typing:\n" << qPrintable(problems.join(u'\n'));
}

// Every group of the navigation can be reached at the smallest height of each frame: on the
// side bar of a wide window and in the More sheet of a narrow one.
TEST_P(ScreenWalk, TheNavigationReachesEveryGroup)
{
    openAsCreator();
    if (HasFatalFailure()) return;
    const bool wide = GetParam().size.width() >= Shell::ShellView::kWideFrom;
    QStringList unreachable;
    std::set<Shell::Group> groups;
    for (const Shell::Section& s : root->shell()->sections())
        if (!s.primary) groups.insert(s.group);
    if (wide) {
        for (Shell::Group group : groups) {
            auto* button = root->findChild<QWidget*>(QStringLiteral("group-") + key(group));
            if (!button) {
                unreachable << key(group) + QStringLiteral(": no button");
                continue;
            }
            // A person scrolls the bar to it with the wheel or its scroll bar.
            QScrollArea* scroll = nullptr;
            for (QWidget* w = button->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
            if (scroll) {
                scroll->ensureWidgetVisible(button, 0, 0);
                UiTest::pump(2);
                if (!ScreenCheck::seenNow(button) && scroll->verticalScrollBar()->maximum() > 0 &&
                    !scroll->verticalScrollBar()->isVisible())
                    unreachable << key(group) + QStringLiteral(": below the bar's end, with nothing that shows there is more");
            }
            if (!ScreenCheck::seenNow(button) || button->visibleRegion().boundingRect().size() != button->size())
                unreachable << key(group) + QStringLiteral(": not shown whole");
            for (const ScreenCheck::Finding& f : ScreenCheck::clipping(button))
                unreachable << key(group) + QStringLiteral(": ") + ScreenCheck::describe({f});
        }
    } else {
        ASSERT_TRUE(press(QStringLiteral("tab-more")));
        auto* sheetWidget = root->findChild<BottomSheet*>();
        ASSERT_NE(sheetWidget, nullptr);
        for (Shell::Group group : groups) {
            if (group == Shell::Group::map) continue; // the Map tab's own sheet
            auto* header = sheetWidget->findChild<QWidget*>(QStringLiteral("more-group-") + key(group));
            if (!header) unreachable << key(group) + QStringLiteral(": not in the More sheet");
        }
        sheet.add(QStringLiteral("more"), root->grab().toImage());
    }
    EXPECT_TRUE(unreachable.isEmpty()) << qPrintable(where()) << ":\n" << qPrintable(unreachable.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Looks, ScreenWalk,
                         testing::Values(WalkCase{DisplayMode::day, {1280, 720}}, WalkCase{DisplayMode::day, {700, 1000}},
                                         WalkCase{DisplayMode::night, {1280, 720}}, WalkCase{DisplayMode::night, {700, 1000}},
                                         WalkCase{DisplayMode::nvis, {1280, 720}}, WalkCase{DisplayMode::nvis, {700, 1000}}),
                         caseName);
