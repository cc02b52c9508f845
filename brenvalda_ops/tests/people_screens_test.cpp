// The people screen and the signature pad as a person uses them: the search panel over the
// list, the new-person button for people managers only, the signature drawn with the mouse and
// stored as the person's image.
#include "model/lookups.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/people/people_chart.h"
#include "ui/people/people_screen.h"
#include "ui/people/sign_in_qr.h"
#include "ui/profile/my_devices.h"
#include "ui/profile/profile_screen.h"
#include "ui/profile/signature_pad.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class PeopleScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTestDir();
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("people.db"))});
        repo->patch("user", "u-pia", {{"firstName", "Pia"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}});
        repo->patch("user", "u-sec", {{"firstName", "Sara"}, {"lastName", "Conti"}, {"roles", JsonArray{"secretary"}}});
        repo->patch("user", "u-jo", {{"firstName", "José"}, {"lastName", "Mariñas"}, {"roles", JsonArray{"copilot"}},
                                     {"phone", "+39 333 1"}});
        window = UiTest::shownWindow(800, 900);
        stack = new PageStack(window.get());
        stack->resize(window->size());
        stack->show();
    }

    void settle()
    {
        for (int i = 0; i < 10; ++i) UiTest::pump(1);
    }

    PeopleScreen* showPeople(const QString& viewer)
    {
        repo->setUser(viewer);
        auto* screen = new PeopleScreen(PeopleServices{.repo = repo.get()});
        stack->setRoot(screen);
        settle();
        return screen;
    }

    QStringList found(QWidget* screen)
    {
        QStringList names;
        for (ListEntry* e : screen->findChildren<ListEntry*>())
            if (e->objectName().startsWith(u"people-found-") && e->isVisible()) names << e->objectName().mid(13);
        return names;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Repo> repo;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
};

TEST_F(PeopleScreens, TheSearchPanelFollowsTheTypedQuery)
{
    PeopleScreen* screen = showPeople(QStringLiteral("u-pia"));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("people-results")));
    EXPECT_EQ(screen->chart()->canvas()->findChildren<TapArea*>(QRegularExpression(QStringLiteral("^chart-person-"))).size(), 3);

    QTest::keyClicks(screen->searchField(), QStringLiteral("   "));
    settle();
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("people-results"))) << "spaces only are no query";

    screen->searchField()->clear();
    QTest::keyClicks(screen->searchField(), QStringLiteral("JOSE MARI"));
    settle();
    EXPECT_EQ(found(screen), QStringList{"u-jo"}) << "accents and case fold on both sides";

    screen->searchField()->clear();
    QTest::keyClicks(screen->searchField(), QStringLiteral("zzz"));
    settle();
    auto* none = screen->findChild<QLabel*>(QStringLiteral("people-none-found"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), "No one found");
    EXPECT_TRUE(screen->chart()->isVisible()) << "the chart stays under the panel";
}

TEST_F(PeopleScreens, OnlyPeopleManagersSeeNewPerson)
{
    EXPECT_FALSE(showPeople(QStringLiteral("u-pia"))->findChild<QPushButton*>(QStringLiteral("people-new-person")));
    EXPECT_TRUE(showPeople(QStringLiteral("u-sec"))->findChild<QPushButton*>(QStringLiteral("people-new-person")));
}

TEST_F(PeopleScreens, TheViewersOwnPictureOpensTheirProfile)
{
    EXPECT_FALSE(showPeople(QString())->findChild<QToolButton*>(QStringLiteral("people-you"))) << "nobody signed in";
    PeopleScreen* screen = showPeople(QStringLiteral("u-pia"));
    auto* you = screen->findChild<QToolButton*>(QStringLiteral("people-you"));
    ASSERT_TRUE(you);
    EXPECT_EQ(you->toolTip(), QStringLiteral("You"));
    EXPECT_TRUE(you->findChild<QWidget*>(QStringLiteral("person-avatar")));
    EXPECT_TRUE(you->grab().save(UiTest::screenshotDir() + QStringLiteral("/people_you_button.png")));
    QTest::mouseClick(you, Qt::LeftButton);
    settle();
    ASSERT_TRUE(qobject_cast<ProfileScreen*>(stack->top()));
    QStringList texts;
    for (const QLabel* label : stack->top()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Pia Rossi"))) << texts.join(u'|').toStdString();
}

TEST_F(PeopleScreens, APersonPageShowsAHiddenPhoneOnlyToThePersonAndTheOffice)
{
    struct Case {
        const char* viewer;
        bool phone;
        bool qr;
    };
    const Case cases[] = {{"u-pia", false, false}, {"u-sec", true, true}, {"u-jo", true, true}};
    for (const Case& c : cases) {
        repo->setUser(QString::fromLatin1(c.viewer));
        auto* page = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-jo"));
        stack->setRoot(page);
        settle();
        EXPECT_EQ(bool(page->findChild<ListEntry*>(QStringLiteral("person-phone"))), c.phone) << c.viewer;
        EXPECT_EQ(bool(page->findChild<ListEntry*>(QStringLiteral("person-sign-in-qr"))), c.qr) << c.viewer;
    }
    auto* missing = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-nobody"));
    stack->setRoot(missing);
    settle();
    EXPECT_TRUE(missing->findChild<QLabel*>(QStringLiteral("person-not-found")));
}

TEST_F(PeopleScreens, ThePersonPageTilesFollowWhatTheViewerMaySee)
{
    repo->patch("base", "b-1", {{"name", "North"}, {"phone", "+39 0471 1"}});
    repo->patch("activity", "a-1", {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}});
    repo->patch("roster", "roster:a-1:" + todayIso() + ":day",
                {{"activityId", "a-1"}, {"date", toJson(todayIso())}, {"shift", "day"}, {"p.u-pia", true}, {"baseId", "b-1"}, {"phoneUserId", "u-pia"}});
    repo->patch("user", "u-pia", {{"homeBaseId", "b-1"}, {"weight", 80}, {"aircraftTypes", JsonArray{"AW169", "H145"}}});
    repo->patch("user", "u-jo", {{"privateEmail", " jo@home.example "}});
    repo->patch("user", "u-sec", {{"email", "sara@company.example"}});
    struct Case {
        const char* viewer;
        const char* person;
        QStringList titles;
    } cases[] = {
        {"u-sec", "u-pia", {"Today at North", "North", "80 kg", "AW169, H145", "No public contact details"}},
        {"u-jo", "u-pia", {"Today at North", "North", "AW169, H145", "No public contact details"}},
        {"u-pia", "u-jo", {"None yet", "No public contact details"}},
        {"u-sec", "u-jo", {"Not set", "None yet", "+39 333 1", "jo@home.example"}},
        {"u-pia", "u-sec", {"sara@company.example"}},
    };
    for (const Case& c : cases) {
        repo->setUser(QString::fromLatin1(c.viewer));
        auto* page = new PersonDetail(PeopleServices{.repo = repo.get()}, QString::fromLatin1(c.person));
        stack->setRoot(page);
        settle();
        auto* tiles = page->findChild<QWidget*>(QStringLiteral("person-tiles"));
        ASSERT_TRUE(tiles) << c.viewer;
        QStringList titles;
        for (ListEntry* e : tiles->findChildren<ListEntry*>()) titles << e->titleLabel()->text();
        EXPECT_EQ(titles, c.titles) << c.viewer << " on " << c.person << ": " << titles.join(u'|').toStdString();
    }
    // The base phone's holder; the hidden details carry their mark.
    repo->setUser(QStringLiteral("u-sec"));
    auto* pia = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-pia"));
    stack->setRoot(pia);
    settle();
    QStringList texts;
    for (const QLabel* l : pia->findChild<ListEntry*>(QStringLiteral("person-today"))->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Has the base phone +39 0471 1"))) << texts.join(u'|').toStdString();
    auto* jo = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-jo"));
    stack->setRoot(jo);
    settle();
    for (const char* tile : {"person-phone", "person-private-email"}) {
        auto* eye = jo->findChild<ListEntry*>(QString::fromLatin1(tile))->findChild<QWidget*>(QStringLiteral("person-not-public"));
        ASSERT_TRUE(eye) << tile;
        EXPECT_EQ(eye->toolTip(), QStringLiteral("Not public: only the person and the office see it"));
    }
    EXPECT_TRUE(jo->grab().save(UiTest::screenshotDir() + QStringLiteral("/person_page_tiles.png")));
}

TEST_F(PeopleScreens, APersonSetsTheirWeightFromTheTile)
{
    repo->setUser(QStringLiteral("u-pia"));
    auto* page = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-pia"));
    stack->setRoot(page);
    settle();
    auto* weight = page->findChild<ListEntry*>(QStringLiteral("person-weight"));
    ASSERT_TRUE(weight);
    QTest::mouseClick(weight, Qt::LeftButton);
    QLineEdit* field = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                if (auto* f = w->findChild<QLineEdit*>(QStringLiteral("ask-number-field"))) field = f;
        if (!field) field = window->findChild<QLineEdit*>(QStringLiteral("ask-number-field"));
        return field != nullptr;
    }));
    EXPECT_TRUE(field->text().isEmpty()) << "not set yet";
    QTest::keyClicks(field, QStringLiteral("81,5"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(UiTest::waitUntil([&] { return Lookups::person(*repo, QStringLiteral("u-pia"))->weight() == 81.5; }));
    settle();
    auto* shown = stack->findChild<ListEntry*>(QStringLiteral("person-weight"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->titleLabel()->text(), QStringLiteral("81.5 kg"));
}

TEST_F(PeopleScreens, ASignatureDrawnWithTheMouseIsStoredAsThePersonsImage)
{
    repo->setUser(QStringLiteral("u-pia"));
    auto* profile = new ProfileScreen(*repo, nullptr);
    stack->setRoot(profile);
    settle();
    profile->openEntry(QStringLiteral("Signature"));
    settle();
    auto* draw = stack->findChild<QPushButton*>(QStringLiteral("signature-draw"));
    ASSERT_TRUE(draw);
    QTest::mouseClick(draw, Qt::LeftButton);
    settle();
    auto* pad = stack->findChild<SignaturePadScreen*>();
    ASSERT_TRUE(pad);
    auto* use = pad->findChild<QPushButton*>(QStringLiteral("signature-pad-use"));
    auto* clear = pad->findChild<QToolButton*>(QStringLiteral("signature-pad-clear"));
    EXPECT_FALSE(use->isEnabled());
    EXPECT_FALSE(clear->isEnabled());

    SignatureBox* box = pad->box();
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 50));
    for (int x = 20; x <= 110; x += 10) QTest::mouseMove(box, QPoint(x, 50));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(110, 50));
    settle();
    ASSERT_EQ(box->strokes().size(), 1);
    EXPECT_TRUE(use->isEnabled());
    QTest::mouseClick(use, Qt::LeftButton);
    settle();

    const std::optional<Person> pia = Lookups::person(*repo, QStringLiteral("u-pia"));
    ASSERT_TRUE(pia && pia->signatureId());
    const std::optional<QByteArray> png = repo->cachedBlob(*pia->signatureId());
    ASSERT_TRUE(png);
    const QImage image = QImage::fromData(*png, "PNG");
    EXPECT_EQ(image.size(), QSize(348, 48)) << "(100 + 16) × 3 by 16 × 3";
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "the background is transparent";
    EXPECT_GT(qAlpha(image.pixel(174, 24)), 200) << "the line runs through the middle";
    EXPECT_FALSE(stack->findChild<SignaturePadScreen*>()) << "the pad closes with the signature";
}

TEST(SignaturePad, ATapIsADotAndClearEmptiesThePad)
{
    const QImage dot = QImage::fromData(renderSignaturePng({{QPointF(40, 40)}}), "PNG");
    EXPECT_EQ(dot.size(), QSize(48, 48));
    EXPECT_GT(qAlpha(dot.pixel(24, 24)), 200);
    EXPECT_EQ(qAlpha(dot.pixel(24, 24 + 6)), 0) << "radius 4.2 pixels";
    EXPECT_TRUE(renderSignaturePng({}).isEmpty());

    SignaturePadScreen pad({.firstSignature = true, .hint = QStringLiteral("For this document only")});
    pad.resize(500, 400);
    pad.show();
    UiTest::pump();
    EXPECT_EQ(pad.findChild<QLabel*>(QStringLiteral("signature-pad-note"))->text(), "For this document only");
    EXPECT_EQ(pad.findChild<QLabel*>(QStringLiteral("signature-pad-title"))->text(), "Your signature");
    QTest::mouseClick(pad.box(), Qt::LeftButton, {}, QPoint(3, 3));
    auto* clear = pad.findChild<QToolButton*>(QStringLiteral("signature-pad-clear"));
    ASSERT_TRUE(clear->isEnabled()) << "a stroke near the corner counts";
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(pad.box()->strokes().isEmpty());
    EXPECT_FALSE(clear->isEnabled());
}

TEST(SignInCode, CountsDownAndExpires)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T10:00:00Z"), Qt::ISODate);
    struct Case {
        const char* expires;
        const char* text;
    };
    const Case cases[] = {
        {"2024-05-01T10:01:05Z", "Works once, for 1:05 more."},
        {"2024-05-01T10:00:59Z", "Works once, for 0:59 more."},
        {"2024-05-01T09:59:59Z", "This code has expired. Make a new one."},
        {"", "Works once, for 0:00 more."},
        {"soon", "Works once, for 0:00 more."},
    };
    for (const Case& c : cases) EXPECT_EQ(signInCountdown(QString::fromLatin1(c.expires), now), c.text) << c.expires;
}

TEST(MyDevices, SaysHowLongAgo)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-21T12:00:00Z"), Qt::ISODate);
    auto before = [&](qint64 seconds) { return now.addSecs(-seconds).toString(Qt::ISODateWithMs); };
    EXPECT_EQ(sessionAgo(before(90), now), "just now");
    EXPECT_EQ(sessionAgo(now.addSecs(600).toString(Qt::ISODate), now), "just now") << "a time ahead";
    EXPECT_EQ(sessionAgo(before(59 * 60), now), "59 minutes ago");
    EXPECT_EQ(sessionAgo(before(25 * 3600), now), "1 days ago");
    EXPECT_EQ(sessionAgo(before(20 * 86400), now), now.addSecs(-20 * 86400).toLocalTime().date().toString("yyyy-MM-dd"));
    EXPECT_EQ(sessionAgo(QStringLiteral("yesterday"), now), "unknown");
    EXPECT_EQ(endedDevicesText(0), "No other device was signed in");
    EXPECT_EQ(endedDevicesText(1), "1 device signed out");
    EXPECT_EQ(endedDevicesText(3), "3 devices signed out");
}

} // namespace
