// The flight's report to the operations centre as the commander meets it: the to-do item of
// the duty, the card on the flight plan, and the sheet that confirms what the server mails.
#include "today_fixture.h"

#include "forms/duty_lists.h"
#include "forms/form_catalog.h"
#include "model/lookups.h"
#include "ui/shared/forms/oc_report_card.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A duty started from the roster with one flight whose single leg has its four times, so the
// report is due from the start. Tests then take away one condition at a time: the address, the
// commander's sign-in or the finished leg.
struct OcReportFixture : TodayFixture {
    QString dutyId, flightId;
    OcReportFixture()
    {
        repo.patch("base", "b-1", {{"ocEmail", "coc@north.example"}});
        signIn("u-anna");
        dutyId = actions().startAssigned(Roster(*repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(repo, QStringLiteral("u-anna")));
        // The co-pilot is written straight into the duty, so that the tests have a second crew
        // member who must not get the report.
        repo.patch("duty", dutyId, {{"crew.copilot", JsonObject{{"userId", "u-ben"}}}});
        flightId = actions().newFlight(duty());
        repo.patch("leg", Lookups::legsOf(repo, flightId).first().id(),
                   {{"blockOff", "08:00"}, {"takeoff", "08:05"}, {"landing", "08:50"}, {"blockOn", "08:55"}, {"from", "BASE"}, {"to", "HOSP"}});
    }
    Duty duty() const { return *Lookups::duty(repo, dutyId); }
    // Keeps the tasks that carry a report form; the duty's other tasks would otherwise make the
    // counts depend on unrelated to-do items.
    QStringList reportTasks(const char* who) const
    {
        QStringList out;
        for (const DocTask& t : dutyTasks(repo, duty(), Lookups::person(repo, QString::fromLatin1(who)), false))
            if (t.reportFormId) out << t.title;
        return out;
    }
};

// Gives an empty text when the card has no such label, so a comparison fails instead of crashing.
QString ocCardText(QWidget* card)
{
    auto* text = card->findChild<QLabel*>("oc-report-text");
    return text ? text->text() : QString();
}

} // namespace

TEST(FormsOcReport, TheCommanderAloneGetsTheReportToConfirmWhileTheBaseHasAnAddress)
{
    OcReportFixture f;
    ASSERT_EQ(f.reportTasks("u-anna").size(), 1);
    EXPECT_TRUE(f.reportTasks("u-anna").first().endsWith(" - send flight data to the operations centre"));
    EXPECT_TRUE(f.reportTasks("u-ben").isEmpty()) << "the co-pilot does not confirm";
    f.repo.patch("base", "b-1", {{"ocEmail", ""}});
    EXPECT_TRUE(f.reportTasks("u-anna").isEmpty()) << "no address, nothing to send";
    f.repo.patch("base", "b-1", {{"ocEmail", "coc@north.example"}});

    // The card: due with its button for the commander, the state alone for the co-pilot.
    auto window = UiTest::shownWindow(700, 700);
    auto* l = new QVBoxLayout(window.get());
    const auto context = formContext(f.repo, f.flightId);
    ASSERT_TRUE(context);
    auto* card = new OcReportCard(f.repo, *context);
    l->addWidget(card);
    UiTest::pump();
    EXPECT_EQ(ocCardText(card), "The flight is over: the commander confirms sending the flight data to the operations centre.");
    EXPECT_EQ(card->findChild<QLabel*>("oc-report-address")->text(), "Operations centre: coc@north.example");
    ASSERT_TRUE(card->findChild<QPushButton*>("oc-report-review"));
    // The card reads who is signed in and not a user passed to it: the same context yields no
    // button once the co-pilot is signed in.
    f.signIn("u-ben");
    OcReportCard other(f.repo, *context);
    EXPECT_FALSE(other.findChild<QPushButton*>("oc-report-review"));
    // Back to the commander, so that the absent button further down is due to the open leg and not
    // to the user.
    f.signIn("u-anna");

    // A leg not yet blocked on: waiting, no button.
    const QString second = f.actions().addFlightLeg(f.duty());
    ASSERT_FALSE(second.isEmpty());
    // The context is built again because the flight has gained a leg since the first one.
    OcReportCard waiting(f.repo, *formContext(f.repo, f.flightId));
    EXPECT_TRUE(ocCardText(&waiting).startsWith("When all legs are blocked on"));
    EXPECT_FALSE(waiting.findChild<QPushButton*>("oc-report-review"));
}

TEST(FormsOcReport, TheSheetPreviewsTheNoteAfterTheFlightTimeAndConfirmingStoresIt)
{
    OcReportFixture f;
    auto window = UiTest::shownWindow(700, 900);
    reviewOcReport(window.get(), f.repo, f.flightId);
    UiTest::pump();
    QDialog* sheet = window->findChild<QDialog*>("oc-report-sheet");
    ASSERT_TRUE(sheet);
    auto* note = sheet->findChild<QPlainTextEdit*>("oc-report-note");
    note->setFocus();
    // The blanks at both ends are typed on purpose: the preview and the stored note must both come
    // out trimmed.
    QTest::keyClicks(note, QStringLiteral("  Patient handed over  "));
    const QStringList lines = sheet->findChild<QLabel*>("oc-report-preview")->text().split(u'\n');
    // Without a match this is the size of the list, and the ASSERT below then stops the test
    // before a line out of range is read.
    const qsizetype flightTime = std::find_if(lines.begin(), lines.end(), [](const QString& x) { return x.startsWith("Flight time"); }) - lines.begin();
    ASSERT_LT(flightTime + 2, lines.size());
    EXPECT_EQ(lines[flightTime + 1], "");
    EXPECT_EQ(lines[flightTime + 2], "Note of the commander: Patient handed over");

    QTest::mouseClick(sheet->findChild<QPushButton*>("oc-report-confirm"), Qt::LeftButton);
    UiTest::pump(5);
    const SyncRecord* flight = f.repo.get(f.flightId);
    EXPECT_EQ(flight->str(u"oc.confirmedBy"), "u-anna");
    EXPECT_EQ(flight->str(u"oc.note"), "Patient handed over");
    // The time is that of the fixture's clock, stored in UTC with milliseconds, so the exact text
    // can be compared.
    EXPECT_EQ(flight->str(u"oc.confirmedAt"), f.now.toUTC().toString(Qt::ISODateWithMs));
    EXPECT_TRUE(f.reportTasks("u-anna").isEmpty()) << "confirmed: no longer to do";
    OcReportCard card(f.repo, *formContext(f.repo, f.flightId));
    // 09:30 UTC shown in the company's zone.
    EXPECT_EQ(ocCardText(&card), "Confirmed by Anna Rossi on 01/05/2024 11:30 - being sent (needs a connection)");
    EXPECT_EQ(card.findChild<QPushButton*>("oc-report-review")->text(), "Review and send");

    // Closing the sheet any other way confirms nothing.
    f.repo.patch("form", f.flightId, {{"oc.confirmedAt", nullptr}});
    reviewOcReport(window.get(), f.repo, f.flightId);
    UiTest::pump();
    sheet = nullptr;
    // The first sheet may still be a child of the window after it was closed, so the visible one
    // is picked instead of the first one found.
    for (QDialog* d : window->findChildren<QDialog*>("oc-report-sheet"))
        if (d->isVisible()) sheet = d;
    ASSERT_TRUE(sheet);
    sheet->reject();
    UiTest::pump(5);
    EXPECT_FALSE(f.repo.get(f.flightId)->str(u"oc.confirmedAt"));
}

TEST(FormsOcReport, MailLinksEncodeEveryPartAndTimesReadLocally)
{
    // Spaces become %20 and not a plus sign. Within a value "&", "=" and the line break are
    // encoded, while the "&" and "=" that separate the parts stay as they are.
    EXPECT_EQ(OcReportText::mailQuery({{"subject", "HEMS 12 & 13"}, {"body", "a b\nc=d"}}), "subject=HEMS%2012%20%26%2013&body=a%20b%0Ac%3Dd");
    EXPECT_EQ(OcReportText::when("not a time"), "");
    EXPECT_EQ(OcReportText::when(""), "");
}
