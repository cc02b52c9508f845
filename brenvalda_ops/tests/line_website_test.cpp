// The passenger website settings page as the office uses it: who may edit it, what a save
// writes into the shared settings record, the leg and ground times, the stop landing sites,
// the photos, the layout by window width and the link to the booking pages.
#include "line/line_types.h"
#include "line/website.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/shell/nav_table.h"
#include "ui/theme/display_theme.h"
#include "ui/website/website_screen.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/toggle_switch.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Has the form of a photo id, 64 lower-case hexadecimal digits, without any picture stored under
// it. The page goes by the form alone when it offers to remove a photo, so this is enough for the
// tests.
const QString kWebsiteBlob = QString(64, u'a');

// A new repository with three landing sites for each test. repo is declared after dir, so the
// database is closed before its directory is removed.
struct WebsiteStore {
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    std::unique_ptr<Repo> repo;

    WebsiteStore()
    {
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("website.db"))});
        repo->patch(QStringLiteral("landingSite"), QStringLiteral("landingSite:pralto"), {{"name", "Pralto village"}, {"lat", 46.6}, {"lon", 11.4}});
        repo->patch(QStringLiteral("landingSite"), QStringLiteral("landingSite:zeta"), {{"name", "zeta field"}, {"lat", 46.9}, {"lon", 11.7}});
        // Without latitude and longitude this site can't serve as a stop; the test of the landing
        // sites expects it to be missing from the choices.
        repo->patch(QStringLiteral("landingSite"), QStringLiteral("landingSite:nowhere"), {{"name", "No position"}});
    }
    // The user id stays the same and only the role changes. A page that is already open therefore
    // has to notice that the rights of the same person are different.
    void signIn(const QString& role)
    {
        repo->patch(QStringLiteral("user"), QStringLiteral("u-lia"),
                    {{"firstName", "Lia"}, {"lastName", "Berg"}, {"roles", JsonArray{toJson(role)}}});
        repo->setUser(QStringLiteral("u-lia"));
    }
    // Replaces the website field as a whole: keys left out of the new object are gone afterwards.
    // Tests use this to start from an exact state, also while a page is open.
    void storeWebsite(JsonObject website)
    {
        repo->patch(QStringLiteral("settings"), QStringLiteral("settings"), FieldChanges{{QStringLiteral("website"), Json(std::move(website))}});
    }
    // Gives an empty object when there is no settings record or when the field isn't an object.
    // Comparing with an empty object thus means "nothing saved yet".
    JsonObject website() const
    {
        const SyncRecord* s = repo->get(QStringLiteral("settings"));
        if (!s) return {};
        const Json& v = (*s)["website"];
        return v.is_object() ? v.as_object() : JsonObject{};
    }
    // A missing key and a value that is no text both give an empty string. Where the difference
    // matters, the tests look for the key itself.
    QString text(const JsonObject& o, const char* key) const
    {
        const Json* v = o.if_contains(key);
        return v ? jsonText(*v).value_or(QString()) : QString();
    }
    // The first leg the page shows, from the line's trip types.
    std::pair<QString, QString> firstLeg() const { return WebsiteSettings::legsOf(LineTypeLookups::lineTypes(*repo)).value(0); }
};

// A real picture that can be decoded, in contrast to the plain bytes with which the photo test
// provokes an error.
QByteArray websitePng()
{
    return TestPng::filled(QSize(40, 30), Qt::blue);
}

// The window comes from the ScreenHarness base, and members of a base are destroyed after those of
// the derived class. Left to itself, the screen would outlive the store s, which is why TearDown
// drops the window by hand.
class LineWebsiteTest : public ::testing::Test, public UiTest::ScreenHarness {
protected:
    void TearDown() override
    {
        // The screen goes before the store it reads.
        window.reset();
        // Runs what closing the screen has left in the event queue while the store still exists.
        UiTest::pump();
        applyDisplayTheme(ResolvedDisplay::night);
    }

    // The default width lies above the 900 pixels from which the page has two columns.
    WebsiteScreen* open(WebsiteScreen* screen, int width = 1300) { return show(screen, width, 900); }

    WebsiteStore s;
};

TEST_F(LineWebsiteTest, OnlyPlannersSeeThePage)
{
    // The same page stays open through both sign-ins below, so the form has to appear and the hint
    // to go without a new screen.
    auto* page = open(new WebsiteScreen(*s.repo));
    auto* hint = window->findChild<EmptyHint*>();
    ASSERT_NE(hint, nullptr) << "nobody signed in";
    EXPECT_EQ(hint->text(), QStringLiteral("The website is set up by the company."));
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("web-save")), nullptr);

    s.signIn(QStringLiteral("pilot"));
    UiTest::pump();
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("web-save")), nullptr) << "a pilot may not plan line flights";

    s.signIn(QStringLiteral("creator"));
    UiTest::pump();
    EXPECT_NE(window->findChild<QPushButton*>(QStringLiteral("web-save")), nullptr);
    EXPECT_EQ(window->findChild<EmptyHint*>(), nullptr);
    Q_UNUSED(page);

    // The shell reaches the page under its own section.
    bool found = false;
    for (const Shell::SectionSpec& spec : Shell::navigationTable())
        if (spec.id == QLatin1String("website")) {
            found = true;
            ASSERT_TRUE(spec.page);
            // The entry makes its page from a context that holds just the repository. The page has
            // no parent here, so the unique_ptr deletes it at the end of the block.
            std::unique_ptr<QWidget> shown(spec.page(Shell::ShellContext{.repo = s.repo.get()}));
            EXPECT_NE(qobject_cast<WebsiteScreen*>(shown.get()), nullptr);
        }
    EXPECT_TRUE(found);
}

TEST_F(LineWebsiteTest, SaveReplacesTheWholeWebsiteField)
{
    s.signIn(QStringLiteral("creator"));
    // Each odd value has its check below: blanks around a text, a number in place of a text, an id
    // in upper case, a single page switched and a key the page doesn't know.
    s.storeWebsite({{"texts", JsonObject{{"home.title", "  Fly with us  "}, {"home.empty", "Nothing today"}, {"medical.lead", 7}}},
                    {"photos", JsonObject{{"logo", toJson(kWebsiteBlob)}, {"icon", toJson(QString(64, u'A'))}}},
                    {"pages", JsonObject{{"medical", false}}},
                    {"banner", "old key"}});
    open(new WebsiteScreen(*s.repo));

    // What was read: trimmed texts, a non-text left empty, default contacts, photo ids checked.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("web-text-home.title"))->text(), QStringLiteral("Fly with us"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("web-text-medical.lead"))->text(), QString());
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("web-text-home.empty"))->placeholderText(), QStringLiteral("No flights on this day."));
    auto* services = find<QPlainTextEdit>(QStringLiteral("web-text-offshore.services"));
    ASSERT_NE(services, nullptr) << "a default of several lines gets a text box";
    // Three line breaks mean a default of four lines, shown as a placeholder and not as content.
    EXPECT_EQ(services->placeholderText().count(u'\n'), 3);
    ASSERT_NE(find<QLineEdit>(QStringLiteral("web-contact-label-4")), nullptr) << "five default contacts";
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("web-contact-label-0"))->text(), QStringLiteral("Bookings"));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("web-contact-label-5")), nullptr);
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("web-photo-remove-logo")), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("web-photo-remove-icon")), nullptr) << "not a lower-case id";
    EXPECT_FALSE(find<ToggleSwitch>(QStringLiteral("web-show-medical"))->isChecked());
    // The stored pages don't mention this one, and a page without an entry counts as shown.
    EXPECT_TRUE(find<ToggleSwitch>(QStringLiteral("web-show-offshore"))->isChecked());
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("web-show-logo")), nullptr);

    // Edits: a blank text, a new multi-line text, a row without label, a removed and an added
    // contact, pages switched.
    type(QStringLiteral("web-text-home.empty"), QStringLiteral("   "));
    // The text is trimmed at both ends when saved, but the line break between the two services has
    // to survive.
    services->setPlainText(QStringLiteral(" Crew change\nMedevac \n"));
    // The row numbers move during these steps. The five defaults are rows 0 to 4; removing row 3
    // turns the last one into row 3, and the added contact becomes row 4. The row with the blank
    // label keeps its place on the page but is left out when saving.
    type(QStringLiteral("web-contact-label-2"), QStringLiteral("  "));
    click(QStringLiteral("web-contact-remove-3"));
    click(QStringLiteral("web-contact-add"));
    type(QStringLiteral("web-contact-label-4"), QStringLiteral(" Hangar "));
    type(QStringLiteral("web-contact-value-4"), QStringLiteral(" +39 1 "));
    click(QStringLiteral("web-show-medical"));
    click(QStringLiteral("web-show-offshore"));
    click(QStringLiteral("web-save"));

    EXPECT_EQ(message(), QStringLiteral("Saved: the website shows it now"));
    EXPECT_FALSE(messageIsError());
    const JsonObject w = s.website();
    EXPECT_EQ(w.if_contains("banner"), nullptr) << "unknown keys are not carried over";
    const JsonObject& texts = w.at("texts").as_object();
    // Left are the title and the services. The blanked text is dropped so that its default applies
    // again, and the number that was stored as a text isn't written back.
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_EQ(s.text(texts, "home.title"), QStringLiteral("Fly with us"));
    EXPECT_EQ(s.text(texts, "offshore.services"), QStringLiteral("Crew change\nMedevac"));
    QStringList contacts;
    for (const Json& c : w.at("contacts").as_array())
        contacts.append(s.text(c.as_object(), "label") + u'=' + s.text(c.as_object(), "value"));
    // The expected contacts are built from the page's own defaults, so a changed default text
    // doesn't break the test. Rows 0, 1 and 4 of them remain.
    const auto defaults = WebsiteScreen::defaultContacts();
    ASSERT_GT(defaults.size(), 4);
    EXPECT_EQ(contacts, (QStringList{defaults[0].first + u'=' + defaults[0].second, defaults[1].first + u'=' + defaults[1].second,
                                     defaults[4].first + u'=' + defaults[4].second, QStringLiteral("Hangar=+39 1")}));
    const JsonObject& pages = w.at("pages").as_object();
    // All three pages are written with their state, including maintenance, which was neither
    // stored before nor touched.
    EXPECT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages.at("medical").as_bool());
    EXPECT_FALSE(pages.at("offshore").as_bool());
    EXPECT_TRUE(pages.at("maintenance").as_bool());
    const JsonObject& photos = w.at("photos").as_object();
    // The icon's id failed the check on reading, so the save leaves it out and the logo is the
    // only photo kept.
    EXPECT_EQ(photos.size(), 1u);
    EXPECT_EQ(s.text(photos, "logo"), kWebsiteBlob);
    // Nothing was entered for stops or legs, yet both are written as objects, so readers find them
    // in their usual form.
    EXPECT_TRUE(w.at("stops").is_object());
    EXPECT_TRUE(w.at("legs").is_object());
}

TEST_F(LineWebsiteTest, LegMinutes)
{
    s.signIn(QStringLiteral("creator"));
    const auto [a, b] = s.firstLeg();
    ASSERT_FALSE(a.isEmpty()) << "the line has trip types";
    // A leg can be stored under either direction. Both keys are needed to see which one is read
    // and which one is left after saving.
    const std::string ab = WebsiteSettings::legKey(a, b).toStdString();
    const std::string ba = WebsiteSettings::legKey(b, a).toStdString();
    // The shown leg is stored only in reverse. The second key belongs to no leg of the page and
    // serves to show what happens to foreign entries.
    const JsonObject stored{{"legs", JsonObject{{ba, 30}, {"far-away", 12}}}};
    s.storeWebsite(stored);
    open(new WebsiteScreen(*s.repo));
    const QString field = QStringLiteral("web-leg-") + WebsiteSettings::legKey(a, b);
    EXPECT_EQ(find<QLineEdit>(field)->text(), QStringLiteral("30")) << "read under the reverse key";

    // The first two lie just outside the allowed range of 1 to 599, the others are a fraction, a
    // negative number and a word. Comparing the whole field shows that a refused save leaves
    // everything else alone too.
    for (const char* bad : {"600", "0", "12.5", "-3", "ten"}) {
        type(field, QString::fromLatin1(bad));
        click(QStringLiteral("web-save"));
        EXPECT_EQ(message(), QStringLiteral("Flight times in minutes, 1 to 599")) << bad;
        EXPECT_TRUE(messageIsError()) << bad;
        EXPECT_EQ(s.website(), stored) << bad << ": nothing written";
    }

    // The highest value allowed, with blanks around it. Saving writes the leg under the page's own
    // direction and removes the reverse key; otherwise the old 30 could still be read for the same
    // leg.
    type(field, QStringLiteral(" 599 "));
    click(QStringLiteral("web-save"));
    EXPECT_EQ(s.website().at("legs").as_object(), (JsonObject{{ab, 599}, {"far-away", 12}})) << "one direction stays";

    type(field, QStringLiteral("25"));
    click(QStringLiteral("web-save"));
    EXPECT_EQ(s.website().at("legs").as_object().at(ab), Json(25));

    // Both directions are stored at once, and the foreign leg is gone because the field is
    // replaced whole. Clearing the input must remove both keys: if one stayed, the leg would have
    // a time again when next read.
    s.storeWebsite(JsonObject{{"legs", JsonObject{{ab, 40}, {ba, 30}}}});
    type(field, QString());
    click(QStringLiteral("web-save"));
    EXPECT_EQ(s.website().at("legs").as_object(), JsonObject{}) << "cleared: both directions gone";
}

TEST_F(LineWebsiteTest, GroundMinutes)
{
    s.signIn(QStringLiteral("creator"));
    s.storeWebsite({{"groundMinutes", 300}});
    open(new WebsiteScreen(*s.repo));
    // The stored 300 is beyond the 239 minutes allowed, so the reader falls back to 5 and the page
    // shows that value.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("web-ground"))->text(), QStringLiteral("5")) << "out of the reader's range";

    struct Case {
        const char* typed;
        std::optional<int> written;
    };
    for (const Case& c : {Case{"12", 12}, Case{"0", 0}, Case{"", std::nullopt}, Case{"-1", std::nullopt}, Case{"a few", std::nullopt}}) {
        type(QStringLiteral("web-ground"), QString::fromLatin1(c.typed));
        click(QStringLiteral("web-save"));
        EXPECT_FALSE(messageIsError()) << c.typed;
        const Json* v = s.website().if_contains("groundMinutes");
        if (c.written) {
            ASSERT_NE(v, nullptr) << c.typed;
            EXPECT_EQ(*v, Json(*c.written)) << c.typed;
        } else {
            EXPECT_EQ(v, nullptr) << c.typed;
        }
    }

    // A value the reader would turn into 5 is refused rather than saved.
    s.storeWebsite({{"groundMinutes", 9}});
    type(QStringLiteral("web-ground"), QStringLiteral("300"));
    click(QStringLiteral("web-save"));
    EXPECT_TRUE(messageIsError());
    EXPECT_EQ(message(), QStringLiteral("Time on the ground in minutes, 0 to 239"));
    // The 9 stored just before is still there, which proves that the refused save wrote nothing.
    EXPECT_EQ(s.website().at("groundMinutes"), Json(9));
}

TEST_F(LineWebsiteTest, StopLandingSites)
{
    s.signIn(QStringLiteral("creator"));
    // At least two stops are needed: one whose chosen site no longer exists, and one for which the
    // test picks a site itself.
    const auto options = LineTypeLookups::lineStopOptions(*s.repo);
    ASSERT_GE(options.size(), 2);
    const QString lost = options[0].first;
    const QString picked = options[1].first;
    // The first site id exists nowhere in the store. The second entry has a valid site but belongs
    // to a stop that the page doesn't show.
    s.storeWebsite({{"stops", JsonObject{{lost.toStdString(), "landingSite:gone"}, {"elsewhere", "landingSite:zeta"}}}});
    open(new WebsiteScreen(*s.repo));

    // The choices: automatic, then the sites with a position by name ignoring case.
    auto* combo = find<QComboBox>(QStringLiteral("web-stop-") + picked);
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    EXPECT_EQ(items, (QStringList{"Automatic", "Pralto village", "zeta field"}));

    // A chosen site that is gone shows "Automatic" but stays chosen.
    EXPECT_EQ(find<QComboBox>(QStringLiteral("web-stop-") + lost)->currentText(), QStringLiteral("Automatic"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("web-stop-note-") + lost)->text(), QStringLiteral("Typed in"));
    EXPECT_NE(window->findChild<QToolButton*>(QStringLiteral("web-stop-relink-") + lost), nullptr);

    // The entry is found by the site's id, which is the data behind the visible name. As
    // setCurrentIndex() doesn't emit activated, the test does so, as a user's choice would.
    const int at = combo->findData(QStringLiteral("landingSite:zeta"));
    combo->setCurrentIndex(at);
    Q_EMIT combo->activated(at);
    UiTest::pump();
    EXPECT_EQ(find<QLabel>(QStringLiteral("web-stop-note-") + picked)->text(), QStringLiteral("Typed in"));
    click(QStringLiteral("web-save"));
    JsonObject stops = s.website().at("stops").as_object();
    // The box showed "Automatic" for this stop, but the save must not take that for a decision:
    // the stored id stays until somebody gives it up on purpose.
    EXPECT_EQ(s.text(stops, lost.toUtf8().constData()), QStringLiteral("landingSite:gone"));
    EXPECT_EQ(s.text(stops, picked.toUtf8().constData()), QStringLiteral("landingSite:zeta"));
    EXPECT_EQ(s.text(stops, "elsewhere"), QStringLiteral("landingSite:zeta")) << "stops the page does not show stay";

    // This button gives up the chosen site. It disappears at once, while the stored entry goes
    // with the next save, and the key is then removed instead of being left empty.
    click(QStringLiteral("web-stop-relink-") + lost);
    EXPECT_EQ(window->findChild<QToolButton*>(QStringLiteral("web-stop-relink-") + lost), nullptr);
    click(QStringLiteral("web-save"));
    stops = s.website().at("stops").as_object();
    EXPECT_EQ(stops.if_contains(lost.toStdString()), nullptr);
}

TEST_F(LineWebsiteTest, ColumnsFollowTheWidth)
{
    s.signIn(QStringLiteral("creator"));
    // The two widths lie on either side of the limit: 899 still gives one column, 900 gives two.
    for (int width : {899, 900}) {
        open(new WebsiteScreen(*s.repo), width);
        // geometry() is relative to the parent widget, so comparing the boxes with one another
        // relies on their places being measured from the same origin.
        const auto box = [this](const char* title) { return find(QStringLiteral("web-box-") + QString::fromLatin1(title))->geometry(); };
        const QRect texts = box("TEXTS"), contacts = box("CONTACTS"), photos = box("PAGES AND PHOTOS"), route = box("LINE ROUTE");
        if (width < 900) {
            EXPECT_LT(texts.top(), photos.top());
            EXPECT_LT(photos.top(), route.top());
            EXPECT_LT(route.top(), contacts.top()) << "contacts last in one column";
            EXPECT_EQ(texts.left(), contacts.left());
            EXPECT_EQ(texts.left(), photos.left());
        } else {
            EXPECT_LT(texts.left(), photos.left());
            EXPECT_EQ(texts.left(), contacts.left());
            EXPECT_EQ(photos.left(), route.left());
            EXPECT_LT(texts.top(), contacts.top());
            EXPECT_LT(photos.top(), route.top());
            // Each column stacks its own boxes: neither waits for the other's height.
            EXPECT_LT(contacts.top() - texts.bottom(), 40);
            EXPECT_LT(route.top() - photos.bottom(), 40);
        }
    }
}

TEST_F(LineWebsiteTest, OpenTheWebsite)
{
    s.signIn(QStringLiteral("creator"));
    // Without a known address there is nothing to open, so the button is left out altogether.
    open(new WebsiteScreen(*s.repo, {.serverAddress = [] { return std::optional<QString>(); }}));
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("web-open")), nullptr) << "no server known";

    // Collects the addresses instead of starting a browser, so the test can check that one click
    // opens exactly one page.
    QList<QUrl> opened;
    open(new WebsiteScreen(*s.repo, {.serverAddress = [] { return std::optional<QString>(QStringLiteral("https://ops.example:8443/api/x")); },
                                     .openUrl = [&opened](const QUrl& u) {
                                         opened.append(u);
                                         return true;
                                     }}));
    click(QStringLiteral("web-open"));
    // Scheme, host and port of the server address are kept, while its path /api/x is replaced as a
    // whole by /book/.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://ops.example:8443/book/"))});
}

TEST_F(LineWebsiteTest, Photos)
{
    s.signIn(QStringLiteral("creator"));
    open(new WebsiteScreen(*s.repo));

    // Takes the place of the file dialogue. The chooser is a coroutine whose result may come after
    // the click has returned, so the test waits for the message instead of reading it at once.
    PhotoSources::setChooser(*s.repo, [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return QByteArray("no picture at all"); });
    click(QStringLiteral("web-photo-choose-offshore"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message(), QStringLiteral("This image format is not supported"));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("web-photo-remove-offshore")), nullptr);

    PhotoSources::setChooser(*s.repo, [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> {
        throw std::runtime_error("disk gone");
        // Not reached, but needed: without a co_return the lambda would be no coroutine, and the
        // exception would leave the call itself instead of being delivered by the task.
        co_return std::nullopt;
    });
    click(QStringLiteral("web-photo-choose-offshore"));
    // The message of the first attempt may still be showing, so waiting for any text would end too
    // early. The test waits for the beginning of the new one.
    ASSERT_TRUE(UiTest::waitUntil([&] { return message().startsWith(QStringLiteral("Could not")); }));
    EXPECT_EQ(message(), QStringLiteral("Could not load the picture: disk gone"));

    PhotoSources::setChooser(*s.repo, [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return websitePng(); });
    click(QStringLiteral("web-photo-choose-offshore"));
    // Success is recognised by the button that removes the photo, since that is there only once
    // the page holds an id.
    ASSERT_TRUE(UiTest::waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("web-photo-remove-offshore")) != nullptr; }));
    EXPECT_EQ(s.website(), JsonObject{}) << "stored only by Save";
    click(QStringLiteral("web-save"));
    // The page has replaced the picture by an id of 64 lower-case hexadecimal digits, the same
    // form that it accepts when reading stored photos.
    const QString id = s.text(s.website().at("photos").as_object(), "offshore");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_TRUE(s.repo->cachedBlob(id).has_value()) << "stored and queued at once";

    // After the last photo is removed, the save writes an empty photos object. The key stays,
    // which at() below depends on.
    click(QStringLiteral("web-photo-remove-offshore"));
    click(QStringLiteral("web-save"));
    EXPECT_EQ(s.website().at("photos").as_object(), JsonObject{});
}

} // namespace
