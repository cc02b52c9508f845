/*
 * Checks how a helicopter is pictured and credited, and how its configuration is picked, with real
 * widgets over a database in a temporary folder. The fixture's tests write rows with put(), read
 * them back through heli() and hand the result to the widget under test. Clicks and asynchronous
 * loading take effect in the event loop, so pump() or a wait stands between an action and its
 * check. Some tests also save screenshots, of which only the saving is checked.
 */
#include "model/lookups.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/theme/display_theme.h"
#include "ui/shared/fleet/configuration_window.h"
#include "ui/widgets/asset_image.h"
#include "ui/shared/fleet/config_symbols.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/shared/fleet/generated_helicopter_picture.h"
#include "ui/shared/fleet/heli_model_view.h"
#include "ui/shared/fleet/helicopter_look.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/shared/fleet/helicopter_picture_credit.h"
#include "ui/shared/fleet/helicopter_picture_viewer.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/zoom_pan_image.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"

#include <QCoro/QCoroTask>

#include <QBuffer>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// The least mass and balance data these tests need: one row with two stations, which gives the
// configuration window a cabin to draw.
JsonObject cabinMb()
{
    return JsonObject{{"emptyMass", 3200},
                      {"pilotArm", 3400},
                      {"rows", JsonArray{JsonObject{{"label", "Row 1"}, {"arm", 4300},
                                                    {"stations", JsonArray{JsonObject{{"id", "s1"}}, JsonObject{{"id", "s2"}}}}}}}};
}

// Without withMb the configuration has a name but no mass and balance data.
JsonObject config(const char* id, const char* name, bool withMb = true)
{
    JsonObject c{{"id", id}, {"name", name}};
    if (withMb) c["mb"] = cabinMb();
    return c;
}

class HelicopterViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder comes first because the database file is created inside it.
        dir = makeTestDir();
        RepoOptions options;
        options.path = dir->filePath("pictures.db");
        repo = std::make_unique<Repo>(options);
        window = UiTest::shownWindow(500, 600);
    }

    void put(const QString& type, const QString& id, const JsonObject& fields)
    {
        repo->patch(type, id, FieldChanges::fromJson(fields));
    }
    // The lookup result is dereferenced unchecked, so the id must have been written with put()
    // before.
    Helicopter heli(const QString& id) { return *Lookups::helicopter(*repo, id); }

    // Members are destroyed in reverse order: the widgets in the window go before the repo they
    // were built on, and the repo goes before the folder that holds its file.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Repo> repo;
    std::unique_ptr<QWidget> window;
};

// 40 by 25 has the same 8:5 shape as the 160 by 100 frames of the screenshot below.
QByteArray png()
{
    return TestPng::filled(QSize(40, 25), Qt::darkCyan, QImage::Format_ARGB32);
}

} // namespace

TEST(TypePicture, FindsTheRowByAnyKeyInsideTheModel)
{
    // The match ignores case and hyphens and may lie anywhere in the model: "aw-139" finds the
    // AW139 row, and "A109E Power" finds the AW109 one although the text never contains "AW109".
    EXPECT_EQ(TypePicture::of("A109E Power")->asset, "assets/helicopters/aw109.jpg");
    EXPECT_EQ(TypePicture::of("aw-139")->asset, "assets/helicopters/aw139.jpg");
    EXPECT_EQ(TypePicture::of("Leonardo AW169")->licence, "CC BY-SA 4.0");
    EXPECT_FALSE(TypePicture::of(""));
    EXPECT_FALSE(TypePicture::of("EC135"));
    // A model made of separators alone must find nothing, just like the empty one; otherwise it
    // would match the first row at hand.
    EXPECT_FALSE(TypePicture::of(" - "));
    EXPECT_EQ(TypePicture::all()[2].line(), "Photo: Brenvalda Ops, CC BY 4.0") << "the program's own picture names no archive";
    // A copy, so the shared table stays as it is. Setting the page is all it takes for the
    // archive's name to be added to the line.
    TypePicture fromArchive = TypePicture::all()[2];
    fromArchive.page = "https://example.org/file";
    EXPECT_EQ(fromArchive.line(), "Photo: Brenvalda Ops, CC BY 4.0, Wikimedia Commons");
    EXPECT_TRUE(hasSkids("EC-135 T3"));
    EXPECT_FALSE(hasSkids("AW139"));
}

TEST_F(HelicopterViews, CreditTellsWhereThePictureComesFrom)
{
    put("heliType", "t139", {{"name", "AW139"}});
    // h1 to h3 differ in what the online search has looked for. In h1 the searched registration
    // equals the helicopter's own once case and the trailing space are ignored, so the search is
    // over. In h2 it was made for another registration and in h3 there was none, so both are still
    // to be searched.
    put("helicopter", "h1", {{"typeId", "t139"}, {"registration", "i-abcd "}, {"photoLookup", JsonObject{{"registration", "I-ABCD"}}}});
    put("helicopter", "h2", {{"typeId", "t139"}, {"registration", "i-abcd"}, {"photoLookup", JsonObject{{"registration", "I-XYZW"}}}});
    put("helicopter", "h3", {{"typeId", "t139"}, {"registration", "I-ABCD"}});
    put("helicopter", "h4", {{"registration", "I-EFGH"}, {"model", "EC135"}});
    put("helicopter", "h5", {{"registration", "I-EFGH"}});
    // h6 has an author and a page just as h7 does, but its lookup is marked manual and its source
    // has no licence; it must be credited as an own picture, without naming the author.
    put("helicopter", "h6", {{"photo", "blob-1"}, {"photoLookup", JsonObject{{"status", "manual"}}},
                             {"photoSource", JsonObject{{"author", "A. Person"}, {"page", "https://example.org/p"}}}});
    put("helicopter", "h7", {{"photo", "blob-1"},
                             {"photoSource", JsonObject{{"author", "A. Person"}, {"license", "CC0"}, {"page", "https://example.org/p"}}}});
    put("helicopter", "h8", {{"photo", "blob-1"}});

    const QString line = "Photo: Brenvalda Ops, CC BY-SA 4.0";
    EXPECT_EQ(pictureCredit(heli("h1"))->text, "Photo of the AW139 type (no photo of I-ABCD online). " + line);
    EXPECT_EQ(pictureCredit(heli("h2"))->text, "Photo of the AW139 type (a photo of I-ABCD is searched online). " + line);
    EXPECT_EQ(pictureCredit(heli("h3"))->text, "Photo of the AW139 type (a photo of I-ABCD is searched online). " + line);
    EXPECT_EQ(pictureCredit(heli("h4"))->text, "Generated picture - there is no photo of I-EFGH or of the EC135 type.");
    EXPECT_EQ(pictureCredit(heli("h5"))->text, "Generated picture - enter the type to show its photo.");
    EXPECT_EQ(pictureCredit(heli("h6"))->text, "Own picture.");
    EXPECT_EQ(pictureCredit(heli("h7"))->text, "Photo: A. Person, CC0, Wikimedia Commons");
    EXPECT_EQ(pictureCredit(heli("h7"))->link, "https://example.org/p");
    // A photo with neither a source nor a lookup gets no credit at all, rather than an empty one.
    EXPECT_FALSE(pictureCredit(heli("h8")));

    HelicopterPictureCredit linked(heli("h7"), Qt::white);
    EXPECT_TRUE(linked.openExternalLinks());
    EXPECT_TRUE(linked.text().contains("href=\"https://example.org/p\""));
    // With nothing to link to, the label is plain text, so markup typed into a registration or
    // model would be shown literally.
    HelicopterPictureCredit plain(heli("h4"), Qt::white);
    EXPECT_EQ(plain.textFormat(), Qt::PlainText);
}

TEST_F(HelicopterViews, CreditLinksOnlyToWebPages)
{
    struct Case {
        const char* page;
        const char* link; // "" when the credit must be plain text
    };
    const Case cases[] = {
        {"https://example.org/p", "https://example.org/p"},
        {"HTTP://example.org/wiki/File:A.jpg", "http://example.org/wiki/File:A.jpg"},
        {"https://example.org/wiki/File:My photo.jpg", "https://example.org/wiki/File:My%20photo.jpg"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"data:text/html,<b>x</b>", ""},
        {" JavaScript://example.org/%0Aalert(1)", ""},
        {"ftp://example.org/p", ""},
        {"mailto:someone@example.org", ""},
        {"https://", ""},
        {"example.org/p", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The same helicopter is patched in each round and read anew by heli(), so the credit
        // follows the page just written.
        put("helicopter", "h1", {{"photo", "blob-1"},
                                 {"photoSource", JsonObject{{"author", "A. Person"}, {"license", "CC0"}, {"page", c.page}}}});
        EXPECT_EQ(pictureCredit(heli("h1"))->link, QString::fromUtf8(c.link));
        HelicopterPictureCredit credit(heli("h1"), Qt::white);
        if (*c.link) {
            EXPECT_EQ(credit.textFormat(), Qt::RichText);
            EXPECT_TRUE(credit.openExternalLinks());
            EXPECT_TRUE(credit.text().contains("href=\"" + QString::fromUtf8(c.link) + "\""));
        } else {
            // A refused page costs the credit its link only: the wording, archive name included,
            // stays the same.
            EXPECT_EQ(credit.textFormat(), Qt::PlainText);
            EXPECT_FALSE(credit.openExternalLinks());
            EXPECT_EQ(credit.text(), "Photo: A. Person, CC0, Wikimedia Commons");
        }
    }
}

TEST_F(HelicopterViews, PictureFallsBackFromOwnPhotoToTypePhotoToDrawing)
{
    const QString blob = repo->addBlob(png(), "image/png");
    put("base", "b1", {{"name", "Ovest"}, {"callsign", "Drago 1"}});
    put("heliType", "t169", {{"name", "AW169"}});
    // This blob id was never added to the repo, so the photo cannot be loaded, yet the helicopter
    // does name one.
    put("helicopter", "own", {{"typeId", "t169"}, {"photo", "not-on-this-device"}});
    put("helicopter", "typed", {{"typeId", "t169"}, {"registration", "I-AAAA"}});
    put("helicopter", "drawn", {{"registration", "I-BBBB"}, {"model", "EC135"}, {"baseId", "b1"}});
    put("helicopter", "stored", {{"registration", "I-CCCC"}, {"photo", toJson(blob)}});

    HelicopterPicture own(*repo, heli("own"));
    EXPECT_EQ(own.source(), HelicopterPicture::Source::ownPhoto); // never the type photo while loading
    HelicopterPicture typed(*repo, heli("typed"));
    EXPECT_EQ(typed.source(), HelicopterPicture::Source::typePhoto);
    // The cast relies on the source checked just before: a type photo is shown by an AssetImage, a
    // generated picture by a GeneratedHelicopterPicture.
    EXPECT_FALSE(static_cast<AssetImage*>(typed.view())->image().isNull());
    HelicopterPicture drawn(*repo, heli("drawn"));
    ASSERT_EQ(drawn.source(), HelicopterPicture::Source::generated);
    // The callsign is not stored on the helicopter: it comes from base b1 through baseId.
    const auto& inputs = static_cast<GeneratedHelicopterPicture*>(drawn.view())->inputs();
    EXPECT_EQ(inputs.callsign, "Drago 1");
    EXPECT_EQ(inputs.registration, "I-BBBB");
    EXPECT_TRUE(drawn.hasHeightForWidth());
    // The 8:5 shape gives 320 * 5 / 8 = 200. Once a height is given, as below, the width no longer
    // decides it.
    EXPECT_EQ(drawn.heightForWidth(320), 200);
    HelicopterPicture sized(*repo, heli("drawn"), {.width = 200, .height = 90});
    EXPECT_FALSE(sized.hasHeightForWidth());

    // Screenshots of the three kinds side by side.
    applyDisplayTheme(ResolvedDisplay::day);
    auto* row = new QWidget(window.get());
    row->setGeometry(0, 0, 500, 140);
    int x = 0;
    // Three pictures of 160 with gaps of 8 take 3 * 168 - 8 = 496, which fits the row's 500.
    for (const char* id : {"stored", "typed", "drawn"}) {
        auto* picture = new HelicopterPicture(*repo, heli(id), {.width = 160, .height = 100, .fit = ImageFit::cover}, row);
        picture->setGeometry(x, 0, 160, 100);
        auto* credit = new HelicopterPictureCredit(heli(id), Qt::black, row);
        credit->setGeometry(x, 102, 160, 38);
        x += 168;
    }
    row->show();
    // The stored photo is loaded asynchronously, so grabbing at once could save a picture without
    // it. Only "stored" has a photo, which makes its BlobImage the one found here.
    UiTest::waitUntil([&] { return row->findChild<BlobImage*>()->state() == BlobImage::State::shown; });
    pump();
    EXPECT_TRUE(row->grab().save(UiTest::screenshotDir() + "/helicopter-pictures.png"));
}

TEST(ConfigSymbols, GroupsInTableOrderOrTheEmptyText)
{
    // The groups are found in any case and between any separators, and come back in the table's
    // own spelling: HOIST becomes Hoist.
    const auto symbols = configSymbols("HEMS + HOIST NVG");
    ASSERT_EQ(symbols.size(), 3);
    EXPECT_EQ(symbols[0], std::make_pair(QString("local_hospital"), QString("HEMS")));
    EXPECT_EQ(symbols[1], std::make_pair(QString("vertical_align_bottom"), QString("Hoist")));
    EXPECT_EQ(symbols[2], std::make_pair(QString("nightlight_round"), QString("NVG")));
    // A group the table does not know still gets an icon, the general one.
    EXPECT_EQ(configSymbolIcon("Jet pack"), "tune");

    ConfigSymbols basic("Basic config", {.emptyText = QStringLiteral("Basic")});
    ASSERT_NE(basic.findChild<QLabel*>("config-empty"), nullptr);
    EXPECT_EQ(basic.findChild<QLabel*>("config-empty")->text(), "Basic");
    // Without an empty text there is nothing to show, and the widget must take no room in its
    // layout.
    ConfigSymbols nothing("Basic config");
    EXPECT_EQ(nothing.size(), QSize(0, 0));
    ConfigSymbols chips("Medical hoist", {.size = 16, .colour = QColor(Qt::red), .chips = true});
    EXPECT_EQ(chips.findChildren<QWidget*>("config-chip").size(), 2);
}

TEST(DutyHeliMark, KeepsItsFirstColour)
{
    applyDisplayTheme(ResolvedDisplay::night);
    // Two readings are compared instead of one reading with a fixed colour, so the test holds even
    // when another test in the same process asked for the colour first.
    const QColor first = DutyHeliMark::color();
    applyDisplayTheme(ResolvedDisplay::nvis);
    EXPECT_EQ(DutyHeliMark::color(), first);
    DutyHeliMark plain(18);
    DutyHeliMark labelled(18, true);
    EXPECT_EQ(plain.sizeHint(), QSize(18, 18));
    EXPECT_GT(labelled.sizeHint().width(), 40);
    EXPECT_EQ(labelled.toolTip(), "Helicopter of your duty");
}

TEST_F(HelicopterViews, ModelViewShowsItsStartErrorOrThePage)
{
    // This view must be made before a page starter is set for the repo below, since it is the
    // failing start that is checked here.
    auto* failed = new HeliModelView(*repo, "aw169", 170, window.get());
    pump();
    ASSERT_TRUE(failed->startError());
    EXPECT_EQ(failed->findChild<QLabel*>("model-error")->text(), "The 3D model could not start: WebView2 is not installed");
    EXPECT_EQ(failed->page(), nullptr);

    HeliModelView::pageStarter(*repo) = [](const QString& id, QWidget* parent, QString*) {
        auto* page = new QLabel("3D " + id, parent);
        page->setObjectName("fake-page");
        return page;
    };
    // The type's model3d value is what offers the 3D view; the EC135 type below has none, and so
    // gets no bar to switch with.
    put("heliType", "t169", {{"name", "AW169"}, {"model3d", "aw169"}});
    put("helicopter", "h1", {{"typeId", "t169"}, {"registration", "I-AAAA"}});
    auto* look = new HelicopterLook(*repo, heli("h1"), 170, window.get());
    look->resize(400, 220);
    look->show();
    pump();
    ASSERT_NE(look->switchBar(), nullptr);
    EXPECT_EQ(look->switchBar()->objectName(), "picture-or-3d");
    EXPECT_NE(qobject_cast<HelicopterPicture*>(look->view()), nullptr);
    QTest::mouseClick(look->findChild<QPushButton*>("look-model"), Qt::LeftButton);
    pump();
    // The click replaces the shown view, so it has to be asked for again; the pointer checked
    // before the click is for the picture.
    auto* model = qobject_cast<HeliModelView*>(look->view());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->objectName(), "heli-model-aw169");
    EXPECT_TRUE(model->isReady());

    put("heliType", "t9", {{"name", "EC135"}});
    put("helicopter", "h2", {{"typeId", "t9"}});
    HelicopterLook noModel(*repo, heli("h2"));
    EXPECT_EQ(noModel.switchBar(), nullptr);
}

TEST_F(HelicopterViews, ConfigurationWindowPicksTheConfigurationOfTheChosenGroups)
{
    // The combinations and the configurations do not match one to one: Hoist alone is a valid
    // combination with no configuration of its own, and Passengers has a configuration without
    // mass and balance data. The clicks below go through these cases in turn.
    put("heliType", "t169", {{"name", "AW169"},
                             {"configs", JsonArray{config("hems", "HEMS"), config("hoist", "HEMS hoist"),
                                                   config("pax", "Passengers", false)}},
                             {"validCombos", JsonArray{"HEMS", "HEMS|Hoist", "Passengers", "Hoist"}}});
    put("helicopter", "h1", {{"typeId", "t169"}, {"registration", "I-AAAA"}});

    applyDisplayTheme(ResolvedDisplay::day);
    // The window opens on the configuration with this id, and its groups are chosen from the
    // start. The task finishes only when the window is closed.
    auto task = showConfigurationWindow(window.get(), QString("hems"), heli("h1"));
    pump();
    auto* w = window->findChild<ConfigurationWindow*>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Configuration · I-AAAA");
    EXPECT_EQ(w->chosen(), QStringList{"HEMS"});
    EXPECT_EQ(w->statusText(), "HEMS");
    EXPECT_TRUE(w->useButton()->isEnabled());
    EXPECT_NE(w->findChild<HelicopterTopView*>(), nullptr);

    // A click toggles one group and leaves the others: HEMS and Hoist together match the
    // configuration "hoist", named "HEMS hoist".
    QTest::mouseClick(w->findChild<QPushButton*>("combo-Hoist"), Qt::LeftButton);
    EXPECT_EQ(w->statusText(), "HEMS · Hoist");
    EXPECT_EQ(w->matching()->id, "hoist");
    w->adjustSize();
    pump();
    EXPECT_TRUE(w->grab().save(UiTest::screenshotDir() + "/configuration-window.png"));
    // This takes HEMS away again and leaves Hoist alone, which is allowed but cannot be used.
    QTest::mouseClick(w->findChild<QPushButton*>("combo-HEMS"), Qt::LeftButton);
    EXPECT_EQ(w->statusText(), "Valid, but no mass & balance data for this combination yet.");
    EXPECT_FALSE(w->useButton()->isEnabled());
    // Hoist is still chosen, so this makes Hoist with Passengers, which is not in the list of
    // valid combinations.
    QTest::mouseClick(w->findChild<QPushButton*>("combo-Passengers"), Qt::LeftButton);
    EXPECT_EQ(w->statusText(), "Not a valid configuration for AW169.");
    ASSERT_NE(w->findChild<HelicopterTopView*>(), nullptr);
    EXPECT_NE(w->findChild<HelicopterTopView*>()->graphicsEffect(), nullptr); // faded
    QTest::mouseClick(w->findChild<QPushButton*>("combo-Hoist"), Qt::LeftButton); // Passengers alone
    // Passengers can be used although its configuration has no mass and balance data; having a
    // configuration is enough.
    EXPECT_TRUE(w->useButton()->isEnabled());
    QTest::mouseClick(w->useButton(), Qt::LeftButton);
    pump();
    // Asserted first, so that a window which failed to finish ends the test here instead of
    // leaving it waiting for the task.
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(UiTest::awaitTask(task), QString("pax"));

    auto cancelled = showConfigurationWindow(window.get(), std::nullopt, heli("h1"));
    pump();
    // The first window must be gone by now, or this search could find it instead of the second
    // one.
    auto* second = window->findChild<ConfigurationWindow*>();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->chosen().isEmpty());
    second->reject();
    pump();
    // Cancelling gives no value, which the caller can tell apart from a chosen configuration.
    EXPECT_EQ(UiTest::awaitTask(cancelled), std::nullopt);
}

TEST_F(HelicopterViews, PictureViewerShowsTheLabelAndZoomsThePicture)
{
    put("heliType", "t139", {{"name", "AW139"}});
    put("helicopter", "h1", {{"typeId", "t139"}, {"registration", "I-ABCD"}});
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->setRoot(new QLabel("root"));
    stack->show();
    // The viewer is opened from the page now on top and becomes the new top, so stack->top() must
    // be read again afterwards.
    ASSERT_TRUE(HelicopterPictureViewer::open(stack->top(), *repo, "h1"));
    pump();
    QWidget* viewer = stack->top();
    EXPECT_EQ(viewer->findChild<QLabel*>("page-title")->text(), "I-ABCD (AW139)");
    EXPECT_NE(viewer->findChild<ZoomPanImage*>(), nullptr);
    EXPECT_NE(viewer->findChild<HelicopterPictureCredit*>(), nullptr);
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + "/helicopter-picture-viewer.png"));

    // An unknown id still opens a page, with an empty title and no picture, instead of failing.
    ASSERT_TRUE(HelicopterPictureViewer::open(stack->top(), *repo, "missing"));
    pump();
    EXPECT_EQ(stack->top()->findChild<QLabel*>("page-title")->text(), "");
    EXPECT_EQ(stack->top()->findChild<ZoomPanImage*>(), nullptr);
}
