/*
 * Runs the widgets that draw from the store against a real Repo on a temporary database and a
 * shown window. A test writes through patch, mergeRemote or setUser, lets the event loop run with
 * settle, then compares build counts, listener counts or widget contents with those from before
 * the write. The order matters, because notices and rebuilds are queued: a count read before
 * settle would miss them. The later tests check stored pictures, avatars, the photo viewer and the
 * stamps of typed text in the same way.
 */
#include "services/repo.h"
#include "store_test_support.h"
#include "model/hlc.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/blob_image.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/photo_viewer.h"
#include "ui/widgets/repo_builder.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"
#include "ui/widgets/zoom_pan_image.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

using UiTest::pump;

namespace {

// A picture of one solid colour, so a test can check any pixel well inside it without caring how
// it was scaled.
QByteArray pngOf(QColor colour, QSize size = {40, 20})
{
    return TestPng::filled(size, colour, QImage::Format_ARGB32);
}

// Members are destroyed in reverse order of declaration: the window with its widgets first, then
// the store, then the directory holding the database file. A widget that still saves or reads
// while it goes therefore finds its store, so keep this order when adding members.
class RepoViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTestDir();
        RepoOptions options;
        options.path = dir->filePath(QStringLiteral("views.db"));
        repo = std::make_unique<Repo>(options);
        // The window is really shown, since a child's show() makes it visible only when its
        // parents are, and builders treat hidden and visible differently.
        window = UiTest::shownWindow(400, 300);
    }

    // Lets the store's change notice and queued rebuilds run, and stored blobs load.
    void settle()
    {
        // One pass is not enough: a change queues a notice, the notice queues a rebuild, and the
        // new content may queue work of its own. Each step can need a further pass.
        for (int i = 0; i < 20; ++i) pump(1);
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Repo> repo;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(RepoViews, RepoBuilderRebuildsOncePerBurstOfChanges)
{
    // Nothing wrote b1 before, so this patch also creates the record.
    repo->patch(QStringLiteral("base"), QStringLiteral("b1"), FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Ovest"))}});
    auto* builder = new RepoBuilder(*repo, [this] {
        const SyncRecord* base = repo->get(QStringLiteral("b1"));
        return new QLabel(base ? base->str("name").value_or(QString()) : QString());
    }, window.get());
    builder->show();
    settle();
    // Taken as a baseline after settling, because the patch above was still waiting to be
    // announced when the builder was shown. The checks below count from here and do not depend on
    // how many builds the start took.
    const int before = builder->builds();
    EXPECT_EQ(qobject_cast<QLabel*>(builder->content())->text(), QStringLiteral("Ovest"));

    // The event loop does not run between these three patches, so their notices merge: one more
    // build, which reads the last name, "Sud".
    for (const char* name : {"Nord", "Est", "Sud"})
        repo->patch(QStringLiteral("base"), QStringLiteral("b1"), FieldChanges{{QStringLiteral("name"), toJson(QString::fromLatin1(name))}});
    settle();
    EXPECT_EQ(builder->builds(), before + 1);
    EXPECT_EQ(qobject_cast<QLabel*>(builder->content())->text(), QStringLiteral("Sud"));

    // Hidden: no rebuild until shown again.
    builder->hide();
    // The change is missed while hidden and must be remembered, as the label still shows "Sud" at
    // this point.
    repo->patch(QStringLiteral("base"), QStringLiteral("b1"), FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Hidden"))}});
    settle();
    EXPECT_EQ(builder->builds(), before + 1);
    builder->show();
    // There is no settle between show() and this check, so the overdue rebuild has to happen
    // inside show() itself. Were it queued, the old text would appear first.
    EXPECT_EQ(qobject_cast<QLabel*>(builder->content())->text(), QStringLiteral("Hidden"));
}

// A page whose parts are each made in their place (the body by the page, the content by the
// builder, at every build): under the application's style sheet no widget of the content shown
// takes its style again after it was made, as one made elsewhere and then placed does, all of
// it, at every placing.
TEST_F(RepoViews, ContentMadeInItsPlaceTakesTheStyleSheetOnce)
{
    applyDisplayTheme(ResolvedDisplay::day);
    settle();
    // Without a style sheet in force the zero counts below would prove nothing.
    ASSERT_FALSE(qApp->styleSheet().isEmpty());
    // Counts style changes per watched object. Returning false lets the event go on to the widget,
    // so counting does not alter what is counted. An object never seen is absent from the hash,
    // and value() then gives 0.
    class StyleChanges : public QObject {
    public:
        QHash<QObject*, int> count;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::StyleChange) ++count[watched];
            return false;
        }
    } changes;
    // Each build points this at its new label. As a QPointer it turns null, rather than dangling,
    // when a rebuild deletes the label it pointed to.
    QPointer<QLabel> shown;
    RepoBuilder* builder = nullptr;
    auto* page = new PageScaffold(
        QStringLiteral("Bases"),
        [&](QWidget* parent) {
            builder = new RepoBuilder(
                *repo,
                [&](QWidget* in) {
                    // The box is given its parent on construction, and the label below is given
                    // the box. Creating either without a parent and placing it later would bring
                    // the second styling that this test counts.
                    auto* box = new QWidget(in);
                    const SyncRecord* base = repo->get(QStringLiteral("b1"));
                    shown = new QLabel(base ? base->str("name").value_or(QString()) : QString(), box);
                    // Installed once the label exists, so only style changes after its
                    // construction are counted.
                    shown->installEventFilter(&changes);
                    (new QVBoxLayout(box))->addWidget(shown);
                    return box;
                },
                parent);
            return builder;
        },
        window.get());
    page->show();
    settle();
    // A null pointer would also look up as 0 in the hash, so the check on the count means
    // something only once a label was built.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(builder->parentWidget(), page);
    EXPECT_EQ(changes.count.value(shown), 0) << "the first build's content was styled again";

    repo->patch(QStringLiteral("base"), QStringLiteral("b1"), FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Nord"))}});
    settle();
    // The first build found no b1 and showed an empty text. Reading "Nord" here shows that a
    // second build ran and that the count below is for its label.
    ASSERT_EQ(shown->text(), QStringLiteral("Nord"));
    EXPECT_EQ(changes.count.value(shown), 0) << "a rebuild's content was styled again";
}

TEST_F(RepoViews, RepoBuilderWatchingTypesRebuildsOnlyForThem)
{
    // The build function reads nothing from the store, so what rebuilds this builder is decided by
    // the types set on the next line.
    auto* builder = new RepoBuilder(*repo, [] { return new QLabel(); }, window.get());
    builder->setWatchedTypes({QStringLiteral("base")});
    builder->show();
    settle();
    const int before = builder->builds();
    repo->patch(QStringLiteral("duty"), QStringLiteral("d1"), FieldChanges{{QStringLiteral("date"), toJson(QStringLiteral("2024-05-01"))}});
    settle();
    EXPECT_EQ(builder->builds(), before) << "another type";
    // Two patches in one pass give one notice naming both types. One watched type among them is
    // enough to rebuild, and the duty beside it adds no second build.
    repo->patch(QStringLiteral("duty"), QStringLiteral("d1"), FieldChanges{{QStringLiteral("date"), toJson(QStringLiteral("2024-05-02"))}});
    repo->patch(QStringLiteral("base"), QStringLiteral("b1"), FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Nord"))}});
    settle();
    EXPECT_EQ(builder->builds(), before + 1);
    // A change of user is not a change of records, so the watched types do not filter it out.
    repo->setUser(QStringLiteral("u-anna"));
    settle();
    EXPECT_EQ(builder->builds(), before + 2) << "a change beside the records";
}

// Content that shows one record of a type with many (a duty) beside the types it lists.
TEST_F(RepoViews, RepoBuilderWatchingARecordRebuildsForItAndItsTypesOnly)
{
    auto* builder = new RepoBuilder(*repo, [] { return new QLabel(); }, window.get());
    // Types and ids are alternatives, not conditions that must both hold: d1 matches by id though
    // "duty" is not a watched type, and b1 matches by type though its id is not listed.
    builder->setWatched({.types = {QStringLiteral("base")}, .ids = {QStringLiteral("d1")}});
    builder->show();
    settle();
    const struct {
        const char* what;
        const char* type;
        const char* id;
        bool rebuilds;
    } cases[] = {
        {"another duty", "duty", "d2", false},
        {"the duty shown", "duty", "d1", true},
        {"a record of a watched type", "base", "b1", true},
        {"a record of another type", "leg", "l1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each row, since earlier rows may have added builds.
        const int before = builder->builds();
        repo->patch(QString::fromLatin1(c.type), QString::fromLatin1(c.id), FieldChanges{{QStringLiteral("n"), Json(before)}});
        settle();
        EXPECT_EQ(builder->builds(), before + (c.rebuilds ? 1 : 0));
    }
}

// Told nothing, a builder watches what its builds read: the types it listed, looked up by
// index or by id, and the records it asked for, also one that was not there yet. Changes made
// on this device rebuild it whatever they touch.
TEST_F(RepoViews, RepoBuilderToldNothingWatchesWhatItsBuildsRead)
{
    static const RecordIndexSpec& dutiesByDate = RecordIndexSpec::field(QStringLiteral("duty"), QStringLiteral("date"));
    bool readLegs = false;
    auto* builder = new RepoBuilder(*repo, [this, &readLegs] {
        // Every kind of read is used here: a list by type, a lookup by index and, below, a single
        // record by id. The sum goes into the label, which lets the test check the final content
        // too.
        int seen = int(repo->ofType(QStringLiteral("base")).size()) + int(repo->indexed(dutiesByDate, QStringLiteral("2024-05-01")).size());
        if (repo->get(QStringLiteral("p1"))) ++seen;
        // A build reads legs once only; they stay watched.
        if (!readLegs) seen += int(repo->ofType(QStringLiteral("leg")).size());
        readLegs = true;
        return new QLabel(QString::number(seen));
    }, window.get());
    builder->show();
    settle();
    // The rows build on each other, as the records stay in the store. The row for p1 also covers a
    // record that was asked for before it existed, and p2 shows that asking for one user does not
    // watch all users.
    const struct {
        const char* what;
        const char* type;
        const char* id;
        bool rebuilds;
    } cases[] = {
        {"a listed type", "base", "b1", true},
        {"a type looked up by index", "duty", "d1", true},
        {"the record asked for, new", "user", "p1", true},
        {"another record of its type", "user", "p2", false},
        {"a type read by an earlier build", "leg", "l1", true},
        {"a type never read", "fuelUplift", "f1", false},
    };
    std::int64_t stamp = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = builder->builds();
        SyncRecord arrived(QString::fromLatin1(c.id), QString::fromLatin1(c.type));
        // All the records carry the same date, which matters for d1: it has to fall on the day the
        // build looks up in order to be counted.
        arrived.setField(QStringLiteral("date"), FieldValue{toJson(QStringLiteral("2024-05-01")), Hlc{++stamp, 0, QStringLiteral("server")}.pack(), {}});
        // The records arrive as if from the server. A local patch would rebuild this builder in
        // each row, including those that expect no build.
        repo->mergeRemote({arrived});
        settle();
        EXPECT_EQ(builder->builds(), before + (c.rebuilds ? 1 : 0));
    }
    // One base, one duty on the day and the user p1 make 3. The leg l1 is not in the sum: the
    // first build alone counts legs, and there were none yet.
    EXPECT_EQ(qobject_cast<QLabel*>(builder->content())->text(), QStringLiteral("3"));
    int before = builder->builds();
    repo->setUser(QStringLiteral("u-anna"));
    settle();
    EXPECT_EQ(builder->builds(), before + 1) << "a change beside the records";
    before = builder->builds();
    // The same type as f1, which caused no build when it arrived from the server. Here it is
    // written locally, so the builder rebuilds although it never read that type.
    repo->patch(QStringLiteral("fuelUplift"), QStringLiteral("f2"), FieldChanges{{QStringLiteral("kg"), Json(40)}});
    settle();
    EXPECT_EQ(builder->builds(), before + 1) << "a change made here";

    // A builder inside the content watches its own reads, not the outer one.
    RepoBuilder* inner = nullptr;
    auto* outer = new RepoBuilder(*repo, [this, &inner] {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        inner = new RepoBuilder(*repo, [this] { return new QLabel(QString::number(repo->ofType(QStringLiteral("leg")).size())); });
        layout->addWidget(inner);
        // Read after the inner builder was made and placed, so the outer one must still be
        // recording its own reads at this point.
        repo->ofType(QStringLiteral("base"));
        return box;
    }, window.get());
    outer->show();
    settle();
    EXPECT_TRUE(outer->watched().types.contains(QStringLiteral("base")));
    // The inner builder's read of legs must not leak outwards, or each change to a leg would
    // rebuild the whole outer content and the inner builder with it.
    EXPECT_FALSE(outer->watched().types.contains(QStringLiteral("leg")));
    EXPECT_TRUE(inner->watched().types.contains(QStringLiteral("leg")));
}

TEST_F(RepoViews, ListenersHearOnlyTheNoticesOfWhatTheyRead)
{
    QObject context;
    int duties = 0, everything = 0;
    repo->onChanged(&context, {.types = {QStringLiteral("duty")}}, [&] { ++duties; });
    // An empty filter means no restriction: this listener hears the base, the duty and the change
    // of user, 3 notices in all, while the one above hears 2.
    repo->onChanged(&context, {}, [&] { ++everything; });
    repo->patch(QStringLiteral("base"), QStringLiteral("b1"), FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Nord"))}});
    settle();
    EXPECT_EQ(duties, 0);
    EXPECT_EQ(everything, 1);
    repo->patch(QStringLiteral("duty"), QStringLiteral("d1"), FieldChanges{{QStringLiteral("date"), toJson(QStringLiteral("2024-05-01"))}});
    settle();
    EXPECT_EQ(duties, 1);
    repo->setUser(QStringLiteral("u-anna"));
    settle();
    EXPECT_EQ(duties, 2) << "a change beside the records concerns every listener";
    EXPECT_EQ(everything, 3);
}

// A builder that lists a day's duties through the index builds again for a duty received for
// that day, also one that changed in place, and not for the duties of other days.
TEST_F(RepoViews, ABuilderReadingADayBuildsAgainForThatDayAlone)
{
    const RecordIndexSpec& byDate = RecordIndexSpec::field(QStringLiteral("duty"), QStringLiteral("date"));
    auto* builder = new RepoBuilder(*repo, [this, &byDate] {
        return new QLabel(QString::number(repo->indexed(byDate, QStringLiteral("2024-05-01")).size()));
    }, window.get());
    builder->show();
    settle();
    // Grows twice per step, so a later step carries a later stamp than any before it: the date of
    // d2 is stamped 4 in the second step and 10 in the last.
    qint64 stamp = 0;
    struct Step {
        const char* what;
        const char* id;
        const char* key;
        const char* value;
        bool builds;
    };
    // The day is matched against the record both before and after a change. In the third step the
    // date is untouched but the record lies on the day, so its new note counts. In the last step
    // d2 leaves the day, and the list must lose it. The fourth step moves d1 from one other day to
    // another, which concerns nobody here.
    const Step steps[] = {
        {"another day's duty", "d1", "date", "2024-05-02", false},
        {"the day's duty", "d2", "date", "2024-05-01", true},
        {"the day's duty changed in place", "d2", "note", "late", true},
        {"another day's duty changed", "d1", "date", "2024-05-03", false},
        {"the day's duty moved away", "d2", "date", "2024-05-04", true},
    };
    for (const Step& step : steps) {
        const int builds = builder->builds();
        SyncRecord arrived(QString::fromLatin1(step.id), QStringLiteral("duty"), ++stamp);
        arrived.setField(QString::fromLatin1(step.key),
                         FieldValue{toJson(QString::fromLatin1(step.value)), Hlc{++stamp, 0, QStringLiteral("server")}.pack(), {}});
        // Merged as received, because a change made locally would rebuild the builder whatever day
        // it touched.
        repo->mergeRemote({arrived});
        settle();
        EXPECT_EQ(builder->builds(), builds + (step.builds ? 1 : 0)) << step.what;
    }
}

// A sign-in in the same pass of the event loop as record changes: the one notice still tells
// the listeners of other types, and a bulk hold keeps it too.
TEST_F(RepoViews, ASignInMergedWithRecordChangesConcernsEveryListener)
{
    QObject context;
    int duties = 0;
    repo->onChanged(&context, {.types = {QStringLiteral("duty")}}, [&] { ++duties; });
    auto* builder = new RepoBuilder(*repo, [] { return new QLabel(); }, window.get());
    builder->setWatchedTypes({QStringLiteral("duty")});
    builder->show();
    settle();
    const int builds = builder->builds();
    // Alone, this patch would concern neither the listener nor the builder, which both watch
    // duties.
    repo->patch(QStringLiteral("base"), QStringLiteral("b1"), FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Nord"))}});
    repo->setUser(QStringLiteral("u-anna"));
    settle();
    // Exactly 1: the sign-in reaches the listener although the merged notice names only a base,
    // and it does not come as a second notice.
    EXPECT_EQ(duties, 1);
    EXPECT_EQ(builder->builds(), builds + 1);
    {
        // Notices are held until this object leaves its block, even though settle runs the event
        // loop inside it.
        Repo::BulkNotices hold(*repo);
        repo->setUser(QStringLiteral("u-marco"));
        std::vector<SyncRecord> page(1, SyncRecord(QStringLiteral("b2"), QStringLiteral("base")));
        page.front().setField(QStringLiteral("name"), FieldValue{toJson(QStringLiteral("Sud")), Hlc{1, 0, QStringLiteral("n")}.pack(), {}});
        // Merged after the sign-in, so adding a base to the held notice must not narrow it to
        // listeners of bases.
        repo->mergeRemote(page);
        settle();
    }
    settle();
    EXPECT_EQ(duties, 2);
    EXPECT_EQ(builder->builds(), builds + 2);
    // The next notice of records alone is theirs only.
    repo->patch(QStringLiteral("base"), QStringLiteral("b1"), FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Est"))}});
    settle();
    // Still 2: the mark that a notice concerns everyone was used up with the one before and must
    // not stick to the next.
    EXPECT_EQ(duties, 2);
    EXPECT_EQ(builder->builds(), builds + 2);
}

// Pages of a first synchronisation arrive in separate passes of the event loop; the screens
// hear of them once, with every record of the pages in that notice.
TEST_F(RepoViews, ABulkChangeGathersItsNoticesIntoOne)
{
    QStringList heard;
    // Each notice becomes one entry of the list. The set of changes is read while the signal is
    // being delivered, and the ids are sorted so that the joined text does not depend on the order
    // in which the store holds them.
    QObject::connect(repo.get(), &Repo::changed, [&] {
        QStringList ids(repo->changes().ids.begin(), repo->changes().ids.end());
        ids.sort();
        heard.append(ids.join(u','));
    });
    {
        Repo::BulkNotices outer(*repo);
        // Each page has its own settle, so without the hold these would be two notices.
        for (const char* id : {"d1", "d2"}) {
            std::vector<SyncRecord> page(1, SyncRecord(QString::fromLatin1(id), QStringLiteral("duty")));
            page.front().setField(QStringLiteral("date"), FieldValue{toJson(QStringLiteral("2024-05-01")), Hlc{1, 0, QStringLiteral("n")}.pack(), {}});
            repo->mergeRemote(page);
            settle();
        }
        {
            // Holds nest. The end of this inner one must not release what is gathered while the
            // outer one lasts. The patch under it also shows that local changes are held along
            // with received ones.
            Repo::BulkNotices inner(*repo);
            repo->patch(QStringLiteral("duty"), QStringLiteral("d3"), FieldChanges{{QStringLiteral("date"), toJson(QStringLiteral("2024-05-02"))}});
        }
        settle();
        EXPECT_TRUE(heard.isEmpty()) << "nothing while the outer hold lasts";
        EXPECT_TRUE(repo->holdsNotices());
    }
    settle();
    // One entry with three ids, rather than three entries: nothing was lost and nothing was
    // announced twice.
    EXPECT_EQ(heard, QStringList{QStringLiteral("d1,d2,d3")});
    EXPECT_FALSE(repo->holdsNotices());
    repo->patch(QStringLiteral("duty"), QStringLiteral("d4"), FieldChanges{{QStringLiteral("date"), toJson(QStringLiteral("2024-05-03"))}});
    settle();
    EXPECT_EQ(heard.size(), 2) << "once it ended, each change is heard again";
}

// A window outliving its store (a test's devices go before its windows) must not build from it.
TEST_F(RepoViews, RepoBuilderBuildsNothingOnceItsStoreIsGone)
{
    // Counted by the build function itself, so the result does not rest on the builder's own
    // counter.
    int builds = 0;
    auto* builder = new RepoBuilder(*repo, [&builds] { ++builds; return new QLabel(); }, window.get());
    builder->show();
    settle();
    ASSERT_EQ(builds, 1);
    repo->patch(QStringLiteral("base"), QStringLiteral("b1"), FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Nord"))}});
    repo.reset(); // the queued rebuild is still waiting
    settle();
    // After the queued rebuild, the other two ways to a build are tried: a direct call, and the
    // catching up on show() after being hidden.
    builder->rebuild();
    builder->hide();
    builder->show();
    EXPECT_EQ(builds, 1);
}

TEST_F(RepoViews, ATypingFieldInsideARebuildKeepsItsTextAndFocus)
{
    // Keyboard focus belongs to the active window, so without this hasFocus() below could not be
    // true.
    QApplication::setActiveWindow(window.get());
    Repo* store = repo.get();
    // The typed text passes from the old field to the new one through the store: the old field
    // saves to n1, then the build reads n1 into the new field. If the build came before the save,
    // the new field would start empty.
    auto* builder = new RepoBuilder(*store, [store] {
        const SyncRecord* r = store->get(QStringLiteral("n1"));
        auto* field = new AutoField(r ? r->str("text").value_or(QString()) : QString(), [store](const QString& text) {
            store->patch(QStringLiteral("note"), QStringLiteral("n1"), FieldChanges{{QStringLiteral("text"), toJson(text)}});
        });
        // A fixed name lets the test find the editor again in content that was built anew.
        field->editor()->setObjectName(QStringLiteral("note-text"));
        return field;
    }, window.get());
    builder->resize(300, 80);
    builder->show();
    auto* line = builder->findChild<QLineEdit*>(QStringLiteral("note-text"));
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("abc"));
    // Another device's change arrives while the user types: the rebuild saves the typing first.
    repo->patch(QStringLiteral("note"), QStringLiteral("other"), FieldChanges{{QStringLiteral("x"), Json(1)}});
    settle();
    // Looked up again, because the rebuild replaces the field and the earlier pointer may no
    // longer be valid.
    auto* again = builder->findChild<QLineEdit*>(QStringLiteral("note-text"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), QStringLiteral("abc"));
    EXPECT_TRUE(again->hasFocus());
    EXPECT_EQ(repo->get(QStringLiteral("n1"))->str("text"), QStringLiteral("abc"));
}

TEST_F(RepoViews, BlobImageShowsTheStoredPictureOrTheRightPlaceholder)
{
    const QString id = repo->addBlob(pngOf(Qt::red), QStringLiteral("image/png"));
    BlobImage cached(*repo, id, {.fit = ImageFit::fill, .width = 40, .height = 20});
    // Checked without running the event loop: a blob the store already holds is shown straight
    // from construction, with no flash of a placeholder.
    EXPECT_EQ(cached.state(), BlobImage::State::shown);
    EXPECT_EQ(cached.image().pixelColor(5, 5), QColor(Qt::red));

    // No id at all means there is no picture, which is a settled state. An id without a stored
    // blob, as below, first counts as loading and only then as failed, each with its own icon.
    BlobImage none(*repo, std::nullopt, {.width = 40, .height = 40});
    EXPECT_EQ(none.state(), BlobImage::State::none);
    EXPECT_EQ(none.placeholderIcon(), QStringLiteral("no_photography_outlined"));

    BlobImage missing(*repo, QString(64, QLatin1Char('a')), {.width = 40, .height = 40});
    EXPECT_EQ(missing.state(), BlobImage::State::loading);
    EXPECT_EQ(missing.placeholderIcon(), QStringLiteral("image_outlined"));
    EXPECT_TRUE(UiTest::waitUntil([&] { return missing.state() != BlobImage::State::loading; }));
    EXPECT_EQ(missing.state(), BlobImage::State::failed);
    EXPECT_EQ(missing.placeholderIcon(), QStringLiteral("cloud_off"));
}

TEST_F(RepoViews, PersonAvatarPhotoElseInitialsOnAGenderColour)
{
    struct Case { const char* first; const char* last; const char* name; const char* initials; };
    // Initials come from the first and last name when either is given, in capitals, else from the
    // first two words of the full name: "mario de luca" gives MD, not ML. A name of blanks alone
    // gives a question mark.
    for (const Case& c : {Case{"anna", "Rossi", "", "AR"}, Case{"", "Bianchi", "", "B"}, Case{"", "", "mario de luca", "MD"},
                          Case{"", "", "  ", "?"}})
        EXPECT_EQ(PersonAvatar::initialsOf(QString::fromUtf8(c.first), QString::fromUtf8(c.last), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.initials));
    EXPECT_NE(PersonAvatar::colourFor(QStringLiteral("male")), PersonAvatar::colourFor(QStringLiteral("female")));
    EXPECT_EQ(PersonAvatar::colourFor(std::nullopt), PersonAvatar::colourFor(QStringLiteral("other")));
    // The white initials read at 4.5:1 on each colour.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    for (const char* gender : {"male", "female", "other"})
        EXPECT_GE(1.05 / (luminance(PersonAvatar::colourFor(QString::fromLatin1(gender))) + 0.05), 4.5) << gender;

    // This record is never put into the store. The avatar takes the names from the record it is
    // given and needs the store for the photo's blob.
    SyncRecord person(QStringLiteral("u1"), QStringLiteral("user"));
    person.setField(QStringLiteral("firstName"), FieldValue{toJson(QStringLiteral("Anna")), QString(), std::nullopt});
    person.setField(QStringLiteral("lastName"), FieldValue{toJson(QStringLiteral("Rossi")), QString(), std::nullopt});
    PersonAvatar initials(*repo, &person, 40);
    EXPECT_EQ(initials.size(), QSize(40, 40));
    EXPECT_EQ(initials.initials(), QStringLiteral("AR"));
    EXPECT_FALSE(initials.showsPhoto());

    const QString photo = repo->addBlob(pngOf(Qt::green, {64, 64}), QStringLiteral("image/png"));
    person.setField(QStringLiteral("photo"), FieldValue{toJson(photo), QString(), std::nullopt});
    // A new avatar is made after the photo field was set, as the first one was built from the
    // record without it.
    PersonAvatar pictured(*repo, &person, 40);
    EXPECT_TRUE(pictured.showsPhoto());
    const QImage shot = pictured.grab().toImage();
    // The centre of the 40 by 40 avatar, away from any shaping at the edges. Green there means the
    // photo was really painted.
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::green));

    // Without a person the initials come from the fallback name.
    PersonAvatar guest(*repo, nullptr, 20, QStringLiteral("Guest Name"));
    EXPECT_EQ(guest.initials(), QStringLiteral("GN"));
    // The diameter is twice the radius, so 16 gives a width of 32. The window is passed as the
    // parent and so owns the avatar.
    EXPECT_EQ(PersonAvatar::withRadius(*repo, &person, 16, window.get())->width(), 32);
}

TEST_F(RepoViews, PhotoViewerIsPushedAndZoomsBetweenOneAndSixTimes)
{
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    auto* root = new QLabel(QStringLiteral("root"));
    stack->setRoot(root);
    stack->show();
    const QString id = repo->addBlob(pngOf(Qt::blue, {200, 100}), QStringLiteral("image/png"));
    // Opened from a widget inside the stack, not from the stack itself; the check on top() below
    // shows that the viewer landed on that same stack.
    ASSERT_TRUE(PhotoViewer::open(root, *repo, id, QStringLiteral("Damage, left skid")));
    pump();
    auto* viewer = qobject_cast<PhotoViewer*>(stack->top());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->findChild<QLabel*>(QStringLiteral("page-title"))->text(), QStringLiteral("Damage, left skid"));
    EXPECT_EQ(viewer->image()->state(), BlobImage::State::shown);

    // Requests far beyond both ends are cut to the range: 100 stops at 6 and 0.01 stops at 1.
    viewer->zoomAt({50, 50}, 100);
    EXPECT_DOUBLE_EQ(viewer->scale(), 6.0);
    viewer->zoomAt({50, 50}, 0.01);
    EXPECT_DOUBLE_EQ(viewer->scale(), 1.0);
    EXPECT_EQ(viewer->offset(), QPointF(0, 0)); // at scale 1 the photo cannot leave the view
    viewer->zoomAt({50, 50}, 2);
    EXPECT_DOUBLE_EQ(viewer->scale(), 2.0);
    // Sent to the viewport, as that is the widget of a scroll area that receives mouse events.
    // From a zoomed photo a double click goes back to scale 1.
    UiTest::doubleClick(viewer->zoom()->view()->viewport(), {50, 50});
    EXPECT_DOUBLE_EQ(viewer->scale(), 1.0);
}

TEST_F(RepoViews, AutoFieldStampsTheStoreWithTheTimeOfTyping)
{
    QApplication::setActiveWindow(window.get());
    // A clock moved by hand. The field reads it through a reference, so the test decides how much
    // time passes between typing and saving.
    qint64 now = 1'700'000'000'000;
    Repo* store = repo.get();
    auto* field = new AutoField(QString(), [store](const QString& text) {
        store->patch(QStringLiteral("note"), QStringLiteral("n2"), FieldChanges{{QStringLiteral("text"), toJson(text)}});
    }, {.clock = [&] { return now; }, .inputAt = storeInputAt(*store)}, window.get());
    field->show();
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), QStringLiteral("hi"));
    const qint64 typed = now;
    now += 5000; // saved much later than typed
    field->commit();
    // Read without settling: a patch is visible in the store at once, and only its notice is
    // queued.
    const FieldValue* value = repo->get(QStringLiteral("n2"))->field("text");
    ASSERT_NE(value, nullptr);
    // The typing time goes through the store's own conversion before comparing, as the stamp is in
    // the store's time. Had the moment of commit been used, the stamp would be 5000 ms later.
    EXPECT_EQ(Hlc::parse(value->t).atMillis, store->wallMillis(typed));
}
