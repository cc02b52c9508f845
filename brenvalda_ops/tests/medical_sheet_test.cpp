/*
 * Drives the medical sheet screen mostly through its widgets and checks what reaches the store:
 * the sheet, the patient summary, the signature, body marks, monitoring rows and the PDF. Who may
 * see or change a sheet depends on the signed-in user and on the fixture's clock, so tests set
 * both before they build the screen. Widgets are found by object name, and the names of the
 * sheet's text fields end in the sheet's id. The screen and the store follow each other through
 * the event loop, so a change is followed by UiTest::pump() before its effects are read. A change
 * may rebuild part of the screen, so widgets and records are looked up again where that can
 * happen.
 */
#include "flight/medical_sheet.h"
#include "medical_fixture.h"
#include "model/hlc.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/mission/body_map.h"
#include "ui/mission/body_side_view.h"
#include "ui/mission/medical_sheet_screen.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Built from the mission id and the patient number: mission d-1, patient 1. The summary of the
// same patient is medsum:d-1:1, and a mission that came as a chat message gives
// medical:chatMessage:m-1:1.
const QString medSheetId = QStringLiteral("medical:d-1:1");

// Returns null when nothing has the name, which the tests use to prove that a control was not
// built. Hidden widgets are found too, so visibility has to be checked separately.
template <typename T = QWidget>
T* medNamed(QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

// Types into a text field and leaves it with Enter, as a person would.
void medType(QWidget* root, const QString& name, const QString& text)
{
    auto* edit = medNamed<QLineEdit>(root, name);
    // An ASSERT in a helper leaves the helper alone. The calling test goes on and fails at its own
    // checks.
    ASSERT_NE(edit, nullptr) << name.toStdString();
    edit->setFocus();
    // The keys are added to what the field already holds, because setFocus() selects nothing. A
    // caller that wants to replace the text clears or selects it first.
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    UiTest::pump();
}

// Turns a mark's fractions into a point of the view. The body fills a box twice as high as wide,
// centred across and starting at the top. In a view of 300 x 400, w is min(300, 200) = 200, so
// (0.5, 0.3) lies at 50 + 100 = 150 across and 0.3 * 400 = 120 down.
QPointF medCentreOf(BodySideView* view, double fx, double fy)
{
    const double w = std::min<double>(view->width(), view->height() / 2.0);
    return {(view->width() - w) / 2.0 + fx * w, fy * 2 * w};
}

} // namespace

TEST(MedicalSheetAccess, PeopleWithoutAccessSeeAndWriteNothing)
{
    // Being a doctor is not enough: u-oth has the role but no seat on d-1. The pilot has a seat
    // but not a medical one.
    const std::vector<std::pair<std::optional<QString>, const char*>> cases{
        {QStringLiteral("u-pil"), "pilot of the duty"},
        {QStringLiteral("u-oth"), "doctor of no seat on this duty"},
        {std::nullopt, "nobody signed in"},
    };
    for (const auto& [user, what] : cases) {
        SCOPED_TRACE(what);
        // A new fixture for each case starts from a store without the sheet, so the last check can
        // ask for null.
        MedicalFixture f;
        f.repo.setUser(user);
        auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
        f.stackWith(screen);
        UiTest::pump();
        EXPECT_NE(medNamed(screen, "med-denied"), nullptr);
        EXPECT_EQ(medNamed(screen, "med-patient"), nullptr);
        EXPECT_EQ(medNamed(screen, "med-sign"), nullptr);
        // Calls set() directly, as there is no field to type in. The refusal must hold in set()
        // itself and not rest on the hidden fields.
        screen->set("nome", toJson(QStringLiteral("Mario Bianchi")));
        UiTest::pump();
        EXPECT_EQ(f.repo.get(medSheetId), nullptr) << "no sheet is created or written";
    }
}

TEST(MedicalSheetAccess, ExistingSheetHiddenFromPilotButKeptIntact)
{
    MedicalFixture f;
    // Stored straight through the repo, since the pilot's screen would not create it. The test can
    // then tell a sheet that is kept from one that was not there.
    f.repo.patch("medicalSheet", medSheetId, {{"missionId", "d-1"}, {"dutyId", "d-1"}, {"patientNo", 1}, {"nome", "Mario"},
                                               {"createdAt", "2024-05-01T07:00:00.000Z"}});
    f.repo.setUser(QStringLiteral("u-pil"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    f.stackWith(screen);
    for (QLineEdit* e : screen->findChildren<QLineEdit*>()) EXPECT_NE(e->text(), "Mario") << "no clinical text is shown";
    screen->set("nome", toJson(QStringLiteral("Other")));
    UiTest::pump();
    EXPECT_EQ(f.repo.get(medSheetId)->str("nome"), "Mario");
}

TEST(MedicalSheetScreen, DoctorFillsAndSignsPatient)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-doc"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    PageStack* stack = f.stackWith(screen);
    UiTest::pump();
    // Nothing has been typed yet. The date, the shift and both names come from duty d-1 and its
    // crew seats.
    const SyncRecord* sheet = f.repo.get(medSheetId);
    ASSERT_NE(sheet, nullptr) << "opening creates the sheet";
    EXPECT_EQ(sheet->str("data"), "2024-05-01");
    EXPECT_EQ(sheet->str("turno"), "day");
    EXPECT_EQ(sheet->str("medico"), "Dora Medici");
    EXPECT_EQ(sheet->str("infermiere"), "Nino Cura");
    EXPECT_EQ(sheet->str("dutyId"), "d-1");
    EXPECT_TRUE(sheet->has("createdAt"));

    medType(screen, "med-nome-" + medSheetId, "Mario Bianchi");
    // The sheet keeps the decimal comma as typed, "82,5", while the patient summary receives the
    // number 82.5. A typed weight carries no pesoAuto mark.
    medType(screen, "med-peso-" + medSheetId, "82,5");
    medType(screen, "med-eta-" + medSheetId, "41");
    auto* female = medNamed<QPushButton>(screen, "med-sesso-F");
    ASSERT_NE(female, nullptr);
    female->click();
    UiTest::pump();
    auto* cranial = medNamed<QPushButton>(screen, "med-b1");
    ASSERT_NE(cranial, nullptr);
    cranial->click();
    UiTest::pump();
    // The total shown is the sum of the three choices: 4 + 5 + 6 = 15.
    for (const char* choice : {"med-gcsEyes-4", "med-gcsVerbal-5", "med-gcsMotor-6"}) {
        auto* chip = medNamed<QPushButton>(screen, choice);
        ASSERT_NE(chip, nullptr) << choice;
        chip->click();
        UiTest::pump();
    }

    // Looked up again after the writes instead of relying on the pointer taken before them.
    sheet = f.repo.get(medSheetId);
    EXPECT_EQ(sheet->str("nome"), "Mario Bianchi");
    EXPECT_EQ(sheet->str("peso"), "82,5");
    EXPECT_FALSE(sheet->has("pesoAuto"));
    EXPECT_EQ(sheet->str("sesso"), "F");
    EXPECT_TRUE(sheet->flag("b1"));
    EXPECT_EQ(medNamed<QLabel>(screen, "med-gcs-total")->text(), "GCS totale: 15");
    const SyncRecord* summary = f.repo.get("medsum:d-1:1");
    ASSERT_NE(summary, nullptr) << "sex, weight and age go to the patient summary";
    EXPECT_EQ(summary->str("sex"), "F");
    EXPECT_EQ(summary->real("weightKg"), 82.5);
    EXPECT_FALSE(summary->flag("weightAuto"));
    EXPECT_EQ(summary->real("ageYears"), 41);

    auto* sign = medNamed<QPushButton>(screen, "med-sign");
    ASSERT_NE(sign, nullptr);
    sign->click();
    UiTest::pump();
    // The Sign button just asks. The sheet is signed when the dialog's action button is clicked.
    auto* dialog = f.window->findChild<AskDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->actionButton()->click();
    UiTest::pump(10);
    sheet = f.repo.get(medSheetId);
    EXPECT_EQ(sheet->str("signedBy"), "u-doc");
    EXPECT_TRUE(MedicalSheet(*sheet).isSigned());
    EXPECT_EQ(medNamed(screen, "med-sign"), nullptr);
    EXPECT_EQ(medNamed<QLabel>(screen, "med-info-text")->text().left(10), "Signed on ");
    // Even the doctor who signed is refused, and again in set() itself, since this call goes past
    // the fields.
    screen->set("nome", toJson(QStringLiteral("Changed")));
    EXPECT_EQ(f.repo.get(medSheetId)->str("nome"), "Mario Bianchi") << "the doctor cannot change a signed sheet";
    // Signing leaves the sheet open: no page was pushed and none was closed.
    EXPECT_EQ(stack->depth(), 1);
}

TEST(MedicalSheetScreen, SignedAndArchivedLocks)
{
    struct Case {
        const char* user;
        int daysLater;
        bool editable;
        bool signButton;
    };
    // Signed at creation; the people manager may change it until it is archived.
    for (const Case& c : {Case{"u-nur", 1, false, false}, Case{"u-hr", 1, true, false}, Case{"u-hr", 10, false, false}}) {
        SCOPED_TRACE(std::string(c.user) + " after " + std::to_string(c.daysLater) + " days");
        MedicalFixture f;
        f.repo.patch("medicalSheet", medSheetId,
                     {{"missionId", "d-1"}, {"dutyId", "d-1"}, {"patientNo", 1}, {"nome", "Mario"},
                      {"createdAt", toJson(f.now.toUTC().toString(Qt::ISODateWithMs))},
                      {"signedAt", toJson(f.now.toUTC().toString(Qt::ISODateWithMs))}, {"signedBy", "u-doc"}});
        // Moved after the sheet was stamped and before the screen is built. The store's clock
        // reads f.now at each call, so the sheet is now daysLater days old.
        f.now = f.now.addDays(c.daysLater);
        f.repo.setUser(QString::fromLatin1(c.user));
        auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
        f.stackWith(screen);
        // A locked sheet is still readable: the page opens and its fields are read-only.
        ASSERT_EQ(medNamed(screen, "med-denied"), nullptr);
        EXPECT_EQ(medNamed(screen, "med-sign") != nullptr, c.signButton);
        auto* name = medNamed<QLineEdit>(screen, "med-nome-" + medSheetId);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->isReadOnly(), !c.editable);
        screen->set("nome", toJson(QStringLiteral("Changed")));
        EXPECT_EQ(f.repo.get(medSheetId)->str("nome"), c.editable ? "Changed" : "Mario");
    }
}

TEST(MedicalSheetScreen, SummaryWeightFillsSheetUntilTyped)
{
    MedicalFixture f;
    // The summary is there before the sheet, so opening the sheet takes its weight over as "84"
    // and marks it with pesoAuto.
    f.repo.patch("medicalSummary", "medsum:d-1:1", {{"missionId", "d-1"}, {"dutyId", "d-1"}, {"patientNo", 1}, {"overrideKg", 84}});
    f.repo.setUser(QStringLiteral("u-nur"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    f.stackWith(screen);
    UiTest::pump(10);
    EXPECT_EQ(f.repo.get(medSheetId)->str("peso"), "84");
    EXPECT_TRUE(f.repo.get(medSheetId)->flag("pesoAuto"));
    EXPECT_NE(medNamed(screen, "med-peso-" + medSheetId + "-auto"), nullptr);
    // While the weight is still marked automatic, a new value in the summary replaces it.
    f.repo.patch("medicalSummary", "medsum:d-1:1", {{"overrideKg", 90}});
    UiTest::pump(10);
    EXPECT_EQ(f.repo.get(medSheetId)->str("peso"), "90");
    auto* weight = medNamed<QLineEdit>(screen, "med-peso-" + medSheetId);
    // Without clearing, the typed 70 would be added to the 90 in the field.
    weight->clear();
    medType(screen, "med-peso-" + medSheetId, "70");
    // The typed 70 ended the automatic link, so this later 95 must not reach the sheet.
    f.repo.patch("medicalSummary", "medsum:d-1:1", {{"overrideKg", 95}});
    UiTest::pump(10);
    EXPECT_EQ(f.repo.get(medSheetId)->str("peso"), "70") << "a typed weight wins";
}

TEST(MedicalBodyMap, TapsAddAndRemoveMarks)
{
    // On this size the mark at (0.5, 0.5) lies at pixel (50, 100). A tap at x = 63 is 13 pixels
    // away and still hits it, one at 63.5 misses and adds a mark.
    const QSizeF size(100, 200);
    const QList<BodyMark> one{{"front", 0.5, 0.5}};
    EXPECT_EQ(BodyMap::afterTap(one, "front", {63, 100}, size).size(), 0) << "13 px away removes";
    EXPECT_EQ(BodyMap::afterTap(one, "front", {63.5, 100}, size).size(), 2) << "13.5 px away adds";
    EXPECT_EQ(BodyMap::afterTap(one, "back", {50, 100}, size).size(), 2) << "the back never removes a front mark";
    // The marks lie at x = 50 and x = 52, so a tap at 51 is within reach of both. One tap removes
    // a single mark, the first in the list.
    const QList<BodyMark> overlapping{{"front", 0.5, 0.5}, {"front", 0.52, 0.5}};
    const QList<BodyMark> left = BodyMap::afterTap(overlapping, "front", {51, 100}, size);
    ASSERT_EQ(left.size(), 1);
    EXPECT_DOUBLE_EQ(left[0].x, 0.52) << "only the earlier mark goes";
    const auto added = BodyMap::afterTap({}, "back", {25, 150}, size);
    ASSERT_EQ(added.size(), 1);
    // Marks are kept as fractions of the view, not as pixels: 25 / 100 = 0.25 and 150 / 200 =
    // 0.75. They keep their place on the body when the view is resized.
    EXPECT_EQ(added[0], (BodyMark{"back", 0.25, 0.75}));
    // Coordinates outside 0 to 1 are brought to the nearest end: 1.7 becomes 1 and -2 becomes 0. A
    // side other than front or back has no such nearest value and gives no mark.
    EXPECT_EQ(BodyMark::fromJson(Json(JsonObject{{"v", "front"}, {"x", 1.7}, {"y", -2}})), (BodyMark{"front", 1.0, 0.0}));
    EXPECT_FALSE(BodyMark::fromJson(Json(JsonObject{{"v", "side"}, {"x", 0.1}, {"y", 0.1}})));
    // Fractions are written with three decimals, so 0.12345 becomes 0.123.
    EXPECT_EQ(Json((BodyMark{"front", 0.12345, 0.5}).toJson()), Json(JsonObject{{"v", "front"}, {"x", 0.123}, {"y", 0.5}}));
}

TEST(MedicalBodyMap, SheetMarksByTapAndScreenshot)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-doc"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    f.stackWith(screen);
    UiTest::pump();
    auto* front = medNamed<BodySideView>(screen, "body-front");
    auto* back = medNamed<BodySideView>(screen, "body-back");
    ASSERT_NE(front, nullptr);
    front->window()->activateWindow();
    QTest::mouseClick(front, Qt::LeftButton, {}, medCentreOf(front, 0.5, 0.3).toPoint());
    UiTest::pump();
    // The first mark rebuilt the sheet: the back view is a new widget.
    back = medNamed<BodySideView>(screen, "body-back");
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton, {}, medCentreOf(back, 0.3, 0.8).toPoint());
    UiTest::pump();
    const QList<BodyMark> marks = MedicalSheet(*f.repo.get(medSheetId)).marks();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].side, "front");
    // The click falls on a whole pixel, so the stored fraction may differ a little from the 0.3
    // aimed at.
    EXPECT_NEAR(marks[0].y, 0.3, 0.01);
    EXPECT_EQ(medNamed<QLabel>(screen, "body-count")->text(), "2 marks");

    // The second mark may have rebuilt the sheet as the first did, so the front view is looked up
    // again before it is grabbed.
    front = medNamed<BodySideView>(screen, "body-front");
    const QImage shot = front->grab().toImage();
    shot.save(UiTest::screenshotDir() + "/medical_body_map.png");
    // The grabbed image is in device pixels while the mark's place is in widget pixels, hence the
    // factor.
    const QPoint centre = (medCentreOf(front, marks[0].x, marks[0].y) * shot.devicePixelRatio()).toPoint();
    // Sampled 12 logical pixels below the centre, where the ring runs, and not at the centre
    // itself.
    const QColor mark = shot.pixelColor(centre + QPoint(0, static_cast<int>(12 * shot.devicePixelRatio())));
    EXPECT_GT(mark.red(), 150) << "the mark's ring is drawn red";
    EXPECT_LT(mark.green(), 120);
    const QColor far = shot.pixelColor(2, 2);
    // The corner serves as a counter-check: a view painted red all over would pass the two checks
    // above.
    EXPECT_FALSE(far.red() > 150 && far.green() < 120) << "no red away from the mark";

    const QImage page = screen->grab().toImage();
    page.save(UiTest::screenshotDir() + "/medical_sheet.png");
    EXPECT_GT(page.width(), 300);

    medNamed<QPushButton>(screen, "body-clear")->click();
    UiTest::pump();
    EXPECT_TRUE(f.repo.get(medSheetId)->list("bodyMarks").empty()) << "Clear writes an empty list";
    // The key stays with an empty list as its value, so a cleared map differs from a sheet whose
    // map was not touched.
    EXPECT_TRUE(f.repo.get(medSheetId)->has("bodyMarks"));
}

TEST(MedicalSheetScreen, MonitoringRows)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-doc"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    f.stackWith(screen);
    medNamed<QPushButton>(screen, "mon-add")->click();
    UiTest::pump();
    QList<JsonObject> rows = MedicalSheet(*f.repo.get(medSheetId)).monitoring();
    ASSERT_EQ(rows.size(), 1);
    // A new row starts with the time of the fixture's clock, 10:00, and holds no keys for its
    // empty cells.
    EXPECT_EQ(Json(rows[0]), Json(JsonObject{{"t", "10:00"}}));
    medType(screen, "mon-0-fc-1", "88");
    rows = MedicalSheet(*f.repo.get(medSheetId)).monitoring();
    EXPECT_EQ(Json(rows[0]), Json(JsonObject{{"t", "10:00"}, {"fc", "88"}}));
    auto* time = medNamed<QLineEdit>(screen, "mon-0-t-1");
    time->setFocus();
    // The old time is selected so that one Backspace empties the cell. Enter then commits the
    // empty text, and the row stays with its other reading.
    time->selectAll();
    QTest::keyClick(time, Qt::Key_Backspace);
    QTest::keyClick(time, Qt::Key_Return);
    UiTest::pump();
    rows = MedicalSheet(*f.repo.get(medSheetId)).monitoring();
    EXPECT_EQ(Json(rows[0]), Json(JsonObject{{"fc", "88"}})) << "an emptied cell loses its key";
    medNamed<QToolButton>(screen, "mon-0-remove")->click();
    UiTest::pump();
    EXPECT_TRUE(f.repo.get(medSheetId)->list("monitoring").empty());
}

TEST(MedicalSheetScreen, FilledFromTheCentresMission)
{
    MedicalFixture f;
    // The mission id itself contains a colon, so the sheet's id has one part more than that of a
    // duty mission.
    const QString sheetId = QStringLiteral("medical:chatMessage:m-1:1");
    // The place is empty here, so the sheet's luogo is expected to hold the town alone.
    f.repo.patch("chatMessage", "chatMessage:m-1",
                 {{"chatId", "region:n"}, {"kind", "mission"}, {"from", "u-oc"}, {"at", "2024-05-01T07:50:00.000Z"},
                  {"mission", JsonObject{{"baseId", "b-1"}, {"type", "Road accident"}, {"reference", "N-118"},
                                         {"priority", "red"}, {"town", "Valdora"}, {"place", ""}, {"hospital", "San Piero"}}}});
    f.repo.setUser(QStringLiteral("u-doc"));
    {
        auto* screen = new MedicalSheetScreen(f.repo, "chatMessage:m-1", "d-1", 1);
        f.stackWith(screen);
        UiTest::pump(10);
        const SyncRecord* sheet = f.repo.get(sheetId);
        ASSERT_NE(sheet, nullptr);
        const std::vector<std::pair<const char*, const char*>> expected{
            {"numProgr", "N-118"}, {"criticita", "red"}, {"luogo", "Valdora"}, {"trasfA", "San Piero"},
            {"data", "2024-05-01"}, {"turno", "day"}, {"medico", "Dora Medici"}, {"infermiere", "Nino Cura"},
            {"missionId", "chatMessage:m-1"}, {"dutyId", "d-1"}};
        for (const auto& [key, value] : expected) EXPECT_EQ(sheet->str(key), QString::fromLatin1(value)) << key;

        // A typed progressive number gives way to a new one from the centre; typed places stay.
        medType(screen, "med-luogo-" + sheetId, " bridge");
        // Written to the store while the screen is open. The screen notices that the number
        // differs from the centre's and puts N-118 back.
        f.repo.patch("medicalSheet", sheetId, {{"numProgr", "typed"}});
        UiTest::pump(10);
        EXPECT_EQ(f.repo.get(sheetId)->str("numProgr"), "N-118");
        // The mission is replaced as a whole, with a new reference and a new town. The number
        // follows the centre, the place does not.
        f.repo.patch("chatMessage", "chatMessage:m-1",
                     {{"mission", JsonObject{{"baseId", "b-1"}, {"type", "Road accident"}, {"reference", "N-119"},
                                             {"town", "Altrove"}, {"hospital", "San Piero"}}}});
        UiTest::pump(10);
        EXPECT_EQ(f.repo.get(sheetId)->str("numProgr"), "N-119");
        EXPECT_NE(f.repo.get(sheetId)->str("luogo"), "Altrove") << "content already there is never overwritten";
    }

    // Once signed, nothing follows the centre any more.
    f.repo.patch("medicalSheet", sheetId, {{"signedAt", "2024-05-01T09:00:00.000Z"}, {"signedBy", "u-doc"}});
    // Sent after the signature while the screen is still open, so the number stays at N-119
    // because of the signature and not because nobody is listening.
    f.repo.patch("chatMessage", "chatMessage:m-1",
                 {{"mission", JsonObject{{"baseId", "b-1"}, {"type", "Road accident"}, {"reference", "N-120"}}}});
    UiTest::pump(10);
    EXPECT_EQ(f.repo.get(sheetId)->str("numProgr"), "N-119");
}

TEST(MedicalSheetScreen, PdfActionOpensTheSheetsPdf)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-pil"));
    {
        auto* denied = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
        f.stackWith(denied);
        UiTest::pump(10);
        auto* pdf = medNamed<QToolButton>(denied, "med-pdf");
        ASSERT_NE(pdf, nullptr);
        // Here the button exists but is hidden, unlike the denied fields, which are not built. The
        // check is therefore on visibility and not on null.
        EXPECT_FALSE(pdf->isVisible()) << "no PDF for someone who may not open the sheet";
    }
    f.repo.setUser(QStringLiteral("u-doc"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    // A second stackWith() replaces the fixture's window and destroys the first with its pages.
    // The block above keeps the old screen's pointer from being used after that.
    PageStack* stack = f.stackWith(screen);
    UiTest::pump(10);
    f.repo.patch("medicalSheet", medSheetId, {{"signedAt", "2024-05-01T09:00:00.000Z"}, {"signedBy", "u-doc"}});
    UiTest::pump(10);
    auto* pdf = medNamed<QToolButton>(screen, "med-pdf");
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->toolTip(), "PDF");
    ASSERT_TRUE(pdf->isVisible());
    pdf->click();
    // The page need not be there when click() returns, so the test runs the event loop until it is
    // on top.
    ASSERT_TRUE(UiTest::waitUntil([&] { return qobject_cast<PdfViewScreen*>(stack->top()) != nullptr; }));
    auto* view = qobject_cast<PdfViewScreen*>(stack->top());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->bytes().startsWith("%PDF"));
    // The name is made of the sheet's date and the patient number.
    EXPECT_EQ(view->fileName(), "scheda-sanitaria_2024-05-01_p1.pdf");
}

TEST(MedicalSheetScreen, SampleDataFillsOnlyTheEmptyFieldsOfItsSectionForCreators)
{
    MedicalFixture f;
    // Stores the same person again with one more role. This comes before the sign-in and the
    // screen, so the sheet is built for a creator.
    f.person("u-doc", "Dora", "Medici", JsonArray{"doctor", "creator"});
    f.repo.setUser(QStringLiteral("u-doc"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    f.stackWith(screen);
    UiTest::pump();
    medType(screen, "med-nome-" + medSheetId, "Mario Bianchi");
    auto* patient = medNamed(screen, "med-patient");
    ASSERT_NE(patient, nullptr);
    // Searched inside the patient section, because the sections' sample buttons share one name and
    // a search from the screen would return the first it meets.
    auto* sample = medNamed<QPushButton>(patient, "generate-test-data");
    ASSERT_NE(sample, nullptr);
    sample->click();
    UiTest::pump();
    const SyncRecord* sheet = f.repo.get(medSheetId);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->str("nome"), "Mario Bianchi") << "a filled field keeps its value";
    EXPECT_EQ(sheet->str("sesso"), "M") << "a choice takes its first choice";
    EXPECT_TRUE(sheet->str("eta").has_value());
    EXPECT_TRUE(sheet->str("osservazioni").value_or(QString()).startsWith("[Sample] Osservazioni cliniche"));
    // The check of section A is absent and not just false: the patient section's button wrote
    // nothing there.
    EXPECT_FALSE(sheet->has("a1")) << "other sections stay as they were";

    // A check section: every check is set, its text field gets a sample text.
    auto* pathA = medNamed(screen, "med-pathA");
    ASSERT_NE(pathA, nullptr);
    medNamed<QPushButton>(pathA, "generate-test-data")->click();
    UiTest::pump();
    sheet = f.repo.get(medSheetId);
    EXPECT_TRUE(sheet->flag("a1"));
    EXPECT_TRUE(sheet->flag("a10"));
    // a11 is the section's text field, so it gets a text made from its label where a1 and a10 are
    // set as flags.
    EXPECT_EQ(sheet->str("a11"), "[Sample] Altro");
}

TEST(MedicalSheetScreen, NoSampleButtonForOthers)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-doc"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    f.stackWith(screen);
    UiTest::pump();
    ASSERT_NE(medNamed(screen, "med-patient"), nullptr);
    EXPECT_TRUE(screen->findChildren<QPushButton*>("generate-test-data").isEmpty());
}

namespace {

// The sheet's text of a PDF, page after page.
QString medPdfText(const QByteArray& pdf)
{
    QTemporaryFile file;
    // A failure gives an empty text. The caller looks for words that must be printed, so an
    // unreadable PDF fails there and does not pass as "date not found".
    if (!file.open()) return {};
    file.write(pdf);
    // Closing writes out what is still buffered before the PDF reader opens the file by name. The
    // temporary file itself lasts until this function returns.
    file.close();
    QPdfDocument doc;
    if (doc.load(file.fileName()) != QPdfDocument::Error::None) return {};
    QString text;
    for (int i = 0; i < doc.pageCount(); ++i) text += doc.getAllText(i).text() + u'\n';
    return text;
}

} // namespace

TEST(MedicalSheetChecks, DatesTimesAndNumbersThatCannotBeUsedAreRefusedAtTheField)
{
    // A case counts as accepted when stored equals typed. Otherwise the input must be refused with
    // a message, and stored tells what remains: the duty's day for the date, or nullptr where the
    // sheet had no value. For example, "2026-02-31" is well formed but no such day exists, so
    // 2024-05-01 stays.
    struct Case {
        const char* field; // the input's name, before the sheet id
        const char* key;
        const char* typed;
        const char* stored; // what the sheet holds afterwards
    };
    // The duty's day and no other value are there before the person types.
    const Case cases[] = {
        {"med-data-", "data", "2026-02-31xyz", "2024-05-01"},
        {"med-data-", "data", "2026-02-31", "2024-05-01"},
        {"med-data-", "data", "31/04/2024", "2024-05-01"},
        {"med-data-", "data", "01/05/2024", "01/05/2024"},
        {"med-oraArrivo-", "oraArrivo", "25:99 xx", nullptr},
        {"med-oraArrivo-", "oraArrivo", "24:00", nullptr},
        {"med-oraArrivo-", "oraArrivo", "9:05", "9:05"},
        {"med-k_decessoOra-", "k_decessoOra", "11.05", nullptr},
        {"med-peso-", "peso", "9999", nullptr},
        {"med-peso-", "peso", "abc", nullptr},
        {"med-peso-", "peso", "-40", nullptr},
        {"med-peso-", "peso", "82,5", "82,5"},
        {"med-eta-", "eta", "200", nullptr},
        {"med-eta-", "eta", "41", "41"},
        {"med-rtsRate-", "rtsRate", "1e3", nullptr},
        {"med-rtsSystolic-", "rtsSystolic", "120", "120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " typed as " + c.typed);
        // Each case has its own store, so a value accepted in one cannot stand in for a refused
        // one in the next.
        MedicalFixture f;
        f.repo.setUser(QStringLiteral("u-doc"));
        auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
        f.stackWith(screen);
        UiTest::pump();
        const QString name = QString::fromLatin1(c.field) + medSheetId;
        auto* edit = medNamed<QLineEdit>(screen, name);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // The date field opens with the duty's day in it. Without emptying it first, the typed
        // text would be joined to that day.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        UiTest::pump();
        const SyncRecord* sheet = f.repo.get(medSheetId);
        EXPECT_EQ(sheet->str(c.key), c.stored ? std::optional(QString::fromLatin1(c.stored)) : std::nullopt);
        auto* message = medNamed<QLabel>(screen, name + "-error");
        ASSERT_NE(message, nullptr);
        // The message shows exactly when the text was refused: "01/05/2024" is stored as typed and
        // shows none, "31/04/2024" shows one because April has 30 days.
        EXPECT_EQ(message->isVisible(), c.stored == nullptr || QString::fromLatin1(c.stored) != QString::fromLatin1(c.typed))
            << message->text().toStdString();
        if (!c.stored || QString::fromLatin1(c.stored) != QString::fromLatin1(c.typed)) {
            EXPECT_FALSE(message->text().isEmpty());
            EXPECT_EQ(medNamed<QLineEdit>(screen, name)->text(), QString::fromLatin1(c.typed)) << "the text stays to be corrected";
        }
        // An accepted weight is copied to the patient summary, so a refused one must leave no
        // summary record behind.
        if (std::string_view(c.key) == "peso" && !c.stored) {
            EXPECT_EQ(f.repo.get("medsum:d-1:1"), nullptr) << "a refused weight reaches no patient summary";
        }
    }
}

TEST(MedicalSheetChecks, MonitoringCellsTakeATimeAndReadings)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-doc"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    f.stackWith(screen);
    medNamed<QPushButton>(screen, "mon-add")->click();
    UiTest::pump();
    // The row as mon-add leaves it. Each refused entry must leave it exactly so, without a key for
    // the cell that was typed in.
    const JsonObject start{{"t", "10:00"}};
    // Each cell has its own rule: "7,5" is refused for gcs although a weight may have a decimal
    // comma.
    for (const auto& [cell, typed] : std::vector<std::pair<const char*, const char*>>{
             {"mon-0-t-1", "25:99"}, {"mon-0-spo2-1", "140"}, {"mon-0-gcs-1", "7,5"}, {"mon-0-fc-1", "fast"}}) {
        SCOPED_TRACE(cell);
        medType(screen, cell, typed);
        EXPECT_EQ(Json(MedicalSheet(*f.repo.get(medSheetId)).monitoring().value(0)), Json(start));
        auto* message = medNamed<QLabel>(screen, QString::fromLatin1(cell) + "-error");
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
    }
    // Corrected, each cell is written and its message goes.
    auto* spo2 = medNamed<QLineEdit>(screen, "mon-0-spo2-1");
    // The refused 140 is still in the cell, so it is selected and the typed 97 replaces it.
    spo2->selectAll();
    medType(screen, "mon-0-spo2-1", "97");
    EXPECT_EQ(Json(MedicalSheet(*f.repo.get(medSheetId)).monitoring().value(0)), Json(JsonObject{{"t", "10:00"}, {"spo2", "97"}}));
    EXPECT_FALSE(medNamed<QLabel>(screen, "mon-0-spo2-1-error")->isVisible());
}

TEST(MedicalSheetChecks, ASheetHoldingAnImpossibleDateIsNotSignedAndPrintsWithoutIt)
{
    MedicalFixture f;
    // As an older device stored it.
    f.repo.patch("medicalSheet", medSheetId,
                 {{"missionId", "d-1"}, {"dutyId", "d-1"}, {"patientNo", 1}, {"data", "2026-02-31xyz"}, {"oraArrivo", "25:99 xx"},
                  {"numProgr", "N-7"}, {"createdAt", "2024-05-01T07:00:00.000Z"}});
    f.repo.setUser(QStringLiteral("u-doc"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    PageStack* stack = f.stackWith(screen);
    UiTest::pump(10);
    auto* dateMessage = medNamed<QLabel>(screen, "med-data-" + medSheetId + "-error");
    ASSERT_NE(dateMessage, nullptr);
    EXPECT_TRUE(dateMessage->isVisible()) << "the stored date is shown with what is wrong with it";
    // Gives the labels a person sees, not the keys data and oraArrivo. The message shown at
    // signing lists the same two names in the same order.
    EXPECT_EQ(screen->unusableFields(), (QStringList{"Data", "Ora di arrivo"}));

    auto* sign = medNamed<QPushButton>(screen, "med-sign");
    ASSERT_NE(sign, nullptr);
    sign->click();
    UiTest::pump(10);
    // The fields are checked before the question is asked, so nobody is asked to confirm a
    // signature that cannot be given.
    EXPECT_EQ(f.window->findChild<AskDialog*>(), nullptr) << "no confirmation: the sheet cannot be signed yet";
    EXPECT_FALSE(MedicalSheet(*f.repo.get(medSheetId)).isSigned());
    ASSERT_NE(MessageBar::of(screen), nullptr);
    EXPECT_EQ(MessageBar::of(screen)->text(), "Correct before signing: Data, Ora di arrivo");

    medNamed<QToolButton>(screen, "med-pdf")->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return qobject_cast<PdfViewScreen*>(stack->top()) != nullptr; }));
    auto* view = qobject_cast<PdfViewScreen*>(stack->top());
    ASSERT_NE(view, nullptr);
    // With no usable date, the word "mission" takes its place in the file name, so the impossible
    // text does not get in there either.
    EXPECT_EQ(view->fileName(), "scheda-sanitaria_mission_p1.pdf");
    const QString text = medPdfText(view->bytes());
    EXPECT_TRUE(text.contains("N-7")) << "the rest of the header is printed";
    EXPECT_FALSE(text.contains("02-31") || text.contains("xyz")) << "the impossible date is not";
    EXPECT_FALSE(text.contains("25:99"));
    EXPECT_EQ(f.repo.get(medSheetId)->str("data"), "2026-02-31xyz") << "printing changes nothing on the sheet";
}

TEST(MedicalSheetScreen, TheSheetKeepsItsPlaceWhenAFieldIsLeft)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-doc"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    f.stackWith(screen);
    UiTest::pump();
    auto* body = screen->findChild<PageBody*>();
    ASSERT_NE(body, nullptr);
    auto* ambulance = medNamed<QLineEdit>(screen, "med-ambulanza-" + medSheetId);
    ASSERT_NE(ambulance, nullptr);
    body->ensureWidgetVisible(ambulance);
    UiTest::pump();
    // Measured after the field was brought into view. A place of 0 would prove nothing, as a sheet
    // that jumped to the top would also end there.
    const int place = body->verticalScrollBar()->value();
    ASSERT_GT(place, 0) << "the field lies below the first screen";

    // Typed in, then left by a click on the next control: the click lands where it was aimed.
    QTest::mouseClick(ambulance, Qt::LeftButton, {}, ambulance->rect().center());
    QTest::keyClicks(ambulance, "Croce Bianca");
    auto* hoist = medNamed<QPushButton>(screen, "med-recupero-hoist");
    ASSERT_NE(hoist, nullptr);
    // Pressing the mouse here takes the focus from the field, which saves its text in the middle
    // of the click. If that save moved the sheet, the release would miss the chip and recupero
    // would stay unset.
    QTest::mouseClick(hoist, Qt::LeftButton, {}, hoist->rect().center());
    UiTest::pump(10);
    EXPECT_EQ(f.repo.get(medSheetId)->str("ambulanza"), "Croce Bianca");
    EXPECT_EQ(f.repo.get(medSheetId)->str("recupero"), "hoist") << "the click reached the chip";
    EXPECT_EQ(body->verticalScrollBar()->value(), place);
    // The same page body is still in use, so leaving the field did not replace the scrolled area
    // with a new one.
    EXPECT_EQ(screen->findChild<PageBody*>(), body);

    // A change that lays the sheet out anew (a monitoring row) keeps the place too.
    auto* add = medNamed<QPushButton>(screen, "mon-add");
    body->ensureWidgetVisible(add);
    UiTest::pump();
    const int rowsPlace = body->verticalScrollBar()->value();
    ASSERT_GT(rowsPlace, 0);
    // The focus goes to a field other than the button about to be clicked, so the click both
    // leaves a field and adds a row. Bringing the focus back must not scroll the sheet to that
    // field.
    medNamed<QLineEdit>(screen, "med-ambulanza-" + medSheetId)->setFocus();
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    UiTest::pump(10);
    EXPECT_EQ(MedicalSheet(*f.repo.get(medSheetId)).monitoring().size(), 1);
    EXPECT_EQ(body->verticalScrollBar()->value(), rowsPlace);
}

// Another device stores a value for the field being typed in, after the field saved itself: the
// person's text stays under the cursor, they are told, and what they type on is saved.
TEST(MedicalSheetScreen, AValueFromElsewhereForTheFieldBeingTypedInIsToldNotTyped)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-doc"));
    auto* screen = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    f.stackWith(screen);
    UiTest::pump();
    const QString name = "med-ambulanza-" + medSheetId;
    auto* ambulance = medNamed<QLineEdit>(screen, name);
    ASSERT_NE(ambulance, nullptr);
    QTest::mouseClick(ambulance, Qt::LeftButton, {}, ambulance->rect().center());
    QTest::keyClicks(ambulance, "Croce");
    QTest::keyClick(ambulance, Qt::Key_Return); // saved, the focus stays
    UiTest::pump(10);
    ASSERT_EQ(f.repo.get(medSheetId)->str("ambulanza"), "Croce");

    // Carries the one field alone, as another device would send it. The rest of the sheet is not
    // touched by the merge.
    SyncRecord other(medSheetId, f.repo.get(medSheetId)->type);
    // Stamped a minute ahead of this store's clock, so the merge takes it as newer than the
    // "Croce" just saved.
    other.setField(QStringLiteral("ambulanza"),
                   FieldValue{toJson(QStringLiteral("Rossa")), Hlc{f.repo.wallMillis() + 60'000, 0, QStringLiteral("other")}.pack(), {}});
    f.repo.mergeRemote({other});
    UiTest::pump(10);
    // The field must be the same widget as before. A new one would lose the cursor and the text
    // being typed.
    ASSERT_EQ(medNamed<QLineEdit>(screen, name), ambulance);
    EXPECT_EQ(QApplication::focusWidget(), ambulance);
    EXPECT_EQ(ambulance->text(), "Croce");
    auto* told = medNamed<QLabel>(screen, name + "-error");
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->text().contains("Another device wrote “Rossa”")) << told->text().toStdString();

    // Typed on to "Croce". This save has to win although the other value was stamped a minute
    // ahead, so the store must stamp it later than the value it merged.
    QTest::keyClicks(ambulance, " Bianca");
    QTest::keyClick(ambulance, Qt::Key_Return);
    UiTest::pump(10);
    EXPECT_EQ(f.repo.get(medSheetId)->str("ambulanza"), "Croce Bianca");
    EXPECT_TRUE(told->text().isEmpty());

    // Values arriving while the person types without pausing: the latest is named, the pause
    // saves nothing over it, and one click takes it instead of the text.
    const auto arrives = [&](const QString& value, qint64 ahead) {
        SyncRecord later(medSheetId, f.repo.get(medSheetId)->type);
        later.setField(QStringLiteral("ambulanza"),
                       FieldValue{toJson(value), Hlc{f.repo.wallMillis() + ahead, 0, QStringLiteral("other")}.pack(), {}});
        f.repo.mergeRemote({later});
        UiTest::pump(10);
    };
    // No Enter this time: the field holds unsaved text when the two values arrive.
    QTest::keyClicks(ambulance, " 2");
    arrives(QStringLiteral("Rossa 2"), 120'000);
    arrives(QStringLiteral("Rossa 3"), 180'000);
    EXPECT_EQ(ambulance->text(), "Croce Bianca 2");
    EXPECT_TRUE(told->text().contains("“Rossa 3”")) << told->text().toStdString();
    EXPECT_FALSE(told->text().contains("Rossa 2"));
    // Fires the timers around the field at once, so the test need not wait for the real pause in
    // typing. The save they would start must hold back because a newer value from elsewhere is
    // waiting.
    for (QTimer* timer : ambulance->parentWidget()->findChildren<QTimer*>()) QMetaObject::invokeMethod(timer, "timeout");
    UiTest::pump(10);
    EXPECT_EQ(f.repo.get(medSheetId)->str("ambulanza"), "Rossa 3") << "held until the person leaves the field";
    // Does what a click on the message's link does. The stored value then replaces the person's
    // text in the field and the message goes.
    Q_EMIT told->linkActivated(QStringLiteral("take"));
    UiTest::pump(10);
    EXPECT_EQ(ambulance->text(), "Rossa 3");
    EXPECT_TRUE(told->text().isEmpty());
    // Tab leaves the field, which is when held text would be saved. The field now shows the stored
    // value, so "Croce Bianca 2" must not come back.
    QTest::keyClick(ambulance, Qt::Key_Tab);
    UiTest::pump(10);
    EXPECT_EQ(f.repo.get(medSheetId)->str("ambulanza"), "Rossa 3") << "nothing of the person's left to save";
}
