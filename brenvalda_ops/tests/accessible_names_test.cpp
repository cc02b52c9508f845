// What a screen reader meets on the main screens: a creator of the demo company walks through
// every section of the shell, and each control a person can press, type in or choose from must
// say what it is. The navigation's tabs are tabs with a selected state and read out their marks.
#include "app_services_fixture.h"
#include "demo/demo_company.h"
#include "services/app_services.h"
#include "services/flight_recorder.h"
#include "support/spoken_names.h"
#include "ui/shell/root_app.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/tap_area.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTest>
#include <QToolButton>

using namespace ServiceTest;

namespace {

using SpokenNames::isInteractiveControl;
using SpokenNames::spokenName;

// Where a control sits, by the keys of its parents, for the failure message.
QString describeControl(const QWidget* w)
{
    QStringList path;
    for (const QWidget* p = w; p && path.size() < 4; p = p->parentWidget())
        if (!p->objectName().isEmpty()) path.prepend(p->objectName());
    return QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" ") + path.join(QStringLiteral(" > "));
}

class AccessibleNamesTest : public SignedInAppTest {
protected:
    void openAs(const std::string& username)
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
        // The map watches the device's position through the recorder.
        services->setFlightRecorder(new FlightRecorder(services->repo(), {}, {}));
        root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo());
        AppScope::install(root.get(), services.get());
        root->resize(1400, 900);
        root->show();
        UiTest::pump();
        ASSERT_NE(root->shell(), nullptr);
    }
};

} // namespace

TEST_F(AccessibleNamesTest, EveryControlOfTheMainScreensSaysWhatItIs)
{
    openAs("ada.creator");
    QStringList unnamed;
    int walked = 0;
    const QList<Shell::Section> sections = root->shell()->sections();
    ASSERT_GT(sections.size(), 20) << "a creator sees every section";
    for (const Shell::Section& section : sections) {
        root->shell()->select(section.id);
        UiTest::pump(10);
        QHash<QString, int> rowActions;
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            // What Tab stops at says what it is, whatever its kind: no part of the layout takes
            // the focus unnamed.
            const bool tabStop = (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy() &&
                                 !qobject_cast<QScrollBar*>(w) && !w->objectName().startsWith(QLatin1String("qt_"));
            if (!isInteractiveControl(w) && !tabStop) continue;
            ++walked;
            const QString name = spokenName(w);
            if (name.isEmpty()) unnamed << section.id + QStringLiteral(": ") + describeControl(w);
            if (name == u"Edit" || name == u"Remove" || name == u"Delete") ++rowActions[name];
        }
        // Buttons of rows name what they act on: a list read out is not "Edit, Edit, Edit".
        for (auto it = rowActions.cbegin(); it != rowActions.cend(); ++it)
            if (it.value() > 1) unnamed << section.id + QStringLiteral(": ") + QString::number(it.value()) + " named \"" + it.key() + '"';
    }
    unnamed.removeDuplicates();
    EXPECT_GT(walked, 200);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.size() << " unnamed:\n" << qPrintable(unnamed.join(u'\n'));
}

TEST_F(AccessibleNamesTest, TheSideBarsEntriesAreTabsThatSayWhichIsSelectedAndWhatWaits)
{
    openAs("ada.creator");
    root->shell()->select(QStringLiteral("today"));
    UiTest::pump(10);
    auto* today = root->findChild<QWidget*>(QStringLiteral("rail-today"));
    auto* comms = root->findChild<QWidget*>(QStringLiteral("rail-comms"));
    ASSERT_NE(today, nullptr);
    ASSERT_NE(comms, nullptr);
    QAccessibleInterface* selected = QAccessible::queryAccessibleInterface(today);
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(comms);
    EXPECT_EQ(selected->role(), QAccessible::PageTab);
    EXPECT_EQ(selected->text(QAccessible::Name), "Duty");
    EXPECT_TRUE(selected->state().selectable);
    EXPECT_TRUE(selected->state().selected);
    EXPECT_FALSE(other->state().selected);
    ASSERT_NE(other->actionInterface(), nullptr);
    EXPECT_TRUE(other->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Every entry of the bar is told apart by its name (the Map section and the map pages' group).
    QStringList names;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisible() && (w->objectName().startsWith("rail-") || w->objectName().startsWith("group-")))
            names << spokenName(w);
    QStringList once = names;
    once.removeDuplicates();
    EXPECT_GT(names.size(), 8);
    EXPECT_EQ(names.size(), once.size()) << qPrintable(names.join(", "));
    EXPECT_TRUE(names.contains("Map")) << qPrintable(names.join(", "));

    // Pressed as a screen reader presses it, the tab opens its page.
    other->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    UiTest::pump(10);
    EXPECT_EQ(root->shell()->currentId(), "comms");

    // The For-you count is read out with the tab.
    const int open = [&] {
        for (const Shell::Section& s : root->shell()->sections())
            if (s.id == QLatin1String("foryou")) return s.badge;
        return -1;
    }();
    auto* forYou = root->findChild<QWidget*>(QStringLiteral("rail-foryou"));
    ASSERT_NE(forYou, nullptr);
    const QString description = QAccessible::queryAccessibleInterface(forYou)->text(QAccessible::Description);
    if (open > 0) EXPECT_EQ(description, QString::number(open) + " waiting");
    else EXPECT_TRUE(description.isEmpty());
}

// The first Tab in a fresh window reaches a control that says what it is, never an unnamed
// part of the layout.
TEST_F(AccessibleNamesTest, TheFirstTabLandsOnANamedControl)
{
    openAs("ada.creator");
    for (const char* section : {"today", "map", "comms"}) {
        root->shell()->select(QString::fromLatin1(section));
        UiTest::pump(10);
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        // As a person's click would: the platform need not activate a window on request.
        QApplication::setActiveWindow(root.get());
        QTest::keyClick(root.get(), Qt::Key_Tab);
        QWidget* first = QApplication::focusWidget();
        ASSERT_NE(first, nullptr) << section;
        EXPECT_TRUE(isInteractiveControl(first)) << section << ": " << qPrintable(describeControl(first));
        EXPECT_FALSE(spokenName(first).isEmpty()) << section << ": " << qPrintable(describeControl(first));
    }
}
