#include "services/app_services.h"
#include "services/secret_store.h"
#include "store_test_support.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/section_card.h"
#include "ui_test_support.h"

#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// One program as the window builds it: its own services, and a window under their scope.
struct Program {
    Program()
    {
        AppScope::install(window.get(), &services);
        new QVBoxLayout(window.get());
    }
    ~Program() { window.reset(); } // the window goes before the services it shows

    // The screen built from scratch, as a rebuild or a second visit does; the old one is gone.
    SectionCard* showScreen(const std::function<SectionCard*(QWidget* page)>& build)
    {
        delete page;
        page = new QWidget;
        auto* column = new QVBoxLayout(page);
        SectionCard* section = build(page);
        column->addWidget(section);
        column->addStretch();
        window->layout()->addWidget(page);
        UiTest::pump();
        return section;
    }

    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    MemorySecretStore secrets;
    AppServices services{AppServicesOptions{.databasePath = dir->filePath(QStringLiteral("brenvalda_ops.db")),
                                            .cacheFolder = dir->filePath(QStringLiteral("offline")),
                                            .secrets = &secrets,
                                            .watchPlatform = false}};
    std::unique_ptr<QWidget> window = UiTest::shownWindow();
    QWidget* page = nullptr;
};

} // namespace

// The journeys and many tests run programs one after another, and two at once, in one process:
// what a person opened in one program is the business of that program alone.
TEST(SectionMemory, EachProgramRemembersItsOwnOpenedSections)
{
    struct Case {
        const char* name;
        bool initiallyOpen;
        std::function<SectionCard*(QWidget* page)> build;
    };
    const Case cases[] = {
        {"a section made before it is placed", false,
         [](QWidget*) { return new CollapsibleSection(QStringLiteral("mission.documents"), QStringLiteral("Documents")); }},
        {"a section that starts open", true,
         [](QWidget*) {
             return new CollapsibleSection(QStringLiteral("mission.crew"), QStringLiteral("Crew and helicopter"), {.initiallyOpen = true});
         }},
        {"a section made inside its page", false,
         [](QWidget* page) { return new CollapsibleSection(QStringLiteral("mission.flights"), QStringLiteral("Flights"), {}, page); }},
        {"a card of a page with a keyed marker", false,
         [](QWidget* page) {
             markCollapsedSections(page, QStringLiteral("activity-editor"));
             return new SectionCard(QStringLiteral("Shift times"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_unique<Program>();
        SectionCard* section = first->showScreen(c.build);
        ASSERT_TRUE(section->isCollapsible());
        EXPECT_EQ(section->isOpen(), c.initiallyOpen);
        QTest::mouseClick(section->header(), Qt::LeftButton);
        ASSERT_EQ(section->isOpen(), !c.initiallyOpen);

        // Within the program the choice holds across a rebuild, over the screen's own start.
        section = first->showScreen(c.build);
        EXPECT_EQ(section->isOpen(), !c.initiallyOpen) << "rebuilt";

        // A second program running beside it starts as the screen says, and its choice stays its own.
        auto second = std::make_unique<Program>();
        SectionCard* other = second->showScreen(c.build);
        EXPECT_EQ(other->isOpen(), c.initiallyOpen) << "second program";
        QTest::mouseClick(other->header(), Qt::LeftButton);
        QTest::mouseClick(other->header(), Qt::LeftButton);
        EXPECT_EQ(first->showScreen(c.build)->isOpen(), !c.initiallyOpen) << "first program after the second chose";

        // Nor does a program started after the first has ended inherit anything.
        first.reset();
        second.reset();
        Program later;
        EXPECT_EQ(later.showScreen(c.build)->isOpen(), c.initiallyOpen) << "later program";
    }
}
