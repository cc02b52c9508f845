// The ICAO flight plan page as a dispatcher uses it: the form filled from the planned flight,
// a field typed and the message following at once, the equipment pickers, the 120-hour
// warning, and "Send to ARO" through the mail program (opened, missing, or an any-time flight
// that first asks for its departure time).
#include "shell_test_support.h"
#include "support/screen_harness.h"

#include "duty/tasking.h"
#include "model/ids.h"
#include "services/repo.h"
#include "ui/map/flight_plan_page.h"
#include "ui/shared/flight_plan/fpl_multi_dropdown.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_scaffold.h"
#include "util/dates.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

const QDateTime fplPageNow(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC);

class FlightPlanPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The answer is read from mailApp at each call, so a test can take the mail program away
        // after this setup. The URL is noted in either case.
        LinkOpener::set(*store.repo, [this](const QUrl& url) {
            opened << url;
            return mailApp;
        });
        Repo& r = *store.repo;
        store.addPerson(QStringLiteral("u-pia"), {QStringLiteral("pilot")}, QStringLiteral("Pia"),
                        FieldChanges{{QStringLiteral("accessAdd"), Json(JsonArray{"fn.managePeople"})}});
        // The person is added before becoming the current user, because a user the store does not
        // know gets no send button.
        r.setUser(QStringLiteral("u-pia"));
        r.patch(QStringLiteral("base"), QStringLiteral("b-mi"),
                {{QStringLiteral("name"), toJson(QStringLiteral("Milano"))}, {QStringLiteral("lat"), Json(45.46)}, {QStringLiteral("lon"), Json(9.19)}});
        // The helicopter hangs on the base through baseId, and its registration is what the form
        // turns into the aircraft identification.
        r.patch(QStringLiteral("helicopter"), QStringLiteral("h-1"),
                {{QStringLiteral("registration"), toJson(QStringLiteral("I-BREN"))}, {QStringLiteral("model"), toJson(QStringLiteral("EC135"))},
                 {QStringLiteral("baseId"), toJson(QStringLiteral("b-mi"))}, {QStringLiteral("active"), Json(true)}});
        // A single office with an address, which the form offers without a choice having to be
        // made.
        r.patch(QStringLiteral("settings"), Ids::settings,
                {{QStringLiteral("aroOffices"),
                  JsonText::parse(std::string_view(R"([{"name": "ARO Linate", "email": "aro.linate@example.org", "regions": ["Lombardia"]}])"))}});
    }

    void TearDown() override
    {
        // A test that stops at an ASSERT can leave a question open. It is rejected before the
        // window goes; when none is open the cast gives null and nothing happens.
        for (const char* name : {"ask-dialog", "ask-time"})
            if (auto* d = qobject_cast<QDialog*>(UiTest::shownTop(QString::fromLatin1(name)))) d->reject();
        window.reset();
        pump();
    }

    // Stores a flight of h-1 from Milano to LIMC. With anyTime set, the moment stands only for the
    // day, and sending has to ask for the time.
    void planned(const QString& id, std::optional<QDateTime> at, bool anyTime = false)
    {
        store.repo->patch(QStringLiteral("tasking"), id,
                          FieldChanges::fromJson(Tasking::fields(QStringLiteral("h-1"),
                                                                 {TaskPoint{45.46, 9.19, QStringLiteral("Milano"), std::nullopt, {}, false},
                                                                  TaskPoint{45.63, 8.72, QStringLiteral("LIMC"), std::nullopt, {}, false}},
                                                                 anyTime, at)));
    }

    // Assigning the window destroys the one shown before together with its page, so a second call
    // in a test starts from a fresh form. Widget pointers taken from the earlier page are then
    // dead.
    AroFlightPlanPage* open(const QString& id)
    {
        window = UiTest::shownWindow(1000, 1100);
        auto* l = new QVBoxLayout(window.get());
        page = new AroFlightPlanPage(*store.repo, id, [] { return fplPageNow; });
        l->addWidget(page);
        pump(10);
        return page;
    }

    // Passes over hidden widgets of the same name and gives null when none is visible, so a false
    // result means that nothing is shown. Look a widget up again after an edit instead of keeping
    // the pointer.
    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        for (T* w : page->findChildren<T*>(name))
            if (w->isVisibleTo(page)) return w;
        return nullptr;
    }

    // Needs the message on screen. The page of an unknown flight has none, so that test looks for
    // the label itself.
    QString preview() const { return child<QLabel>(QStringLiteral("fpl-message"))->text(); }

    // Clicks send and agrees to the question. For a flight with a set time this leads to the mail
    // link, for an any-time flight to the time question. A failed ASSERT leaves only this helper,
    // not the test that called it.
    void sendAndConfirm()
    {
        QTest::mouseClick(child<QPushButton>(QStringLiteral("aro-send")), Qt::LeftButton);
        pump();
        auto* ask = UiTest::shownTop(QStringLiteral("ask-dialog"));
        ASSERT_TRUE(ask);
        QTest::mouseClick(ask->findChild<QPushButton*>(QStringLiteral("dialog-action")), Qt::LeftButton);
        pump(10);
    }

    // The id must be in the store, as the result is dereferenced unchecked. Call it again after an
    // action to read the current values.
    const SyncRecord& tasking(const QString& id) const { return *store.repo->get(id); }

    // Declared before the window, so it is destroyed after it and outlives the page that refers to
    // its repo.
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    AroFlightPlanPage* page = nullptr;
    QList<QUrl> opened;
    bool mailApp = true;
};

} // namespace

TEST_F(FlightPlanPageTest, FilledFromTheFlightTypedFieldsAndPickersChangeTheMessage)
{
    planned(QStringLiteral("p1"), fplPageNow.addSecs(3 * 3600));
    open(QStringLiteral("p1"));
    QStringList titles;
    for (QLabel* l : page->scaffold()->titleBar()->findChildren<QLabel*>()) titles << l->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Flight plan · I-BREN"))) << titles.join(u'|').toStdString();
    // The hyphen of I-BREN is dropped in the identification.
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("fpl-id"))->text(), QStringLiteral("IBREN"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("fpl-dest"))->text(), QStringLiteral("LIMC"));
    EXPECT_TRUE(preview().contains(QStringLiteral("(FPL-IBREN-")));
    // Three hours ahead lies between the two warnings: neither too far off nor too close.
    EXPECT_FALSE(child(QStringLiteral("fpl-dof-warning")));
    EXPECT_FALSE(child(QStringLiteral("fpl-start-warning")));
    EXPECT_EQ(child<QComboBox>(QStringLiteral("aro-office"))->currentText(), QStringLiteral("ARO Linate · Lombardia"));

    // Typed in lower case, kept in upper case, in the message at once.
    QLineEdit* dep = child<QLineEdit>(QStringLiteral("fpl-dep"));
    // With the old text selected, the typed letters replace it rather than add to it.
    dep->selectAll();
    QTest::keyClicks(dep, QStringLiteral("lipb"));
    pump();
    EXPECT_EQ(dep->text(), QStringLiteral("LIPB"));
    // The page keeps typed values by field name, apart from the stored flight.
    EXPECT_EQ(page->edits().value(QStringLiteral("dep")), QStringLiteral("LIPB"));
    EXPECT_TRUE(preview().contains(QStringLiteral("-LIPB")));

    // 10a and 10b each rewrite their half of item 10; the typed departure stays.
    child<FplMultiDropdown>(QStringLiteral("fpl-equipment-com"))->toggle(QStringLiteral("G"));
    pump();
    // The S on each side of the slash was filled in by the form; the toggle adds G to the left
    // half only.
    EXPECT_EQ(page->edits().value(QStringLiteral("equipment")), QStringLiteral("SG/S"));
    auto* sur = child<FplMultiDropdown>(QStringLiteral("fpl-equipment-sur"));
    sur->toggle(QStringLiteral("E"));
    pump();
    // Toggling S a second time takes it out. E was added first, so the right half goes from S
    // through both letters to E and is never empty.
    child<FplMultiDropdown>(QStringLiteral("fpl-equipment-sur"))->toggle(QStringLiteral("S"));
    pump();
    EXPECT_EQ(page->edits().value(QStringLiteral("equipment")), QStringLiteral("SG/E"));
    EXPECT_TRUE(preview().contains(QStringLiteral("SG/E")));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("fpl-dep"))->text(), QStringLiteral("LIPB"));

    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(UiTest::screenshotDir() + QStringLiteral("/flight_plan_page.png"));

    // Edited values live only as long as the page.
    window.reset();
    pump();
    open(QStringLiteral("p1"));
    EXPECT_NE(child<QLineEdit>(QStringLiteral("fpl-dep"))->text(), QStringLiteral("LIPB"));
}

TEST_F(FlightPlanPageTest, SendOpensTheMailProgramAndMarksTheFlight)
{
    planned(QStringLiteral("p1"), fplPageNow.addSecs(3 * 3600));
    open(QStringLiteral("p1"));
    EXPECT_EQ(child<QPushButton>(QStringLiteral("aro-send"))->text(), QStringLiteral("Send to ARO"));
    sendAndConfirm();
    ASSERT_EQ(opened.size(), 1);
    // In a mailto link the path is the recipient, while subject and body travel as encoded query
    // items.
    const QUrl url = opened.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("aro.linate@example.org"));
    const QUrlQuery query(url);
    // Eleven characters reach just the first digit of the day. The any-time test compares a whole
    // subject.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded).left(11), QStringLiteral("FPL IBREN 0"));
    // The mail has to carry the message as the page shows it now, typed edits included, hence the
    // comparison with the edited draft.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), page->editedDraft().message());
    EXPECT_EQ(tasking(QStringLiteral("p1")).str("aroTo").value_or(QString()), QStringLiteral("ARO Linate <aro.linate@example.org>"));
    EXPECT_TRUE(tasking(QStringLiteral("p1")).str("aroSentAt"));
    EXPECT_EQ(MessageBar::of(page)->text(), QStringLiteral("Marked as sent to ARO Linate"));
    // The page needs another turn of the event loop to show the changed record.
    pump(5);
    ASSERT_TRUE(child(QStringLiteral("aro-sent")));
    EXPECT_TRUE(child<QLabel>(QStringLiteral("aro-sent-title"))->text().startsWith(QStringLiteral("Sent to ARO 05/03/2026 ")));
    EXPECT_EQ(child<QLabel>(QStringLiteral("aro-sent-to"))->text(), QStringLiteral("ARO Linate <aro.linate@example.org>"));
    EXPECT_EQ(child<QPushButton>(QStringLiteral("aro-send"))->text(), QStringLiteral("Send again"));
}

TEST_F(FlightPlanPageTest, WithoutAMailProgramNothingIsMarked)
{
    mailApp = false;
    planned(QStringLiteral("p1"), fplPageNow.addSecs(3 * 3600));
    open(QStringLiteral("p1"));
    sendAndConfirm();
    // The link was tried once, but the answer was false, so the flight must not carry a sent time.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(tasking(QStringLiteral("p1")).str("aroSentAt"));
    EXPECT_EQ(MessageBar::of(page)->text(), QStringLiteral("No e-mail app found on this device. Copy the flight plan instead."));
    EXPECT_TRUE(MessageBar::of(page)->isError());

    // Cancelling the question opens nothing.
    QTest::mouseClick(child<QPushButton>(QStringLiteral("aro-send")), Qt::LeftButton);
    pump();
    QTest::mouseClick(UiTest::shownTop(QStringLiteral("ask-dialog"))->findChild<QPushButton*>(QStringLiteral("dialog-cancel")), Qt::LeftButton);
    pump(5);
    // Still the one link from the first attempt.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(FlightPlanPageTest, AnyTimeFlightAsksForTheDepartureTimeFirst)
{
    // Planned for 5 March as a whole day (local midnight).
    planned(QStringLiteral("p1"), QDateTime(QDate(2026, 3, 5), QTime(0, 0), localZone()).toUTC(), true);
    open(QStringLiteral("p1"));
    // Agreeing to send does not open the mail yet; the time question comes next.
    sendAndConfirm();
    auto* ask = UiTest::shownTop(QStringLiteral("ask-time"));
    ASSERT_TRUE(ask);
    auto* edit = ask->findChild<QTimeEdit*>(QStringLiteral("ask-time-edit"));
    // 9:00 is the time proposed, so another one is set to prove that the choice is used.
    EXPECT_EQ(edit->time(), QTime(9, 0));
    edit->setTime(QTime(10, 15));
    QTest::mouseClick(ask->findChild<QPushButton*>(QStringLiteral("dialog-action")), Qt::LeftButton);
    pump(10);
    // 10:15 in Rome in winter is 09:15 UTC.
    EXPECT_EQ(tasking(QStringLiteral("p1")).str("plannedAt").value_or(QString()), QStringLiteral("2026-03-05T09:15:00.000Z"));
    // The chosen time is stored in the flight itself, which from then on counts as timed.
    EXPECT_FALSE(Tasking(tasking(QStringLiteral("p1"))).anyTime());
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery query(opened.first());
    // Day 05 followed by the UTC time 0915, not the local 10:15 that was picked.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("FPL IBREN 050915"));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).contains(QStringLiteral("0915")));
}

TEST_F(FlightPlanPageTest, CancellingTheTimePickerChangesNothing)
{
    planned(QStringLiteral("p1"), QDateTime(QDate(2026, 3, 5), QTime(0, 0), localZone()).toUTC(), true);
    open(QStringLiteral("p1"));
    sendAndConfirm();
    auto* ask = UiTest::shownTop(QStringLiteral("ask-time"));
    ASSERT_TRUE(ask);
    QTest::mouseClick(ask->findChild<QPushButton*>(QStringLiteral("dialog-cancel")), Qt::LeftButton);
    pump(5);
    // Giving up at the second question drops the whole sending: no link is opened and the flight
    // keeps its open time.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(Tasking(tasking(QStringLiteral("p1"))).anyTime());
}

TEST_F(FlightPlanPageTest, FilingWindowWarningAndUnknownFlight)
{
    planned(QStringLiteral("far"), fplPageNow.addSecs(121 * 3600));
    // 120 hours and 59 minutes still raise no warning while 121 hours do, so the limit works on
    // whole hours.
    planned(QStringLiteral("near"), fplPageNow.addSecs(120 * 3600 + 59 * 60));
    open(QStringLiteral("far"));
    EXPECT_TRUE(child(QStringLiteral("fpl-dof-warning")));
    open(QStringLiteral("near"));
    EXPECT_FALSE(child(QStringLiteral("fpl-dof-warning")));

    // No flight was stored under this id, and the page has to cope with that by showing a hint in
    // place of the form.
    open(QStringLiteral("gone"));
    ASSERT_TRUE(page->findChild<EmptyHint*>());
    EXPECT_EQ(page->findChild<EmptyHint*>()->text(), QStringLiteral("Flight not found"));
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("fpl-message")));
}

TEST_F(FlightPlanPageTest, OfficeWithoutNameAndStrangersWithoutSend)
{
    store.repo->patch(QStringLiteral("settings"), Ids::settings,
                      {{QStringLiteral("aroOffices"),
                        JsonText::parse(std::string_view(R"([{"name": "", "email": "aro@example.org", "regions": ["Lombardia"]}])"))}});
    planned(QStringLiteral("p1"), fplPageNow.addSecs(3600));
    open(QStringLiteral("p1"));
    // Clicked by hand instead of through the helper, because the title has to be read while the
    // question is open.
    QTest::mouseClick(child<QPushButton>(QStringLiteral("aro-send")), Qt::LeftButton);
    pump();
    auto* ask = UiTest::shownTop(QStringLiteral("ask-dialog"));
    ASSERT_TRUE(ask);
    // With no name to show, the question falls back to the address.
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), QStringLiteral("Send the flight plan to aro@example.org?"));
    QTest::mouseClick(ask->findChild<QPushButton*>(QStringLiteral("dialog-action")), Qt::LeftButton);
    pump(10);
    // The stored recipient is the name, a space and the address in brackets, so an empty name
    // leaves the leading space.
    EXPECT_EQ(tasking(QStringLiteral("p1")).str("aroTo").value_or(QString()), QStringLiteral(" <aro@example.org>"));

    // Someone the store does not know sees the form and "Copy", but cannot send.
    store.repo->setUser(QStringLiteral("u-stranger"));
    // The page is opened anew after the change of user, so it is built with the stranger's rights.
    open(QStringLiteral("p1"));
    EXPECT_TRUE(child(QStringLiteral("fpl-copy")));
    EXPECT_FALSE(child(QStringLiteral("aro-send")));
}
