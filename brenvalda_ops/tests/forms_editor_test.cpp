// The form editor as a pilot uses it: a refuelling note filled by keyboard and mouse, the
// daily checklist ticked and signed, signing on behalf, and marks that must not count.
#include "support/screen_harness.h"
#include "forms/form_catalog.h"
#include "model/form_record.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "today_fixture.h"
#include "ui/forms/field_widget.h"
#include "ui/forms/form_editor.h"
#include "ui/shared/forms/form_signing.h"
#include "ui/widgets/signature_canvas.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/turning_arrow.h"
#include "support/png_fixture.h"
#include "util/dates.h"

#include <QCoroTask>
#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Runs the form editor on a local repo and checks gestures by what they leave in the form's record
// as well as on the screen. The fixture makes one day duty with u-anna as commander; a test then
// signs somebody in, opens a form whose id comes from its type and that duty, and finds widgets by
// names built from the form id and the field key. A write rebuilds the page, so widgets are looked
// up again afterwards instead of being kept. Signing passes through dialogs, which drawOnPad() and
// answer() wait for and confirm.
struct FormsEditorFixture : TodayFixture, UiTest::ScreenHarness {
    QString dutyId;
    FormEditorScreen* screen = nullptr;

    FormsEditorFixture()
    {
        // ensureDuty() gives back only an id, so the duty is looked up again before the seat is
        // taken. The commander's seat is the only one filled here, which makes pre_cmd the field
        // of u-anna in the tests below.
        const auto activity = Lookups::activity(repo, "a-1");
        dutyId = actions().ensureDuty(*activity, "2024-05-01", Shift::day);
        actions().takeSeat(*Lookups::duty(repo, dutyId), CrewRole::commander, *Lookups::person(repo, "u-anna"));
    }
    QString formId(const QString& type) const { return Ids::scopedForm(type, dutyId); }
    // Keeps the newest editor in screen, for the tests that search the whole page and not one
    // named widget.
    void open(const QString& id) { screen = show(new FormEditorScreen(repo, id), 900, 1200); }
    // Gives null until the first write makes the record, which is why checks that nothing was
    // stored ask for the record before they ask for the value.
    const SyncRecord* form(const QString& id) const { return repo.get(id); }
    void type(const QString& name, const QString& text) { UiTest::typeIntoField(find<AutoField>(name), text, name); }
    // Draws a stroke on the open signature pad and saves it.
    void drawOnPad()
    {
        // The ASSERTs in this helper end only the helper, so the calling test has to check for
        // itself that a signature came out of it.
        auto* pad = UiTest::waitForShown<AskDialog>("signature-pad");
        ASSERT_TRUE(pad);
        auto* canvas = pad->findChild<SignatureCanvas*>();
        ASSERT_TRUE(canvas);
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 60));
        for (int x = 30; x < 200; x += 10) {
            // The move event is built by hand so that it carries the left button as held down. The
            // height follows x % 40 and makes a zigzag: x = 30 gives 90, x = 40 gives 60, x = 50
            // gives 70.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 60 + (x % 40)), canvas->mapToGlobal(QPointF(x, 60)), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, 70));
        pad->actionButton()->click();
        UiTest::pump();
    }
    void answer(const QString& name)
    {
        // The name tells which dialog is expected, so a different question popping up is not
        // confirmed by mistake.
        auto* d = UiTest::waitForShown<AskDialog>(name);
        ASSERT_TRUE(d) << name.toStdString();
        d->actionButton()->click();
        UiTest::pump();
    }
};

} // namespace

TEST(FormsEditor, APilotFillsTheRefuellingNoteByKeyboardAndMouse)
{
    FormsEditorFixture f;
    f.signIn("u-anna");
    const QString id = f.formId("refuelling");
    ASSERT_FALSE(f.form(id)) << "the record is made by the first write";
    f.open(id);
    auto* chip = f.find<QLabel>("form-status-chip");
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), "Missing data");
    // What the duty gives fills the delivery note's required fields: its card starts closed.
    EXPECT_TRUE(f.find(QStringLiteral("section-complete/Delivery note")));
    EXPECT_FALSE(f.maybe(id + "/ticket"));
    f.click("section-toggle/Delivery note");

    f.type(id + "/ticket", "DN-77");
    const SyncRecord* rec = f.form(id);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->str("f.ticket"), "DN-77");
    EXPECT_EQ(rec->str("formType"), "refuelling");
    EXPECT_EQ(rec->str("dutyId"), f.dutyId);

    // Numbers: a decimal comma becomes a point, a whole number keeps every digit, unreadable
    // text stays exactly as typed.
    for (const auto& [typed, stored] : std::vector<std::pair<QString, Json>>{
             {"1,5", Json(1.5)}, {"3.0", Json(3)}, {"-2", Json(-2)}, {"12345678901234567", Json(12345678901234567)},
             {"1.2.3", Json("1.2.3")}, {"1,2,3", Json("1,2,3")}, {"--1", Json("--1")}}) {
        // Each text replaces the one before, so the same field passes from number to text and the
        // stored type has to follow. The long whole number is odd and above 2^53, so a double
        // cannot hold it exactly and a detour through one would change its last digit. With
        // "1,2,3" the commas must survive, because the text is not a number at all.
        f.type(id + "/meterEnd", typed);
        EXPECT_EQ((*f.form(id))["f.meterEnd"], stored) << typed.toStdString();
    }
    f.type(id + "/meterStart", "1,5");
    // A step on a field with a unit may go below zero.
    f.click(id + "/meterStart/minus");
    f.click(id + "/meterStart/minus");
    // From 1.5 the two clicks lead to 0.5 and then -0.5, so one step is 1. The 99 turns a missing
    // value into a failure.
    EXPECT_DOUBLE_EQ(f.form(id)->real("f.meterStart").value_or(99), -0.5);

    // Times: 930 and 9.30 are 09:30; 25:00 stays as typed; a blank removes the input.
    for (const auto& [typed, stored] : std::vector<std::pair<QString, std::optional<QString>>>{
             {"930", "09:30"}, {"9.30", "09:30"}, {"25:00", "25:00"}, {" ", std::nullopt}}) {
        f.type(id + "/timeEnd", typed);
        // str() gives an optional: the blank has to leave no value behind, which is different from
        // storing an empty text.
        EXPECT_EQ(f.form(id)->str("f.timeEnd"), stored) << typed.toStdString();
    }

    // A choice picked with the keyboard.
    auto* box = f.find<QComboBox>(id + "/operation");
    ASSERT_TRUE(box);
    // The expected text is taken before the key press, from the entry after the current one. The
    // record stores the text of the entry, not its index.
    const QString next = box->itemText(box->currentIndex() + 1);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    UiTest::pump();
    EXPECT_EQ(f.form(id)->str("f.operation"), next);

    // Clearing a field without derived value removes the input.
    f.type(id + "/ticket", "");
    EXPECT_FALSE(f.form(id)->str("f.ticket"));
    EXPECT_EQ(f.form(id)->str("formType"), "refuelling") << "later writes leave the scope fields alone";
}

TEST(FormsEditor, TheSectionArrowTurnsOnlyWhenItsHeaderIsTapped)
{
    FormsEditorFixture f;
    f.signIn("u-anna");
    const QString id = f.formId("refuelling");
    f.open(id);
    // The arrow is found through its header on each call, because the write further down replaces
    // the page and a kept pointer could dangle.
    const auto arrow = [&] {
        auto* toggle = f.find<QPushButton>("section-toggle/Delivery note");
        return toggle ? toggle->findChild<TurningArrow*>() : nullptr;
    };
    ASSERT_TRUE(arrow());
    EXPECT_EQ(arrow()->angle(), 0.0) << "a closed card points down";
    EXPECT_NE(arrow()->turn()->state(), QAbstractAnimation::Running);

    // The first round opens the card and the second closes it. The second also shows that an arrow
    // rebuilt in between turns on from 180 and not from 0.
    for (const auto& [from, to] : std::vector<std::pair<double, double>>{{0, 180}, {180, 0}}) {
        f.click("section-toggle/Delivery note");
        QVariantAnimation* turn = arrow()->turn();
        // The click may let the event loop run long enough for the turn to finish on a slow
        // machine, so a turn at its end is accepted as well as a running one.
        EXPECT_TRUE(turn->state() == QAbstractAnimation::Running || turn->currentTime() == TurningArrow::turnMs);
        EXPECT_EQ(turn->duration(), 150);
        EXPECT_EQ(turn->startValue().toDouble(), from);
        EXPECT_EQ(turn->endValue().toDouble(), to);
        // The time is set by hand, so the half-way and final angles do not depend on how fast the
        // test runs. Half-way only has to lie strictly between the two ends, which leaves the
        // easing curve free.
        turn->setCurrentTime(75);
        EXPECT_GT(arrow()->angle(), std::min(from, to));
        EXPECT_LT(arrow()->angle(), std::max(from, to));
        turn->setCurrentTime(150);
        EXPECT_EQ(arrow()->angle(), to);
        // Only in this round is the card open, so only here is there a ticket field to type into.
        if (to == 180) {
            // A write rebuilds the page: the open card's arrow stands still, pointing up.
            f.type(id + "/ticket", "DN-1");
            ASSERT_TRUE(arrow());
            EXPECT_EQ(arrow()->angle(), 180.0);
            EXPECT_NE(arrow()->turn()->state(), QAbstractAnimation::Running);
        }
    }
}

TEST(FormsEditor, TheDerivedValueComesBackAndACopyOfItIsNotStored)
{
    FormsEditorFixture f;
    f.signIn("u-anna");
    const QString id = f.formId("prepost_checklist");
    f.open(id);
    const auto ctx = formContext(f.repo, id);
    ASSERT_TRUE(ctx);
    // The derived text is read before anything is typed and serves as the reference for the whole
    // test. It must not be empty, or clearing the field would look the same as leaving it derived.
    const QString derived = ctx->text("base");
    ASSERT_FALSE(derived.isEmpty());
    // The Checklist section has nothing to fill and starts closed, so its base field exists only
    // after this click.
    f.click("section-toggle/Checklist");
    // Typing the derived value again stores nothing.
    f.type(id + "/base", derived);
    // Either outcome is right: no record at all, or a record without this value.
    EXPECT_FALSE(f.form(id) && f.form(id)->str("f.base"));
    // Clearing a text with a derived value stores an empty text; reset brings the value back.
    f.type(id + "/base", "");
    ASSERT_TRUE(f.form(id));
    // An empty text and no text mean different things. The empty one is an input that overrides
    // the derived value, while no text lets the derived value through, as the reset below shows.
    EXPECT_EQ(f.form(id)->str("f.base"), "");
    auto* helper = f.find<AutoField>(id + "/base")->helperLabel();
    EXPECT_TRUE(helper->text().contains("Typed in"));
    auto* relink = f.find<AutoField>(id + "/base")->findChild<QToolButton*>();
    ASSERT_TRUE(relink);
    QTest::mouseClick(relink, Qt::LeftButton);
    UiTest::pump();
    EXPECT_FALSE(f.form(id)->str("f.base"));
    EXPECT_EQ(f.find<AutoField>(id + "/base")->text(), derived);
}

TEST(FormsEditor, TheCommanderTicksTheChecklistAndSignsWithAFirstDrawnSignature)
{
    FormsEditorFixture f;
    f.signIn("u-anna");
    const QString id = f.formId("prepost_checklist");
    f.open(id);
    f.click(id + "/pre_cmd/tick-all");
    // The context is made after the ticking, so it reflects the stored ticks.
    const auto ctx = formContext(f.repo, id);
    const QList<SectionDef> sections = ctx->sections();
    // Index 1 has to be the section that pre_cmd/tick-all belongs to, so a change in the order of
    // sections needs a change here. Fields of other kinds, such as the signature, are passed over.
    for (const FieldDef& field : sections[1].fields) {
        if (field.kind == FieldKind::check) {
            EXPECT_TRUE(ctx->checked(field.key)) << field.key.toStdString();
        }
    }
    auto* untick = f.find<QPushButton>(id + "/pre_cmd/tick-all");
    ASSERT_TRUE(untick);
    EXPECT_EQ(untick->text(), "Untick all");

    // No profile signature yet: signing asks for it once, and the mark carries no image.
    f.click(id + "/pre_cmd/sign");
    f.drawOnPad();
    // Saving goes on after the pad has closed, so the mark is awaited. Once it is there, the
    // person's signature id and its cached image are expected without further waiting.
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.form(id) && f.form(id)->has("sig.pre_cmd"); }));
    const auto anna = Lookups::person(f.repo, "u-anna");
    ASSERT_TRUE(anna->signatureId());
    EXPECT_TRUE(f.repo.cachedBlob(*anna->signatureId()));
    const auto mark = SignatureMark::fromJson((*f.form(id))["sig.pre_cmd"]);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->userId, "u-anna");
    EXPECT_FALSE(mark->blob);
    EXPECT_FALSE(mark->onBehalfBy);
    // The raw mark was checked above; this asks whether the form accepts it as a signature, which
    // is a separate question, as the tests on foreign and test marks show.
    EXPECT_TRUE(formContext(f.repo, id)->signature("pre_cmd"));
    auto* tile = f.find<SignatureTile>(id + "/pre_cmd");
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->statusText().startsWith("Anna Rossi - signed ")) << tile->statusText().toStdString();

    // Removing it brings the field back to needing input.
    f.click(id + "/pre_cmd/unsign");
    // A fresh context is asked, so the answer comes from the record as it stands after the
    // removal.
    EXPECT_FALSE(formContext(f.repo, id)->signature("pre_cmd"));
    EXPECT_EQ(f.find<SignatureTile>(id + "/pre_cmd")->statusText(), "Anna Rossi - not signed");
}

TEST(FormsEditor, TheSignatureTileWrapsItsActionUnlessWideOrBesideASignature)
{
    FormsEditorFixture f;
    f.signIn("u-anna");
    // An image from an untouched canvas serves as the profile signature, so the signature pad is
    // not needed in this test.
    f.repo.patch("user", "u-anna", {{"signature", toJson(f.repo.addBlob(SignatureCanvas().png(), "image/png"))}});
    const QString id = f.formId("prepost_checklist");
    // A field that is not found gives an empty FieldDef, and the check on the key right after
    // catches that before a tile is built from it.
    const auto field = [&]() -> FieldDef {
        for (const SectionDef& s : formContext(f.repo, id)->sections())
            for (const FieldDef& d : s.fields)
                if (d.key == "pre_cmd") return d;
        return {};
    }();
    ASSERT_EQ(field.key, "pre_cmd");
    struct Case {
        bool signed_;
        int width;
        bool wrapped;
    };
    // 440 and 441 are the two sides of the limit: an unsigned tile wraps up to 440 and keeps one
    // row from 441 on. A signed tile stays on one row even at 400.
    for (const Case& c : {Case{false, 400, true}, Case{false, 440, true}, Case{false, 441, false}, Case{false, 700, false},
                          Case{true, 400, false}, Case{true, 700, false}}) {
        // All cases share one record, so each writes its own state first. The null Json takes away
        // a mark left by an earlier case, and the check on signature() confirms it.
        f.repo.patch("form", id, {{"formType", "prepost_checklist"}, {"dutyId", toJson(f.dutyId)},
                                  {"sig.pre_cmd", c.signed_ ? Json(JsonObject{{"userId", "u-anna"}, {"at", "2024-05-01T07:00:00.000Z"}}) : Json()}});
        const auto ctx = formContext(f.repo, id);
        ASSERT_EQ(ctx->signature("pre_cmd").has_value(), c.signed_);
        QWidget host;
        auto* box = new QVBoxLayout(&host);
        // Without margins the tile is exactly as wide as its host. Any margin would shift the
        // cases away from the limit, which the width check below guards.
        box->setContentsMargins(0, 0, 0, 0);
        auto* tile = new SignatureTile(f.repo, *ctx, field, true, &host);
        box->addWidget(tile);
        host.resize(c.width, 300);
        host.show();
        UiTest::pump();
        // Names the case in each failure message, since all six run through the same checks.
        const std::string at = std::to_string(c.width) + (c.signed_ ? " signed" : " unsigned");
        ASSERT_EQ(tile->width(), c.width) << at;
        auto* main = tile->findChild<QWidget*>(id + "/pre_cmd/main");
        auto* actions = tile->findChild<QWidget*>(id + "/pre_cmd/actions");
        ASSERT_TRUE(main && actions) << at;
        ASSERT_TRUE(tile->findChild<QWidget*>(id + (c.signed_ ? "/pre_cmd/unsign" : "/pre_cmd/sign"))) << at;
        if (c.wrapped) {
            EXPECT_GT(actions->y(), main->geometry().bottom()) << at << ": the action goes to a row of its own";
            // The right edge is compared with the layout's own contents, so a margin inside the
            // tile does not matter.
            EXPECT_EQ(actions->geometry().right(), tile->layout()->contentsRect().right()) << at << ": aligned to the end";
        } else {
            EXPECT_EQ(actions->y(), main->y()) << at;
            EXPECT_LT(main->geometry().right(), actions->x()) << at;
        }
    }
}

TEST(FormsEditor, SigningOnBehalfIsMarkedAndForeignOrTestMarksDoNotCount)
{
    FormsEditorFixture f;
    const QString id = f.formId("prepost_checklist");
    f.repo.patch("user", "u-anna", {{"signature", toJson(f.repo.addBlob(SignatureCanvas().png(), "image/png"))}});

    // A mark in Anna's name written by Ben without saying so is no signature.
    f.signIn("u-ben");
    // The mark goes straight into the record, past the editor, while u-ben is signed in. The type
    // and duty go along because this is the record's first write.
    f.repo.patch("form", id, {{"formType", "prepost_checklist"}, {"dutyId", toJson(f.dutyId)},
                              {"sig.pre_cmd", JsonObject{{"userId", "u-anna"}, {"at", "2024-05-01T07:00:00.000Z"}}}});
    f.open(id);
    EXPECT_FALSE(formContext(f.repo, id)->signature("pre_cmd"));
    auto* tile = f.find<SignatureTile>(id + "/pre_cmd");
    ASSERT_TRUE(tile);
    // The tile does not keep quiet about a mark that does not count: it gives a reason beside "not
    // signed".
    EXPECT_EQ(tile->statusText(), "Anna Rossi - not signed (the crew changed)");
    EXPECT_FALSE(f.maybe(id + "/pre_cmd/sign")) << "not Ben's field";

    // Ben signs for Anna: the dialog says it, the mark names him.
    f.click(id + "/pre_cmd/sign-for");
    f.answer("on-behalf-dialog");
    const auto mark = SignatureMark::fromJson((*f.form(id))["sig.pre_cmd"]);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->userId, "u-anna");
    // userId stays the person signed for and onBehalfBy names the one who signed. Both are needed
    // for the mark to count in this case.
    EXPECT_EQ(mark->onBehalfBy, "u-ben");
    EXPECT_TRUE(mark->isOnBehalf());
    auto* behalf = f.find<QLabel>(id + "/pre_cmd/on-behalf");
    ASSERT_TRUE(behalf);
    EXPECT_EQ(behalf->text(), "signed on their behalf by Ben Verdi");
    EXPECT_TRUE(f.find(id + "/pre_cmd/unsign")) << "who gave it may remove it";

    // A test mark never counts as a signature.
    f.repo.patch("form", id, {{"sig.pre_cmd", JsonObject{{"userId", "u-anna"}, {"at", "2024-05-01T07:00:00.000Z"}, {"test", true}}}});
    EXPECT_FALSE(formContext(f.repo, id)->signature("pre_cmd"));
}

TEST(FormsEditor, AStationLoginIsToldToSignForThePersonAndNothingIsWritten)
{
    FormsEditorFixture f;
    f.person("u-station", "North", "Station", JsonArray{"station"});
    f.signIn("u-station");
    const QString id = f.formId("prepost_checklist");
    f.open(id);
    const auto ctx = formContext(f.repo, id);
    const auto field = ctx->field("pre_cmd");
    ASSERT_TRUE(field);
    QList<FieldDef> fields{*field};
    // The signing task is run directly and to its end, so its result can be checked: false means
    // nothing was signed. The record may not even exist afterwards.
    EXPECT_FALSE(UiTest::awaitTask(signSlots(f.screen, f.repo, *ctx, fields)));
    EXPECT_FALSE(f.form(id) && f.form(id)->has("sig.pre_cmd"));
}

TEST(FormsEditor, AnUnknownFormShowsThatItDoesNotExist)
{
    FormsEditorFixture f;
    f.signIn("u-anna");
    f.open("form:nothing:duty:x");
    bool hinted = false;
    // The labels are searched by their exact text, so rewording the hint means changing this line
    // too.
    for (QLabel* l : f.screen->findChildren<QLabel*>()) hinted = hinted || l->text() == "This document does not exist (anymore).";
    EXPECT_TRUE(hinted);
}

TEST(FormsEditor, AVariedSignatureIsLargerAndDiffersEachTime)
{
    QImage src(100, 40, QImage::Format_ARGB32);
    src.fill(Qt::transparent);
    // The painter is a temporary and ends with this statement, so the image is no longer being
    // painted on when it is encoded below.
    QPainter(&src).fillRect(10, 10, 80, 20, Qt::black);
    const QByteArray png = TestPng::encoded(src);
    const QByteArray a = varySignature(png), b = varySignature(png);
    QImage ia, ib;
    ASSERT_TRUE(ia.loadFromData(a));
    ASSERT_TRUE(ib.loadFromData(b));
    // From 100 by 40 the picture grows by 16 in width and 12 in height. The size is the same on
    // both calls; only the content varies.
    EXPECT_EQ(ia.size(), QSize(116, 52));
    EXPECT_NE(a, b);
    // Bytes that are no image give an empty result, which a caller can test for.
    EXPECT_TRUE(varySignature("not an image").isEmpty());
}

// Signing far down a form leaves the page where the person signed it, not at its top.
TEST(FormsEditor, SigningKeepsThePageWhereItWas)
{
    FormsEditorFixture f;
    f.signIn("u-anna");
    f.repo.patch("user", "u-anna", {{"signature", toJson(f.repo.addBlob(SignatureCanvas().png(), "image/png"))}});
    const QString id = f.formId("prepost_checklist");
    // The window is only 420 high, against the 1200 of open(), so that the signature lies out of
    // view and the page has to scroll.
    f.screen = f.show(new FormEditorScreen(f.repo, id), 900, 420);
    auto* sign = f.find<QPushButton>(id + "/pre_cmd/sign");
    ASSERT_TRUE(sign);
    QScrollArea* scroll = nullptr;
    // Climbs from the button to the nearest scroll area around it, so the test does not depend on
    // how deep the button is nested.
    for (QWidget* w = sign->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(sign);
    UiTest::pump();
    const int place = scroll->verticalScrollBar()->value();
    ASSERT_GT(place, 0) << "the signature lies below the first screen";
    QTest::mouseClick(sign, Qt::LeftButton, {}, sign->rect().center());
    UiTest::pump();
    // A confirming question may or may not appear, and the test takes both ways. What counts is
    // the mark awaited next.
    if (auto* confirm = f.dialog<AskDialog>()) confirm->actionButton()->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.form(id) && f.form(id)->has("sig.pre_cmd"); }));
    // The event loop turns ten more times so that a late layout or scroll has its chance to move
    // the page. The scroll area is the one found earlier, so it has to outlive the rebuild after
    // signing.
    for (int i = 0; i < 10; ++i) UiTest::pump(1);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), place);
}

namespace {

// The mark of a needed input is painted: its inside is tinted orange, not the page's colour.
bool paintedOrange(QWidget* w)
{
    // One pixel is enough: four from the right edge at half height, inside the frame and normally
    // clear of its text.
    const QImage img = w->grab().toImage();
    const QColor inside = img.pixelColor(img.width() - 4, img.height() / 2);
    // The margin of 8 keeps greys and slight tints out. White has 255 in both, and 255 is not
    // above 263; a tint with red 255 and blue 225 passes, as 255 is above 233.
    return inside.red() > inside.blue() + 8;
}

} // namespace

// What still needs filling is marked and counted, the list of what is missing stays unfolded
// while the person ticks, and "Tick all" turns into "Untick all".
TEST(FormsEditor, WhatIsMissingIsMarkedAndTheUnfoldedListStaysOpenWhileTicking)
{
    FormsEditorFixture f;
    f.signIn("u-anna");
    const QString id = f.formId("prepost_checklist");
    f.open(id);
    // A daily form without a record yet: its sections with something to fill start open and count it.
    EXPECT_TRUE(f.find(QStringLiteral("section-open/Pre-daily - Commander")));
    auto* subtitle = f.find<QLabel>(id + "/pre_cmd/subtitle");
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->text(), "8 to fill in");
    EXPECT_TRUE(f.find(QStringLiteral("section-complete/Checklist")));
    EXPECT_FALSE(f.maybe(id + "/base")) << "a section with nothing to fill starts closed";

    auto* signature = f.find<QFrame>(id + "/pre_cmd/needs-input");
    ASSERT_TRUE(signature) << "the unsigned signature is marked";
    EXPECT_TRUE(paintedOrange(signature));
    auto* box = f.find<QCheckBox>(id + "/pre.cmd.1/tick");
    ASSERT_TRUE(box);
    // The tint lies on the widget around the tick box, so the parent is the one looked at.
    EXPECT_TRUE(paintedOrange(box->parentWidget()));

    f.click("missing-panel");
    ASSERT_TRUE(f.find<QLabel>("missing-list")->isVisible());
    EXPECT_TRUE(f.find<QLabel>("missing-list")->text().startsWith("• Pre-daily - Commander: "));
    // The click goes near the left edge, where the box itself is drawn, and not to the middle of a
    // widget that may be much wider.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    UiTest::pump();
    ASSERT_TRUE(f.form(id));
    EXPECT_TRUE(f.form(id)->flag(u"f.pre.cmd.1"));
    // One tick takes exactly one from the count, from 8 to 7. The label is looked up again because
    // the write has rebuilt the page.
    EXPECT_EQ(f.find<QLabel>(id + "/pre_cmd/subtitle")->text(), "7 to fill in");
    EXPECT_TRUE(f.find<QLabel>("missing-list")->isVisible()) << "the unfolded list stays unfolded";
    EXPECT_FALSE(paintedOrange(f.find<QCheckBox>(id + "/pre.cmd.1/tick")->parentWidget())) << "a ticked box is no longer marked";

    // The first item is ticked already, so this click has to complete the rest without undoing it.
    // The next one clears them all, the item ticked by hand included.
    f.click(id + "/pre_cmd/tick-all");
    EXPECT_EQ(f.find<QPushButton>(id + "/pre_cmd/tick-all")->text(), "Untick all");
    f.click(id + "/pre_cmd/tick-all");
    EXPECT_FALSE(f.form(id)->flag(u"f.pre.cmd.1"));
    EXPECT_EQ(f.find<QPushButton>(id + "/pre_cmd/tick-all")->text(), "Tick all");
}

// Only flight and period forms can be deleted; deleting a flight plan takes its legs with it.
TEST(FormsEditor, AFlightPlanIsDeletedWithItsLegsAndADailyFormCannotBe)
{
    FormsEditorFixture f;
    f.signIn("u-anna");
    // Gives null for a missing button, a missing menu and a missing entry alike.
    const auto more = [&](const QString& value) -> QAction* {
        auto* button = f.find<QToolButton>("form-more");
        return button && button->menu() ? button->menu()->findChild<QAction*>(value) : nullptr;
    };
    f.open(f.formId("atl"));
    // Finding "regen" first proves that the menu exists, so the missing "delete" below really
    // means that the entry is not offered.
    ASSERT_TRUE(more("regen"));
    EXPECT_FALSE(more("delete"));

    const QString flight = f.actions().newFlight(*Lookups::duty(f.repo, f.dutyId));
    f.actions().addLeg(*Lookups::duty(f.repo, f.dutyId), flight);
    // The legs are collected before the deletion, so that they can be checked by id afterwards.
    // The list must not be empty, or the last loop would check nothing.
    const QList<Leg> legs = Lookups::legsOf(f.repo, flight);
    ASSERT_FALSE(legs.isEmpty());
    f.open(flight);
    QAction* del = more("delete");
    ASSERT_TRUE(del);
    EXPECT_EQ(del->text(), "Delete");
    del->trigger();
    auto* ask = UiTest::waitForShown<AskDialog>("ask-dialog");
    ASSERT_TRUE(ask);
    ask->actionButton()->click();
    // Deleting keeps the record and sets a flag on it. The legs are checked without a wait of
    // their own, so they must be flagged by the time the plan's flag is seen.
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.repo.get(flight) && f.repo.get(flight)->flag(u"_deleted"); }));
    for (const Leg& leg : legs) EXPECT_TRUE(f.repo.get(leg.id())->flag(u"_deleted")) << leg.id().toStdString();
}

// A draft made by hand is published only once it is complete.
TEST(FormsEditor, ADraftCannotBePublishedWhileSomethingIsMissing)
{
    FormsEditorFixture f;
    f.signIn("u-anna");
    const QString id = f.formId("atl");
    f.repo.patch("form", id, {{"formType", "atl"}, {"dutyId", toJson(f.dutyId)}, {"draft", true}});
    f.open(id);
    ASSERT_TRUE(f.find("draft-card"));
    auto* publish = f.find<QPushButton>("draft-publish");
    ASSERT_TRUE(publish);
    // The button is shown but disabled, so the person can see that publishing exists and that
    // something still stands in its way.
    EXPECT_FALSE(publish->isEnabled());
    EXPECT_EQ(f.find<QLabel>("form-status-chip")->text(), "Missing data");
}

// A shared station login offers to sign for the people on duty with it only: its helicopter's
// crew, else its base's.
TEST(FormsEditor, AStationSignsOnlyForThePeopleOnDutyWithIt)
{
    struct Case {
        const char* name;
        FieldChanges station;
        bool offered;
    };
    // With h-9, which is not this duty's helicopter, the base decides and the offer stays. A
    // station with neither base nor helicopter gets no offer.
    for (const Case& c : std::vector<Case>{{"at the duty's base", {{"stationBaseId", "b-1"}}, true},
                                           {"at another base", {{"stationBaseId", "b-2"}}, false},
                                           {"on another helicopter of the base", {{"stationBaseId", "b-1"}, {"stationHeliId", "h-9"}}, true},
                                           {"bound to nothing", {}, false}}) {
        // Each case gets a new fixture, so no binding or window is carried over. The binding is
        // written before the station signs in and the form is opened.
        FormsEditorFixture f;
        f.person("u-station", "North", "Station", JsonArray{"station"});
        f.repo.patch("user", "u-station", c.station);
        f.signIn("u-station");
        const QString id = f.formId("prepost_checklist");
        f.open(id);
        EXPECT_EQ(f.maybe<QPushButton>(id + "/pre_cmd/sign-for") != nullptr, c.offered) << c.name;
    }
}

// A date is picked from its calendar button, no earlier than 2020 and at most a year ahead, and
// stored as an ISO date.
TEST(FormsEditor, ADateIsPickedFromItsCalendarWithinItsRange)
{
    FormsEditorFixture f;
    f.signIn("u-anna");
    const QString id = f.formId("prepost_checklist");
    f.open(id);
    // The date field sits in a section that starts closed, so its calendar button is there only
    // after this click.
    f.click("section-toggle/Checklist");
    f.click(id + "/date/calendar");
    auto* dialog = UiTest::waitForShown<AskDialog>("ask-dialog");
    ASSERT_TRUE(dialog);
    auto* calendar = dialog->findChild<QCalendarWidget*>("date-picker");
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 5, 1)) << "it starts at the duty's date";
    // The upper limit moves with today's date, so it is computed here, while the lower one is
    // fixed. localNow() has to be used on both sides, or the two could differ around midnight.
    EXPECT_EQ(calendar->maximumDate(), localNow().date().addDays(365)) << "a year from the company's today";
    // The day before the duty's date is picked so that the value differs from the one the field
    // starts with and the write can be seen.
    calendar->setSelectedDate(QDate(2024, 4, 30));
    dialog->actionButton()->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.form(id) && f.form(id)->str("f.date"); }));
    EXPECT_EQ(f.form(id)->str("f.date"), "2024-04-30");
}
