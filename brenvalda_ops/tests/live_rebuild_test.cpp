// A page that rebuilds on store changes while the person works in it: what they type lands in
// the field they type in, the focus, the scroll and the open sections stay, and a rebuild waits
// while a button is held or a menu or a dialog is open.
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/keyed_parts.h"
#include "ui/widgets/live_swap.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using UiTest::pump;

namespace {

const QString kType = QStringLiteral("base");
const QStringList kKeys{QStringLiteral("name"), QStringLiteral("callsign"), QStringLiteral("url")};

class LiveRebuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTestDir();
        RepoOptions options;
        options.path = dir->filePath(QStringLiteral("live.db"));
        repo = std::make_unique<Repo>(options);
        window = UiTest::shownWindow(500, 400);
        auto* layout = new QVBoxLayout(window.get());
        outside = new QPushButton(QStringLiteral("Elsewhere"));
        layout->addWidget(outside);
        pump();
        QApplication::setActiveWindow(window.get());
    }

    void settle()
    {
        for (int i = 0; i < 20; ++i) pump(1);
    }

    QString stored(const QString& key) const
    {
        const SyncRecord* r = repo->get(id);
        return r ? r->str(key).value_or(QString()) : QString();
    }

    // Another device's change of the same record, as synchronisation brings it, stamped that
    // much after this device's clock.
    void arrives(const QString& key, const QString& value, qint64 aheadMillis = 60'000)
    {
        SyncRecord r(id, kType);
        r.setField(key, FieldValue{toJson(value), Hlc{repo->wallMillis() + aheadMillis, 0, QStringLiteral("other")}.pack(), {}});
        repo->mergeRemote({r});
    }

    // The fields of the base, unnamed alike as many screens build them, in a scrolling page with
    // a collapsible section below a tall filler; the page shows how often it was built.
    RepoBuilder* page()
    {
        auto* builder = new RepoBuilder(*repo, [this] {
            ++built;
            auto* body = new PageBody(480);
            const SyncRecord* r = repo->get(id);
            body->addWidget(new QLabel(QStringLiteral("Built %1").arg(built)));
            for (const QString& key : kKeys) {
                Repo* store = repo.get();
                body->addWidget(new AutoField(r ? r->str(key).value_or(QString()) : QString(), [store, key, id = id](const QString& v) {
                    store->patch(kType, id, FieldChanges{{key, toJson(v)}});
                }, {.inputAt = storeInputAt(*store)}));
            }
            auto* filler = new QWidget;
            filler->setMinimumHeight(900);
            body->addWidget(filler);
            auto* section = new SectionCard(QStringLiteral("More"), {.collapsible = true});
            section->addWidget(new QLabel(QStringLiteral("inside")));
            body->addWidget(section);
            auto* plain = new QLineEdit;
            plain->setObjectName(QStringLiteral("plain-editor"));
            body->addWidget(plain);
            return body;
        });
        window->layout()->addWidget(builder);
        builder->show();
        settle();
        return builder;
    }

    QList<AutoField*> fields(RepoBuilder* b) const { return b->content()->findChildren<AutoField*>(); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Repo> repo;
    std::unique_ptr<QWidget> window;
    QPushButton* outside = nullptr;
    QString id = QStringLiteral("b1");
    int built = 0;
};

// Typing, the field's own save, more typing and Tab, on each of three fields named alike, with
// and without another device writing the record meanwhile.
TEST_F(LiveRebuild, TypingAfterASaveOrAnArrivalStaysInItsField)
{
    for (const bool otherDevice : {false, true}) {
        for (int which = 0; which < kKeys.size(); ++which) {
            SCOPED_TRACE(QStringLiteral("field %1, %2").arg(which).arg(otherDevice ? "another device writing" : "alone").toStdString());
            id = QStringLiteral("b-%1-%2").arg(which).arg(otherDevice);
            RepoBuilder* builder = page();
            QLineEdit* editor = qobject_cast<QLineEdit*>(fields(builder).at(which)->editor());
            editor->setFocus();
            QTest::keyClicks(editor, QStringLiteral("abc"));
            fields(builder).at(which)->commit(); // the pause: the field saves itself
            if (otherDevice) arrives(kKeys.at((which + 1) % kKeys.size()), QStringLiteral("far"));
            const int before = built;
            settle();
            EXPECT_GT(built, before) << "the save rebuilt the page";
            EXPECT_EQ(QApplication::focusWidget(), editor) << "the same editor keeps the focus";
            QTest::keyClicks(editor, QStringLiteral("def"));
            QTest::keyClick(editor, Qt::Key_Tab);
            if (which + 1 < kKeys.size()) {
                EXPECT_EQ(QApplication::focusWidget(), fields(builder).at(which + 1)->editor()) << "Tab goes on to the next field, not " << (QApplication::focusWidget() ? LiveSwap::pathOf(window.get(), QApplication::focusWidget()).replace(QChar(0x1f), u'/').toStdString() : std::string("nowhere"));
            }
            settle();
            EXPECT_EQ(stored(kKeys.at(which)), QStringLiteral("abcdef"));
            for (int other = 0; other < kKeys.size(); ++other) {
                if (other != which && !(otherDevice && other == (which + 1) % kKeys.size())) {
                    EXPECT_EQ(stored(kKeys.at(other)), QString());
                }
            }
            delete builder;
        }
    }
}

// The page as the person left it: scrolled down, a section opened, the focus on a button.
TEST_F(LiveRebuild, ARebuildKeepsTheScrollTheOpenSectionAndTheFocus)
{
    RepoBuilder* builder = page();
    auto* section = builder->content()->findChild<SectionCard*>();
    section->setOpen(true);
    auto* scroll = qobject_cast<PageBody*>(builder->content())->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 300);
    scroll->setValue(300);
    arrives(QStringLiteral("name"), QStringLiteral("North"));
    const int before = built;
    settle();
    ASSERT_GT(built, before);
    EXPECT_EQ(qobject_cast<PageBody*>(builder->content())->verticalScrollBar()->value(), 300);
    EXPECT_TRUE(builder->content()->findChild<SectionCard*>()->isOpen());
    EXPECT_EQ(fields(builder).at(0)->text(), QStringLiteral("North"));
}

// What a person holds open or down keeps the page as it is until they let go.
TEST_F(LiveRebuild, ARebuildWaitsForTheButtonTheDialogAndWorkInProgress)
{
    RepoBuilder* builder = page();
    const struct {
        const char* what;
        std::function<std::function<void()>(QWidget* content)> hold; // returns the release
    } cases[] = {
        {"a button held down", [](QWidget* content) -> std::function<void()> {
             auto* label = content->findChild<QLabel*>();
             QTest::mousePress(label, Qt::LeftButton);
             return [label] { QTest::mouseRelease(label, Qt::LeftButton); };
         }},
        {"a dialog opened from the page", [](QWidget* content) -> std::function<void()> {
             auto* dialog = new QDialog(content);
             dialog->show();
             return [dialog, content] {
                 dialog->reject();
                 QApplication::setActiveWindow(content->window());
             };
         }},
        {"work in progress", [](QWidget* content) -> std::function<void()> {
             auto* label = content->findChild<QLabel*>();
             LiveSwap::setWorking(label, true);
             return [label] { LiveSwap::setWorking(label, false); };
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* content = builder->content();
        const auto release = c.hold(content);
        arrives(QStringLiteral("name"), QStringLiteral("N%1").arg(++n));
        settle();
        EXPECT_EQ(builder->content(), content) << "held";
        release();
        ASSERT_TRUE(UiTest::waitUntil([&] { return builder->content() != content; }, 3000)) << "rebuilt once let go";
        EXPECT_EQ(fields(builder).at(0)->text(), QStringLiteral("N%1").arg(n));
    }
}

// A plain editor (a search, a note saved when left) moves into the new content as it is, and is
// built afresh once the person leaves it.
TEST_F(LiveRebuild, APlainEditorBeingTypedInMovesAndIsBuiltAfreshOnceLeft)
{
    RepoBuilder* builder = page();
    auto* plain = builder->content()->findChild<QLineEdit*>(QStringLiteral("plain-editor"));
    plain->setFocus();
    QTest::keyClicks(plain, QStringLiteral("note"));
    QWidget* content = builder->content();
    arrives(QStringLiteral("name"), QStringLiteral("North"));
    settle();
    ASSERT_NE(builder->content(), content) << "the page rebuilt";
    EXPECT_EQ(builder->content()->findChild<QLineEdit*>(QStringLiteral("plain-editor")), plain);
    EXPECT_EQ(QApplication::focusWidget(), plain);
    EXPECT_EQ(plain->text(), QStringLiteral("note"));
    outside->setFocus();
    settle();
    EXPECT_NE(builder->content()->findChild<QLineEdit*>(QStringLiteral("plain-editor")), plain) << "built afresh";
}

// Values another device stores while the person types in that very field, each written after
// their last keystroke: their text stays, the field names the latest, and leaving saves the text
// as the later write.
TEST_F(LiveRebuild, AValueArrivingForTheFieldBeingTypedInIsToldNotTyped)
{
    RepoBuilder* builder = page();
    AutoField* field = fields(builder).at(1);
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), QStringLiteral("BRV"));
    for (const char* other : {"Lima", "Mike"}) {
        arrives(QStringLiteral("callsign"), QString::fromLatin1(other), 5'000);
        settle();
        EXPECT_EQ(field->text(), QStringLiteral("BRV"));
        ASSERT_TRUE(field->changedElsewhere());
        EXPECT_EQ(*field->changedElsewhere(), QString::fromLatin1(other));
        EXPECT_TRUE(field->helperLabel()->isVisible());
        EXPECT_TRUE(field->helperLabel()->text().contains(QString::fromLatin1(other)));
    }
    QTest::keyClick(field->editor(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(stored(QStringLiteral("callsign")), QStringLiteral("BRV"));
    EXPECT_EQ(fields(builder).at(1)->text(), QStringLiteral("BRV"));
    EXPECT_FALSE(fields(builder).at(1)->helperLabel()->text().contains(QStringLiteral("Mike")));
}

// A part of a column: a field named for its key.
KeyedParts::Part make(const QString& key)
{
    return KeyedParts::Part{key, [key] {
                                auto* edit = new QLineEdit(key);
                                edit->setObjectName(key);
                                return edit;
                            }};
}

// A column of parts by key: a part kept stays the same widget, in its place, through a new list.
TEST_F(LiveRebuild, KeyedPartsKeepWhatStaysAndWaitForAPartInUse)
{
    auto* box = new QWidget(window.get());
    auto* column = new QVBoxLayout(box);
    column->addStretch();
    window->layout()->addWidget(box);
    KeyedParts parts(column);
    ASSERT_TRUE(parts.set({make("a"), make("b"), make("c")}));
    QWidget* b = parts.part(QStringLiteral("b"));
    ASSERT_TRUE(parts.set({make("x"), make("b"), make("a")}));
    EXPECT_EQ(parts.part(QStringLiteral("b")), b);
    EXPECT_EQ(parts.keys(), (QStringList{"x", "b", "a"}));
    EXPECT_EQ(column->indexOf(b), 1);
    EXPECT_EQ(column->count(), 4) << "the stretch stays last";
    box->show();
    b->setFocus();
    EXPECT_FALSE(parts.set({make("x")})) << "b is being typed in";
    EXPECT_EQ(parts.part(QStringLiteral("b")), b);
    outside->setFocus();
    EXPECT_TRUE(parts.set({make("x")}));
    EXPECT_EQ(parts.keys(), (QStringList{"x"}));
}

// Takes the mouse releases as a drag does for its drop: no widget hears of them.
class ReleaseTaker : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::MouseButtonRelease; }
};

// A press from the window system holds the page until the window system says the button is up,
// also when a drag took the release and no widget heard of it.
TEST_F(LiveRebuild, APressHoldsUntilItsReleaseAlsoWhenADragTakesTheRelease)
{
    RepoBuilder* builder = page();
    QWidget* content = builder->content();
    auto* label = content->findChild<QLabel*>();
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPoint at = label->mapTo(window.get(), label->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    EXPECT_EQ(LiveSwap::holdOf(content), LiveSwap::Hold::pressed);
    arrives(QStringLiteral("name"), QStringLiteral("North"));
    settle();
    EXPECT_EQ(builder->content(), content) << "held while the button is down";
    {
        ReleaseTaker drag;
        qApp->installEventFilter(&drag);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
        qApp->removeEventFilter(&drag);
    }
    EXPECT_EQ(LiveSwap::holdOf(content), LiveSwap::Hold::none);
    ASSERT_TRUE(UiTest::waitUntil([&] { return builder->content() != content; }, 3000)) << "rebuilt once let go";
    EXPECT_EQ(fields(builder).at(0)->text(), QStringLiteral("North"));
}

// A part made or moved takes its place in the Tab order as it does on the page, between the
// parts around it and before what follows the column, not at the end of the window's chain.
TEST_F(LiveRebuild, APartMadeOrMovedTakesItsPlaceInTheTabOrder)
{
    auto* box = new QWidget(window.get());
    auto* column = new QVBoxLayout(box);
    column->addStretch();
    window->layout()->addWidget(box);
    auto* below = new QPushButton(QStringLiteral("Below"));
    below->setObjectName(QStringLiteral("below"));
    window->layout()->addWidget(below);
    box->show();
    KeyedParts parts(column);
    const auto tabOrder = [this] {
        QStringList names;
        for (QWidget* w = outside->nextInFocusChain(); w && w != outside; w = w->nextInFocusChain())
            if (w->focusPolicy() != Qt::NoFocus && !w->objectName().isEmpty()) names << w->objectName();
        return names;
    };
    const struct {
        const char* what;
        QStringList keys;
    } cases[] = {
        {"the first list", {"a", "c"}},
        {"one made between two", {"a", "b", "c"}},
        {"one made first", {"x", "a", "b", "c"}},
        {"one moved from last to first", {"c", "x", "a", "b"}},
        {"one made last", {"c", "x", "a", "b", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KeyedParts::Part> list;
        for (const QString& key : c.keys) list.push_back(make(key));
        ASSERT_TRUE(parts.set(list));
        EXPECT_EQ(tabOrder(), c.keys + QStringList{"below"});
    }
}

} // namespace

// A page rebuilt while the part around it is paused for a swap of its own (a part shown for the
// first time inside the new build of another): once that swap ends, the page paints again.
TEST_F(LiveRebuild, APageRebuiltWhileItsSurroundingsArePausedPaintsAgain)
{
    RepoBuilder* builder = page();
    QWidget* around = window.get();
    around->setUpdatesEnabled(false);
    arrives(QStringLiteral("name"), QStringLiteral("North"));
    builder->rebuild();
    around->setUpdatesEnabled(true);
    ASSERT_EQ(fields(builder).at(0)->text(), QStringLiteral("North"));
    for (QWidget* w : window->findChildren<QWidget*>())
        EXPECT_TRUE(w->updatesEnabled()) << w->metaObject()->className() << " stays paused";
}
