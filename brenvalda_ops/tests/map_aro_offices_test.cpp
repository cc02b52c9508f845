// The reporting offices dialog as the office uses it: the list it starts from, rows removed,
// added and given regions, what Save stores, and the addresses and people it refuses.
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/map/aro_flight_plan.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct AroFixture : TodayFixture, UiTest::ScreenHarness {
    QPointer<AroOfficesDialog> dialog;
    bool closed = false;

    // A dialog a test leaves open ends its call while the fixture the call writes to is there.
    ~AroFixture()
    {
        if (dialog) dialog->reject();
        UiTest::pump();
    }
    void open()
    {
        // Through the call the flight plan page makes.
        if (!window) show(new QWidget, 700, 800);
        dialog = nullptr;
        closed = false;
        [](AroFixture* f) -> QCoro::Task<> {
            co_await editAroOffices(f->window.get(), f->repo);
            f->closed = true;
        }(this);
        UiTest::pump();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AroOfficesDialog*>(w); d && d->isVisible()) dialog = d;
        ASSERT_TRUE(dialog);
        lookIn(dialog);
    }
    Json stored() const
    {
        const SyncRecord* s = repo.get("settings");
        return s ? (*s)["aroOffices"] : Json();
    }
    int rows() { return int(dialog->rows().size()); }
};

} // namespace

TEST(AroOfficesTest, TheListStartsFromTheStoredOfficesAndSaveReplacesItWhole)
{
    AroFixture f;
    f.signIn("u-olga");
    const QString builtIn = AroOffice::defaultOffice().email();

    // No stored list: one row, the built-in office; saved unchanged it is the one stored office.
    f.open();
    ASSERT_EQ(f.rows(), 1);
    EXPECT_EQ(f.find<QLineEdit>("aro-email-0")->text(), builtIn);
    f.click(f.find<QPushButton>("aro-save"));
    EXPECT_TRUE(f.closed);
    ASSERT_TRUE(f.stored().is_array());
    ASSERT_EQ(f.stored().as_array().size(), 1u);
    EXPECT_EQ(f.stored().as_array()[0].as_object().at("email"), toJson(builtIn));

    // A new office with blanks around its texts and two regions in the order chosen; the
    // built-in row removed.
    f.open();
    f.click(f.find<QPushButton>("aro-add"));
    ASSERT_EQ(f.rows(), 2);
    f.fill("aro-name-1", "  ARO Genova ");
    f.fill("aro-email-1", " aro.genova@example.org  ");
    f.click(f.find<QPushButton>("aro-region-1-Liguria"));
    f.click(f.find<QPushButton>("aro-region-1-Piemonte"));
    f.click(f.find<QToolButton>("aro-remove-0"));
    ASSERT_EQ(f.rows(), 1);
    EXPECT_EQ(f.find<QLineEdit>("aro-name-0")->text(), "  ARO Genova ");
    // A row with a name and no e-mail is left out.
    f.click(f.find<QPushButton>("aro-add"));
    f.fill("aro-name-1", "Nobody");
    f.click(f.find<QPushButton>("aro-save"));
    const Json expected = JsonArray{JsonObject{{"name", "ARO Genova"}, {"email", "aro.genova@example.org"},
                                               {"regions", JsonArray{"Liguria", "Piemonte"}}}};
    EXPECT_EQ(f.stored(), expected);
    // Reading appends the built-in office again, at the end.
    const QList<AroOffice> all = AroOffice::all(f.repo);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].email(), builtIn);

    // Every row removed stores an empty list; reading still offers the built-in office.
    f.open();
    while (f.rows() > 0) f.click(f.find<QToolButton>("aro-remove-0"));
    f.click(f.find<QPushButton>("aro-save"));
    EXPECT_EQ(f.stored(), Json(JsonArray{}));
    ASSERT_EQ(AroOffice::all(f.repo).size(), 1);

    // Cancel stores nothing.
    f.open();
    f.click(f.find<QPushButton>("aro-add"));
    f.fill("aro-email-1", "x@example.org");
    f.click(f.find<QPushButton>("aro-cancel"));
    EXPECT_TRUE(f.closed);
    EXPECT_EQ(f.stored(), Json(JsonArray{}));
}

TEST(AroOfficesTest, AnAddressThatWouldChangeTheMailIsRefused)
{
    const struct {
        const char* email;
        bool plain;
    } cases[] = {
        {"aro.roma@example.it", true},
        {"ops+fpl@aro-north.example.org", true},
        {"aro@example.it?cc=outside@example.com", false},
        {"aro@example.it&body=x", false},
        {"aro%40example.it", false},
        {"aro@example.it\nBcc: outside@example.com", false},
        {"two words@example.it", false},
        {"a@b/c.it", false},
        {"no-at-sign.example.it", false},
        {"aro@localhost", false},
    };
    for (const auto& c : cases) EXPECT_EQ(AroOfficeList::isPlainAddress(QString::fromUtf8(c.email)), c.plain) << c.email;

    AroFixture f;
    f.signIn("u-olga");
    f.open();
    f.fill("aro-email-0", "aro@example.it?bcc=outside@example.com");
    f.click(f.find<QPushButton>("aro-save"));
    EXPECT_FALSE(f.closed);
    EXPECT_TRUE(f.stored().is_null());
    EXPECT_EQ(f.find<QLabel>("aro-error")->text(), "Not a plain e-mail address: aro@example.it?bcc=outside@example.com");
}

TEST(AroOfficesTest, SomeoneWhoDoesNotManagePeopleOnlyReadsTheList)
{
    AroFixture f;
    f.signIn("u-anna");
    f.open();
    EXPECT_FALSE(f.dialog->editable());
    EXPECT_FALSE(f.dialog->findChild<QPushButton*>("aro-save"));
    EXPECT_FALSE(f.dialog->findChild<QPushButton*>("aro-add"));
    EXPECT_FALSE(f.dialog->findChild<QToolButton*>("aro-remove-0"));
    EXPECT_FALSE(f.find<QLineEdit>("aro-email-0")->isEnabled());
    EXPECT_FALSE(f.find<QPushButton>("aro-region-0-Liguria")->isEnabled());
    f.click(f.find<QPushButton>("aro-cancel"));
    EXPECT_TRUE(f.closed);
    EXPECT_TRUE(f.stored().is_null());
}
