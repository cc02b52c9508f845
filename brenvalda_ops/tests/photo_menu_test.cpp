// The profile picture's menu: a new picture chosen, cropped on the crop page and stored with
// its uncropped source; cropped again from that source; removed by a people manager on the
// person page; a picture that does not decode refused.
#include "model/lookups.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/people/person_detail.h"
#include "ui/profile/photo_crop.h"
#include "ui/profile/photo_menu.h"
#include "ui/profile/profile_screen.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One flat colour, so two cuts of the same size look the same; only another zoom gives a different
// picture.
QByteArray photoMenuPng(int w, int h)
{
    return TestPng::filled(QSize(w, h), QColor(90, 120, 200));
}

class PhotoMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTestDir();
        // A database file in a directory of its own, so no test sees the records of another.
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("photo.db"))});
        repo->patch("user", "u-pia", {{"firstName", "Pia"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}});
        repo->patch("user", "u-sec", {{"firstName", "Sara"}, {"lastName", "Conti"}, {"roles", JsonArray{"secretary"}}});
        window = UiTest::shownWindow(800, 900);
        stack = new PageStack(window.get());
        stack->resize(window->size());
        stack->show();
        // Stands in for the picture chooser of this repo: the menu gets an 800 × 600 picture at
        // once and no file dialog opens.
        PhotoSources::setChooser(*repo, [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return photoMenuPng(800, 600); });
    }

    void settle()
    {
        // Several rounds, because one step can queue the next, such as a store change that makes
        // the page redraw.
        for (int i = 0; i < 10; ++i) UiTest::pump(1);
    }

    // The menu's item texts after pressing the camera button of the page.
    QStringList openMenu(QWidget* page)
    {
        settle(); // the page redraws after the store changed
        // A redraw can delete the button while events are pumped, so the pointer is guarded and
        // checked again after the click.
        QPointer<QToolButton> button = page->findChild<QToolButton*>(QStringLiteral("profile-photo-menu"));
        if (!button) return {};
        button->click();
        UiTest::pump(2);
        if (!button) return {};
        auto* menu = button->findChild<QMenu*>(QStringLiteral("profile-photo-menu-items"));
        QStringList items;
        if (menu && menu->isVisible())
            for (QAction* a : menu->actions()) items << a->text();
        return items;
    }

    void trigger(QWidget* page, const char* action)
    {
        // Needs openMenu() first: button and menu are used here without a check.
        auto* menu = page->findChild<QToolButton*>(QStringLiteral("profile-photo-menu"))->findChild<QMenu*>();
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(action)) a->trigger();
        // Triggering an action from code does not close the menu as a click would.
        menu->hide();
        settle();
    }

    // Waits for the crop page and uses what it shows at that zoom.
    bool useCrop(double zoom = 1)
    {
        PhotoCropScreen* crop = nullptr;
        if (!UiTest::waitUntil([&] { return (crop = qobject_cast<PhotoCropScreen*>(stack->top())) != nullptr; })) return false;
        settle();
        if (zoom != 1) crop->setZoom(zoom);
        crop->findChild<QPushButton*>(QStringLiteral("photo-crop-use"))->click();
        // True once the crop page is no longer on top. The picture may be stored later than that,
        // so the callers go on to wait for the record.
        return UiTest::waitUntil([&] { return !qobject_cast<PhotoCropScreen*>(stack->top()); });
    }

    // The order matters for the end of a test: the window goes first, then the repo, and the
    // directory with the database last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Repo> repo;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
};

} // namespace

TEST_F(PhotoMenuTest, ANewPictureIsCroppedAndKeepsItsSourceForTheNextCrop)
{
    repo->setUser(QStringLiteral("u-pia"));
    auto* profile = new ProfileScreen(*repo, nullptr);
    stack->setRoot(profile);
    settle();
    EXPECT_EQ(openMenu(profile), QStringList{"Add picture"});
    trigger(profile, "photo-add");
    ASSERT_TRUE(useCrop());
    ASSERT_TRUE(UiTest::waitUntil([&] { return repo->get("u-pia")->str(u"photo").has_value(); }));
    const SyncRecord* pia = repo->get("u-pia");
    const QString photo = *pia->str(u"photo");
    const QString original = *pia->str(u"photoOriginal");
    // Ties the source to the one photo cut from it; the source counts only while this matches the
    // current photo.
    EXPECT_EQ(pia->str(u"photoOriginalFor"), photo);
    EXPECT_NE(original, photo);
    // The square cut of 800 × 600 is 600 wide and is scaled down to 480.
    EXPECT_EQ(QImage::fromData(*repo->cachedBlob(photo)).size(), QSize(480, 480));
    EXPECT_EQ(QImage::fromData(*repo->cachedBlob(original)).size(), QSize(800, 600)) << "the uncropped picture, prepared";
    EXPECT_EQ(ProfilePhoto::cropSource(*Lookups::person(*repo, "u-pia")), original);

    // Cropping again starts from the uncropped source, which stays the source.
    EXPECT_EQ(openMenu(stack->top()), (QStringList{"New picture", "Crop picture"}));
    trigger(stack->top(), "photo-crop");
    ASSERT_TRUE(useCrop(2)) << "a closer cut, so a picture of its own";
    // Waits for the link to change, not just for a photo to exist, since the first one is still
    // there until the new cut is stored.
    ASSERT_TRUE(UiTest::waitUntil([&] { return repo->get("u-pia")->str(u"photoOriginalFor") != photo; }));
    EXPECT_EQ(repo->get("u-pia")->str(u"photoOriginal"), original);
    EXPECT_EQ(repo->get("u-pia")->str(u"photoOriginalFor"), repo->get("u-pia")->str(u"photo"));

    // A photo set some other way has no uncropped source: cropping starts from the photo.
    repo->patch("user", "u-pia", {{"photo", toJson(original)}});
    EXPECT_EQ(ProfilePhoto::cropSource(*Lookups::person(*repo, "u-pia")), original);
    repo->patch("user", "u-pia", {{"photo", "other"}});
    // photoOriginalFor still names the last cut and not "other", so the stored source is passed
    // over.
    EXPECT_EQ(ProfilePhoto::cropSource(*Lookups::person(*repo, "u-pia")), QStringLiteral("other"));

    // Bytes that are no picture: a message, no crop page, nothing written.
    PhotoSources::setChooser(*repo, [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return QByteArray("text"); });
    openMenu(stack->top());
    trigger(stack->top(), "photo-add");
    QLabel* message = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (message = window->findChild<QLabel*>(QStringLiteral("message-text"))) != nullptr; }));
    EXPECT_EQ(message->text(), "This image format is not supported");
    EXPECT_FALSE(qobject_cast<PhotoCropScreen*>(stack->top()));
    // Still the value patched in above, so the refused bytes did not touch the record.
    EXPECT_EQ(repo->get("u-pia")->str(u"photo"), QStringLiteral("other"));
}

TEST_F(PhotoMenuTest, APeopleManagerReplacesAndRemovesAnothersPicture)
{
    repo->setUser(QStringLiteral("u-pia"));
    auto* own = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-pia"));
    stack->setRoot(own);
    settle();
    // Pia is a pilot looking at her own person page; the menu she has on the profile screen is not
    // offered here.
    EXPECT_FALSE(own->findChild<QToolButton*>(QStringLiteral("profile-photo-menu"))) << "only people managers on the person page";

    repo->setUser(QStringLiteral("u-sec"));
    // A new page for the secretary, built after the user was switched.
    auto* page = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-pia"));
    stack->setRoot(page);
    settle();
    EXPECT_EQ(openMenu(page), QStringList{"Add picture"});
    trigger(page, "photo-add");
    ASSERT_TRUE(useCrop());
    ASSERT_TRUE(UiTest::waitUntil([&] { return repo->get("u-pia")->str(u"photo").has_value(); }));
    // Here the manager also gets "Remove picture", which Pia's own menu did not list.
    EXPECT_EQ(openMenu(stack->top()), (QStringList{"Replace picture", "Crop picture", "Remove picture"}));
    trigger(stack->top(), "photo-remove");
    QWidget* ask = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] {
        // The question is a window of its own, so it is looked for among the top-level widgets and
        // not under the test window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == u"ask-dialog") ask = w;
        return ask != nullptr;
    }));
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), "Remove the picture?");
    ask->findChild<QPushButton*>(QStringLiteral("dialog-action"))->click();
    settle();
    const SyncRecord* pia = repo->get("u-pia");
    for (const char* key : {"photo", "photoOriginal", "photoOriginalFor"}) {
        // Removing writes null into all three fields and does not drop them: each field must still
        // exist, and source and link go along with the photo.
        ASSERT_TRUE(pia->field(QString::fromLatin1(key))) << key;
        EXPECT_TRUE(pia->field(QString::fromLatin1(key))->v.is_null()) << key;
    }
}
