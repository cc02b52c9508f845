// The identity and health card sections against the stand-in server: photos chosen, uploaded
// and shown, the number read from the front photo, the tax code read from the health card
// into the profile, removals; the to-do items that wait for the server's answer; and the office's
// view of another person's card.
#include "app_services_fixture.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "services/card_cache.h"
#include "ui/for_you/for_you_items.h"
#include "ui/profile/id_card_section.h"
#include "ui/profile/health_card_section.h"
#include "ui/profile/personal_section.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"

#include "card_pictures.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// A photo carrying, as its printed text, what the stand-in server reads from it.
// A photo of a card with one printed line, read by the server; without one a plain picture.
QByteArray idCardTestPhoto(const QString& printed, QColor colour = QColor(40, 90, 160))
{
    // An empty string gives a plain picture, enough for a side whose text no test reads, such as
    // the rear of the ID card.
    if (!printed.isEmpty()) return CardPictures::jpeg(CardPictures::printedLines({printed}));
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(colour);
    return CardPictures::jpeg(image);
}

// The sections live in a window whose services hold the card cache, as in the program.
class IdCardSectionTest : public AppServicesOnServerTest {
protected:
    void SetUp() override
    {
        pia = signedInDevice("pia");
        services = build();
        window = UiTest::shownWindow(800, 900);
        // Must come before a test builds its sections, which take this window as their parent.
        AppScope::install(window.get(), services.get());
    }
    void TearDown() override
    {
        // The window goes first: its sections were given pia's session and work with these
        // services, so both must still exist while the sections are destroyed. The server is taken
        // down last.
        window.reset();
        services.reset();
        DevServerTest::TearDown();
    }
    CardCache& cards() const { return services->cardCache(); }

    void choose(std::optional<QByteArray> bytes)
    {
        // The bytes live in the lambda object, not in the coroutine's frame. That holds because
        // the body returns without suspending; a wait added before co_return would need the lambda
        // to stay alive until the end.
        PhotoSources::setChooser(pia->repo, [bytes](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return bytes; });
    }

    // Runs the action and waits until the section has settled again.
    template <typename Section, typename Action>
    bool settledAfter(Section* section, Action action)
    {
        bool settled = false;
        // Connected before the action runs, since the section may settle while the action is still
        // being carried out.
        const auto c = QObject::connect(section, &Section::settled, section, [&] { settled = true; });
        action();
        const bool ok = UiTest::waitUntil([&] { return settled; }, 10'000);
        // The slot writes to a local variable of this method, so a signal arriving after the
        // return would write to a dead stack frame. A timeout also passes through here, and the
        // caller sees it as false.
        QObject::disconnect(c);
        UiTest::pump();
        return ok;
    }

    // The default type serves checks for mere presence: the result is null if no child has that
    // name.
    template <typename T = QWidget>
    T* child(QWidget* in, const QString& name)
    {
        return in->findChild<T*>(name);
    }

    bool answerDialog(const char* button)
    {
        // The dialog may take a few rounds of events to appear, so up to 50 are tried. It is a
        // window of its own, hence the search through the top-level widgets, and the visibility
        // check skips one that is closed but not yet deleted.
        for (int i = 0; i < 50; ++i) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == u"ask-dialog") {
                    w->findChild<QPushButton*>(QLatin1String(button))->click();
                    return true;
                }
            UiTest::pump(1);
        }
        return false;
    }

    std::shared_ptr<Device> pia;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(IdCardSectionTest, TheOwnIdCardIsPhotographedReadAndRemoved)
{
    auto* section = new IdCardSection(&pia->session, window.get());
    section->resize(760, 500);
    section->show();
    // The status stays empty until the server has answered; the texts checked below depend on that
    // answer.
    ASSERT_TRUE(UiTest::waitUntil([&] { return section->status().has_value(); }, 10'000));
    UiTest::pump();
    EXPECT_EQ(child<QLabel>(section, "id-card-front-empty")->text(), "Front: take a photo or upload");
    EXPECT_EQ(child<QLabel>(section, "id-card-rear-empty")->text(), "Rear: take a photo or upload");
    EXPECT_FALSE(child(section, "id-card-remove")) << "nothing stored";
    EXPECT_FALSE(child(section, "id-card-read-number"));
    EXPECT_EQ(child<QLabel>(section, "id-card-state")->text(), "Add both sides and the number.");
    // False is not the same as an empty value here: the server has answered, and there is no
    // complete card.
    EXPECT_EQ(cards().haveIdCard(), false);

    // Bytes that are no picture are refused before anything is sent.
    choose(QByteArray("not a picture"));
    ASSERT_TRUE(settledAfter(section, [&] { Q_EMIT child<TapArea>(section, "id-card-rear")->tapped(); }));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("message-text"))->text(), "This image format is not supported");
    // The refusal settles the section too, but leaves the stored status as it was.
    EXPECT_FALSE(JsonMembers::flag(*section->status(), "rear"));

    choose(idCardTestPhoto(QStringLiteral("CA12345AB")));
    ASSERT_TRUE(settledAfter(section, [&] { Q_EMIT child<TapArea>(section, "id-card-front")->tapped(); }));
    EXPECT_TRUE(JsonMembers::flag(*section->status(), "front"));
    EXPECT_TRUE(child(section, "id-card-front-picture")) << "the stored photo is shown";
    EXPECT_TRUE(child(section, "id-card-remove")) << "one side is enough to offer removal";
    auto* read = child<QToolButton>(section, "id-card-read-number");
    ASSERT_TRUE(read);
    EXPECT_EQ(cards().haveIdCard(), false) << "the rear is missing";

    // The number is read while the rear is still missing, so the front photo alone is enough for
    // it.
    ASSERT_TRUE(settledAfter(section, [&] { read->click(); }));
    auto* number = child<AutoField>(section, "id-card-number");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->text(), "CA12345AB");
    EXPECT_TRUE(number->findChild<QWidget*>(QStringLiteral("linked-bolt"))) << "the automatic look: read from the photo";

    choose(idCardTestPhoto({}, QColor(200, 60, 60)));
    ASSERT_TRUE(settledAfter(section, [&] { Q_EMIT child<TapArea>(section, "id-card-rear")->tapped(); }));
    // The state asked for both sides and the number. The front and the number are there already,
    // so this rear photo is the last of the three, and the cache changes in the same step.
    EXPECT_EQ(child<QLabel>(section, "id-card-state")->text(), "Complete.");
    EXPECT_EQ(cards().haveIdCard(), true);

    // A typed number replaces the read one and loses the automatic look.
    number = child<AutoField>(section, "id-card-number");
    ASSERT_TRUE(settledAfter(section, [&] {
        // Selecting everything first makes the typed keys replace CA12345AB instead of adding to
        // it.
        auto* line = qobject_cast<QLineEdit*>(number->editor());
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("CA99999ZZ"));
        number->commit();
    }));
    EXPECT_EQ(section->status()->at("number"), "CA99999ZZ");
    // The field is looked up again because the pointer taken before the commit may not survive the
    // section's update.
    EXPECT_FALSE(child<AutoField>(section, "id-card-number")->findChild<QWidget*>(QStringLiteral("linked-bolt")));

    bool answered = false;
    // The section settles only after the question is answered, so pressing the button and
    // answering must both happen inside the action. The answer's own result is kept apart to tell
    // a missing dialog from a removal that never ended.
    ASSERT_TRUE(settledAfter(section, [&] {
        child<QPushButton>(section, "id-card-remove")->click();
        answered = answerDialog("dialog-action");
    }));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(JsonMembers::flag(*section->status(), "front"));
    EXPECT_FALSE(child(section, "id-card-remove"));
    EXPECT_FALSE(child(section, "id-card-front-picture")) << "no photo left behind from before";
    // Back to a known no, not to unknown: the removal leaves the cache with an answer.
    EXPECT_EQ(cards().haveIdCard(), false);
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + QStringLiteral("/id_card_section.png")));
}

TEST_F(IdCardSectionTest, TheHealthCardFillsAnEmptyTaxCodeAndTheToDoListWaitsForTheServer)
{
    store("u-pia", "user", {{"firstName", "Pia"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}});
    // The record was stored on the server; the sync brings it to the device, whose own records are
    // read below for the tax code.
    pia->syncOnce();
    const auto titles = [&] {
        QStringList out;
        for (const ForYouItem& item : forYouItems(pia->repo, {.client = pia->session.client(), .cards = &cards()})) out << item.title;
        return out;
    };
    const QString healthItem = QStringLiteral("Add your health card (tessera sanitaria photo, in your profile)");
    const QString idItem = QStringLiteral("Add your ID card (front and rear photo, in your profile)");
    // Until the answer arrives the cache holds no value, and an unknown card must not be reported
    // as a missing one.
    EXPECT_FALSE(titles().contains(healthItem)) << "no item before the server answered";
    // Both answers are awaited, since the next two checks each depend on one of them.
    ASSERT_TRUE(UiTest::waitUntil([&] { return cards().haveHealthCard().has_value() && cards().haveIdCard().has_value(); }, 10'000));
    EXPECT_TRUE(titles().contains(healthItem));
    EXPECT_TRUE(titles().contains(idItem));
    // Without a client and a card cache the list still works and holds its other items.
    EXPECT_FALSE(forYouItems(pia->repo).isEmpty());

    auto* personal = new PersonalSection(pia->repo, &pia->session, window.get());
    personal->resize(760, 1600);
    personal->show();
    auto* health = personal->findChild<HealthCardSection*>();
    ASSERT_TRUE(health);
    ASSERT_TRUE(UiTest::waitUntil([&] { return health->status().has_value(); }, 10'000));
    UiTest::pump();
    EXPECT_EQ(child<QLabel>(health, "health-card-photo-empty")->text(), "Take a photo or upload");
    EXPECT_FALSE(child(health, "health-card-read"));

    choose(idCardTestPhoto(QStringLiteral("RSSPIA85M41H501X")));
    // No separate reading step here: the upload itself also fills the tax code, because the
    // profile has none yet.
    ASSERT_TRUE(settledAfter(health, [&] { Q_EMIT child<TapArea>(health, "health-card-photo")->tapped(); }));
    EXPECT_EQ(Lookups::person(pia->repo, "u-pia")->personal("taxCode"), "RSSPIA85M41H501X") << "an empty tax code is filled";
    EXPECT_EQ(cards().haveHealthCard(), true);
    // One photo completes the health card, so its item goes while that of the ID card stays.
    EXPECT_FALSE(titles().contains(healthItem));
    EXPECT_TRUE(titles().contains(idItem));

    // A new photo does not overwrite a code the profile holds; "Read the tax code" does.
    pia->repo.patch("user", "u-pia", {{"taxCode", "MYOWNCODE0000000"}});
    // This code ends in Y and the first one in X, so the checks can tell which photo a value came
    // from.
    choose(idCardTestPhoto(QStringLiteral("RSSPIA85M41H501Y")));
    health = personal->findChild<HealthCardSection*>();
    ASSERT_TRUE(settledAfter(health, [&] { Q_EMIT child<TapArea>(health, "health-card-photo")->tapped(); }));
    EXPECT_EQ(Lookups::person(pia->repo, "u-pia")->personal("taxCode"), "MYOWNCODE0000000");
    // Pressing the button is an explicit wish, so it replaces the person's own code, and with the
    // text of the newest photo.
    ASSERT_TRUE(settledAfter(health, [&] { child<QPushButton>(health, "health-card-read")->click(); }));
    EXPECT_EQ(Lookups::person(pia->repo, "u-pia")->personal("taxCode"), "RSSPIA85M41H501Y");

    bool answered = false;
    ASSERT_TRUE(settledAfter(health, [&] {
        child<QPushButton>(health, "health-card-remove")->click();
        answered = answerDialog("dialog-action");
    }));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(JsonMembers::flag(*health->status(), "health"));
    EXPECT_EQ(Lookups::person(pia->repo, "u-pia")->personal("taxCode"), "RSSPIA85M41H501Y") << "the profile keeps its code";
    EXPECT_EQ(cards().haveHealthCard(), false);
    // The list follows the cache: once the card is known to be gone, the item returns.
    EXPECT_TRUE(titles().contains(healthItem));
}

TEST_F(IdCardSectionTest, TheOfficeSeesAnotherPersonsCardAndAColleagueDoesNot)
{
    auto olga = signedInDevice("olga");
    // This test gives olga the office role and otto none; that is what the two outcomes below rest
    // on.
    store("u-olga", "user", {{"roles", JsonArray{"secretary"}}});
    auto otto = signedInDevice("otto");
    // Returns the dialog once its loading mark is gone, which happens on success and on refusal
    // alike. It may return null on a timeout, so each caller asserts the result; a fatal assertion
    // cannot be used in a function that returns a value.
    const auto open = [&](Device& viewer) {
        showIdCardDialog(window.get(), &viewer.session, QStringLiteral("Pia Rossi"), QStringLiteral("u-pia"));
        QDialog* dialog = nullptr;
        UiTest::waitUntil([&] {
            // Only a visible dialog counts, so the previous one must be closed before the next is
            // opened.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == u"id-card-dialog") dialog = qobject_cast<QDialog*>(w);
            return dialog && !dialog->findChild<QWidget*>(QStringLiteral("id-card-dialog-loading"));
        }, 10'000);
        UiTest::pump();
        return dialog;
    };
    QDialog* first = open(*olga);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "ID card of Pia Rossi");
    // A card without any data is no error for the office: the dialog opens and says what is
    // missing.
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("id-card-dialog-number"))->text(), "Number: not given");
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("id-card-dialog-no-front"))->text(), "No photo of the front.");
    first->findChild<QPushButton*>(QStringLiteral("id-card-dialog-close"))->click();
    UiTest::pump();

    // The section is never shown, yet it loads its status and takes the photo.
    auto* section = new IdCardSection(&pia->session, window.get());
    ASSERT_TRUE(UiTest::waitUntil([&] { return section->status().has_value(); }, 10'000));
    choose(idCardTestPhoto(QStringLiteral("CA12345AB")));
    ASSERT_TRUE(settledAfter(section, [&] { Q_EMIT child<TapArea>(section, "id-card-front")->tapped(); }));

    // Opened anew, the dialog shows the front stored since the first look, while the rear is still
    // reported as missing.
    QDialog* second = open(*olga);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->findChild<QLabel*>(QStringLiteral("id-card-dialog-front")));
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("id-card-dialog-no-rear"))->text(), "No photo of the rear.");
    second->close();
    UiTest::pump();

    // Pia's card has a front photo by now, so the refusal cannot come from an empty card.
    QDialog* refused = open(*otto);
    ASSERT_TRUE(refused);
    auto* error = refused->findChild<QLabel*>(QStringLiteral("id-card-dialog-error"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "you may not see this ID card");
    // The number's label is absent altogether, so not even "not given" tells a colleague something
    // about the card.
    EXPECT_FALSE(refused->findChild<QLabel*>(QStringLiteral("id-card-dialog-number")));
    refused->close();
}
