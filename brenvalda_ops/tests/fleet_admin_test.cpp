// The fleet administration as an administrator uses it: the fleet board and its add actions,
// the type and helicopter editors with their configurations, the envelope table whose edits
// the next loadsheet follows, refused envelopes, the cabin and the valid combinations.
#include "support/png_fixture.h"
#include "support/screen_harness.h"
#include "forms/form_catalog.h"
#include "forms/loadsheet_form.h"
#include "mb/sample_mb_definition.h"
#include "planning/fpl_preset.h"
#include "model/hangar.h"
#include "model/lookups.h"
#include "today_fixture.h"
#include "ui/admin/admin_screen.h"
#include "ui/shared/fleet/cat_a_choice_chip.h"
#include "ui/shared/fleet/cat_a_site_card.h"
#include "ui/admin/cabin_rows_editor.h"
#include "ui/admin/cabin_seat_order.h"
#include "ui/admin/envelope_chart.h"
#include "ui/admin/point_table.h"
#include "ui/admin/envelope_values.h"
#include "ui/admin/fleet_common.h"
#include "ui/admin/aircraft_editor.h"
#include "ui/admin/simulator_editor.h"
#include "ui/admin/fleet_view.h"
#include "ui/widgets/repo_builder.h"
#include "services/platform/plugin_registry.h"
#include "ui/admin/heli_model_page.h"
#include "ui/admin/heli_seating_card.h"
#include "ui/admin/heli_type_editor.h"
#include "ui/admin/helicopter_card.h"
#include "ui/admin/helicopter_editor.h"
#include "ui/admin/mb_config_editor.h"
#include "ui/admin/mb_config_target.h"
#include "ui/admin/simulator_place.h"
#include "ui/theme/hud.h"
#include "ui/map/location_picker.h"
#include "ui/shared/map/place_search.h"
#include "ui/shell/nav_table.h"
#include "ui/widgets/auto_field.h"
#include "ui/shared/flight_plan/fpl_multi_dropdown.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/shared/fleet/config_symbols.h"
#include "ui/widgets/elided_label.h"
#include "ui/shared/fleet/heli_model_view.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/widgets/auto_mark.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/rich_tooltip.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/section_card.h"
#include "ui/shared/fleet/top_view_seat.h"

#include <QCheckBox>
#include <QPointer>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets up one helicopter type, t-169, with a single configuration that holds the sample mass and
// balance definition, and the helicopter h-9 of that type. The tests open real editor pages over
// this store, work them by click and key, and then read the result back from the store. An edit
// therefore has to pass through the widget, the patch and the lookup before an assertion sees it.
struct FleetFixture : TodayFixture, UiTest::ScreenHarness {
    FleetFixture()
    {
        // The pages ask who is signed in when they decide what can be edited. This user reaches
        // the administration, so the editors open writable; tests of the read-only view sign in
        // somebody else later.
        signIn("u-cora");
        repo.patch("heliType", "t-169",
                   {{"name", "AW169"},
                    {"configs", JsonArray{JsonObject{{"id", "c-hems"}, {"name", "HEMS + HOIST"}, {"mb", sampleMbDefinition().toJson()}}}},
                    {"preferredConfig", "c-hems"}});
        // h-9 is given no "configs" of its own. What its editor and its loadsheet show as mass and
        // balance comes from t-169, until a test edits a value on the helicopter itself.
        repo.patch("helicopter", "h-9", {{"registration", "I-BRVA"}, {"typeId", "t-169"}, {"model", "AW169"}, {"active", true}});
    }

    void open(QWidget* page, int width = 1000, int height = 1400) { show(page, width, height); }
    // The first visible widget whose name starts with the prefix.
    template <typename T = QWidget>
    T* findPrefixed(const QString& prefix) const
    {
        // An edit can leave a rebuild of the page waiting in the event queue. Pumping first lets
        // the search see the widgets that replaced the old ones.
        UiTest::pump();
        // Looks below the top page of the stack, and takes the first name that fits. The prefix is
        // for names whose ending the test does not know, such as "pt-0-2-" followed by something
        // more.
        for (T* w : stack->top()->findChildren<T*>())
            if (w->objectName().startsWith(prefix)) return w;
        // A miss gives null. When the result goes to type(), typeIntoField stops there with a
        // failure message instead of reading through the pointer.
        return nullptr;
    }
    // A line of a field is left with Enter, as a person at a keyboard does.
    void type(AutoField* field, const QString& text) { UiTest::typeIntoField(field, text); }
    // Opens a section if it is closed. A click on the header toggles it, so clicking one that is
    // already open would shut it and hide the fields the test needs next.
    void openSection(const QString& name)
    {
        auto* s = find<SectionCard>(name);
        // ASSERT leaves just this helper, not the test that called it. The test runs on with the
        // failure recorded, so the first message in the output is the one to read.
        ASSERT_TRUE(s) << name.toStdString();
        if (!s->isOpen()) click(s->header());
    }
    // Confirms a dialog through its button named "dialog-action". The default name fits the common
    // question dialog; other dialogs with the same button, such as "station-dialog", are passed by
    // name.
    void accept(const QString& name = QStringLiteral("ask-dialog"))
    {
        QDialog* d = dialog(name);
        ASSERT_TRUE(d) << name.toStdString();
        click(d->findChild<QPushButton*>(QStringLiteral("dialog-action")));
    }
    // The bar's text also once it has hidden again.
    QString message() const
    {
        // No message bar and a bar without text both read as an empty string. A test that expects
        // an empty message therefore says that nothing was refused, not that a bar exists.
        auto* bar = MessageBar::of(window.get());
        return bar ? bar->text() : QString();
    }
    // Reads the type from the store anew at each call, so a value taken before an edit and one
    // taken after it can be compared. It needs at least one configuration on t-169, because
    // first() on an empty list is not allowed.
    JsonObject typeMb() const { return Lookups::heliType(repo, "t-169")->configs().first().mb; }
    // The 3 is the number of values in a point: mass, forward limit, aft limit, in this order.
    // Column 0 is thus the mass and column 2 the aft limit in the names of the table's fields.
    QList<JsonArray> envelope() const { return MbEdit::points(typeMb().at("envelope"), 3); }

    // A leg of a duty flown with the helicopter, for its loadsheet.
    FormContext loadsheet()
    {
        // The duty, the flight and the leg are written at the first call and reused afterwards.
        // Two loadsheets computed around an edit then share crew and fuel, and a changed verdict
        // can come from the edit alone.
        if (!repo.get("leg-9")) {
            repo.patch("duty", "duty-9", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"helicopterId", "h-9"},
                                          {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
            repo.patch("form", "flight-9", {{"formType", "ofp"}, {"dutyId", "duty-9"}, {"createdAt", "2024-05-01T06:00:00Z"}});
            repo.patch("leg", "leg-9", {{"flightId", "flight-9"}, {"dutyId", "duty-9"}, {"index", 0}, {"fob", 500}});
        }
        // The context is built again at each call and dereferenced without a check, so the leg has
        // to exist by now. A context kept from before an edit is not a substitute for a new call.
        return *formContext(repo, QStringLiteral("form:loadsheet:leg-9"), now);
    }
};

// Moving envelope points in the type's configuration changes what the next loadsheet says.
TEST(FleetEnvelope, MovingAnEnvelopePointInTheTypeEditorChangesTheNextLoadsheetsVerdict)
{
    FleetFixture f;
    const QString takeOffOut = QStringLiteral("C.G. at take-off is outside the limits");
    const auto before = LoadsheetForm::compute(f.loadsheet());
    // The starting point has to be a loadsheet that is outside its limits. If the sample were
    // inside them already, the missing warning at the end of the test would prove nothing.
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->warnings.contains(takeOffOut)) << "the sample cabin with one pilot is aft of its limit";
    const double tom = before->tom;
    const double cg = before->cg;

    f.open(new HeliTypeEditor(f.repo, "t-169"));
    // Rounding up and adding 20 puts the limit at least 20 behind the C.G.: 5480.3 would give 5481
    // + 20 = 5501. A whole number also makes the typed text equal to what MbEdit::fmt writes for
    // the stored value.
    f.openSection(QStringLiteral("mb-section-envelope"));
    // The points around the take-off mass get an aft limit behind the loadsheet's C.G.
    const QString aft = QString::number(static_cast<int>(std::ceil(cg)) + 20);
    // A copy taken before the loop, which decides from masses that do not change. The edits touch
    // column 2 alone, so the sorting by mass leaves the rows where they are and the index i keeps
    // naming the same point.
    const QList<JsonArray> points = f.envelope();
    int moved = 0;
    for (int i = 0; i < points.size(); ++i) {
        const double mass = MbEdit::number(points[i][0]).value_or(0);
        // The last point has no successor and the first no predecessor; each then stands in for
        // its own missing neighbour. Such a point counts as an end of a span beyond the table only
        // when its mass equals the take-off mass.
        const double nextMass = i + 1 < points.size() ? MbEdit::number(points[i + 1][0]).value_or(0) : mass;
        const double prevMass = i > 0 ? MbEdit::number(points[i - 1][0]).value_or(0) : mass;
        // Keeps the two ends of the span that holds the take-off mass. With points at 4200 and
        // 4800 and a take-off mass of 4500, the first passes as lower end (4200 <= 4500 <= 4800)
        // and the second as upper end. Both have to move, or the edge between them would still
        // slope back towards the old limit.
        if (!(mass <= tom && nextMass >= tom) && !(prevMass <= tom && mass >= tom)) continue;
        // The field is looked up again in every round, because the edit before may have replaced
        // the table. The name carries row and column, here the aft limit of row i.
        f.type(f.findPrefixed<AutoField>(QStringLiteral("pt-%1-2-").arg(i)), aft);
        EXPECT_EQ(MbEdit::fmt(f.envelope()[i][2]), aft) << "point " << i << " moved";
        ++moved;
    }
    // A span has two ends. A take-off mass lying exactly on an inner point would pick three, since
    // that point ends one span and begins the next, so a changed sample can show up here first.
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(f.message(), QString()) << "a valid edit is taken";

    const auto after = LoadsheetForm::compute(f.loadsheet());
    ASSERT_TRUE(after);
    // The C.G. has to stay the same: the edit changes a limit and not the loading. Together with
    // the missing warning this shows that the verdict turned because of the new envelope.
    EXPECT_DOUBLE_EQ(after->cg, cg);
    EXPECT_FALSE(after->warnings.contains(takeOffOut)) << after->warnings.join(QStringLiteral("; ")).toStdString();
    // The chart draws what was stored.
    EXPECT_TRUE(f.find<EnvelopeChart>(QStringLiteral("chart-envelope"))->drawsEnvelope());
}

TEST(FleetEnvelope, CrossingEdgesAndTooFewPointsAreRefusedWithTheirTextAndNothingIsStored)
{
    FleetFixture f;
    f.open(new HeliTypeEditor(f.repo, "t-169"));
    f.openSection(QStringLiteral("mb-section-envelope"));
    // The whole list is kept, not just its length, so that the comparison after the refused edit
    // would also notice a single changed number. The count of five is what the loop of removals
    // below starts from.
    const QList<JsonArray> stored = f.envelope();
    ASSERT_EQ(stored.size(), 5);

    // An aft limit typed before the forward limit would cross the edges.
    f.type(f.findPrefixed<AutoField>(QStringLiteral("pt-0-2-")), QStringLiteral("5000"));
    EXPECT_EQ(f.message(), "The edges of the envelope would cross: at every mass the first limit must be smaller than the second, "
                           "and no edge may cross another. Nothing was changed.");
    // A refusal has to leave the store as it was. Checking the message alone would miss an edit
    // that is reported as refused and written all the same.
    EXPECT_EQ(f.envelope(), stored);

    // Points can go while two are left; the last but one cannot.
    for (int left = 5; left > 2; --left) {
        f.click(f.find(QStringLiteral("pt-remove-0")));
        f.accept();
    }
    ASSERT_EQ(f.envelope().size(), 2);
    f.click(f.find(QStringLiteral("pt-remove-0")));
    ASSERT_TRUE(f.dialog(QStringLiteral("ask-dialog")));
    // The question names the point as mass / forward limit / aft limit. It is the first of the two
    // that are left, the lighter one, since the table is sorted by mass.
    EXPECT_EQ(f.dialog(QStringLiteral("ask-dialog"))->findChild<QLabel*>(QStringLiteral("dialog-message"))->text(), "4200 / 5040 / 5473");
    // The question still comes for a removal that cannot be carried out. The rule of two points is
    // applied after the confirmation, and that is where the message below is produced.
    f.accept();
    EXPECT_EQ(f.message(), "Add at least two points to draw the envelope.");
    EXPECT_EQ(f.envelope().size(), 2) << "the refused removal stored nothing";
}

TEST(FleetEnvelope, PointTableEditsSortByMassAndAddFromTheLastPoint)
{
    const QList<JsonArray> one{JsonArray{3300, 5206, 5426}};
    // A new point starts 100 above the last mass and takes over its limits: 3300 becomes 3400 with
    // 5206 and 5426 unchanged. With no point to start from, a row of zeros is made, as wide as the
    // second argument says.
    EXPECT_EQ(PointTable::withAdded(one, 3), (QList<JsonArray>{JsonArray{3300, 5206, 5426}, JsonArray{3400, 5206, 5426}}));
    EXPECT_EQ(PointTable::withAdded({}, 2), (QList<JsonArray>{JsonArray{0, 0}}));
    const QList<JsonArray> two{JsonArray{3300, 5206, 5426}, JsonArray{4800, 5120, 5464}};
    // The arguments after the list are row, column and typed text. Changing a mass can move the
    // point to another row, so code that goes on with the old row number after such an edit would
    // work on a different point.
    EXPECT_EQ(PointTable::withValue(two, 1, 0, QStringLiteral("3000")), (QList<JsonArray>{JsonArray{3000, 5120, 5464}, JsonArray{3300, 5206, 5426}}))
        << "a lighter mass moves the point up";
    EXPECT_EQ(PointTable::withValue(two, 0, 1, QString()), (QList<JsonArray>{JsonArray{3300, 0, 5426}, JsonArray{4800, 5120, 5464}}))
        << "an emptied field stores 0";
}

// Pins what the number fields accept. A blank between digits and a decimal comma are read, whole
// numbers are kept as integers, and a value with an exponent becomes a floating-point number. An
// empty optional in the table means that the text is refused.
TEST(FleetEnvelope, NumbersAreReadAndWrittenAsTheEditorsShowThem)
{
    struct Case {
        const char* text;
        std::optional<Json> parsed;
    } cases[] = {{"3 603,5", Json(3603.5)}, {"4800", Json(std::int64_t(4800))}, {"-250", Json(std::int64_t(-250))},
                 {"1e3", Json(1000.0)}, {"abc", std::nullopt}, {"", std::nullopt}, {"NaN", std::nullopt}, {"Infinity", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = MbEdit::parse(QString::fromUtf8(c.text));
        // Compares whether there is a value before comparing the values. As it is an ASSERT, both
        // sides are known to hold one when the branch below dereferences them.
        ASSERT_EQ(v.has_value(), c.parsed.has_value());
        if (v) {
            EXPECT_EQ(*v, *c.parsed);
        }
    }
    EXPECT_EQ(MbEdit::fmt(4800.0), "4800");
    EXPECT_EQ(MbEdit::fmt(5931.7), "5931.7");
    EXPECT_EQ(MbEdit::fmt(std::nullopt), "");
}

TEST(FleetEnvelope, TheSampleChartSpansItsPointsWithNiceGridLines)
{
    QList<JsonArray> points;
    for (const MbLimit& p : sampleMbDefinition().envelope) points.append(JsonArray{p.mass, p.min, p.max});
    // The arguments after the points are the empty mass, the C.G. of the empty aircraft (19571077
    // / 3603.5, about 5431.1), the MTOM and the size to draw in. The ranges asserted below depend
    // on all of these as well as on the points.
    const EnvelopeGeom g = EnvelopeGeom::of(points, 3603.5, 19571077 / 3603.5, 4800, QSizeF(600, 300));
    EXPECT_NEAR(g.xLo, 4987.8, 0.01);
    EXPECT_NEAR(g.xHi, 5527.2, 0.01);
    // Grid lines stand on round values inside the range. The C.G. axis spans 539.4 and gets a line
    // every 200, the mass axis spans 1800 and gets one every 500. Lines at the borders, such as
    // 4987.8 itself, are not drawn.
    EXPECT_EQ(g.xLines(), (QList<double>{5000, 5200, 5400}));
    EXPECT_DOUBLE_EQ(g.yLo, 3150);
    EXPECT_DOUBLE_EQ(g.yHi, 4950);
    EXPECT_EQ(g.yLines(), (QList<double>{3500, 4000, 4500}));
    EXPECT_DOUBLE_EQ(MbEdit::niceStep(40), 10);
    // All limits equal would give an axis of no width and a division by zero when points are
    // placed. The C.G. axis is opened to 40 instead. The masses 3000 and 4000 give a span of 1200;
    // counting an MTOM of 0 would stretch it to 4000 at least.
    const EnvelopeGeom flat = EnvelopeGeom::of({JsonArray{3000, 5000, 5000}, JsonArray{4000, 5000, 5000}}, {}, {}, 0, QSizeF(600, 300));
    EXPECT_DOUBLE_EQ(flat.xHi - flat.xLo, 40);
    EXPECT_DOUBLE_EQ(flat.yHi - flat.yLo, 1200) << "an MTOM of 0 does not widen the range";

    // A single point encloses no area, so the chart reports that it has no envelope to draw. This
    // goes with the editor's rule of at least two points.
    EnvelopeChart one({.axisTitle = QStringLiteral("C.G. (mm)"), .points = {points.first()}});
    EXPECT_FALSE(one.drawsEnvelope());
    QImage image(600, 300, QImage::Format_ARGB32);
    EnvelopeChart chart({.axisTitle = QStringLiteral("C.G. (mm)"), .points = points, .emptyMass = 3603.5, .emptyCg = 19571077 / 3603.5, .mtom = 4800});
    chart.resize(600, 300);
    chart.render(&image);
    // Works because the geometry above was made from the same points, masses and size as the
    // chart. If the size of one of them changes, the pixel read here is no longer the one where
    // the empty point is painted.
    const QPointF empty = g.at(19571077 / 3603.5, 3603.5);
    EXPECT_EQ(image.pixelColor(empty.toPoint()), Hud::amber()) << "the empty point is drawn in the look's orange";
    image.save(UiTest::screenshotDir() + QStringLiteral("/fleet_envelope_chart.png"));
}

// The configurations card on a type and on a helicopter that inherits it.
TEST(FleetConfigs, AHelicopterStoresOnlyWhatDiffersFromItsTypeAndCanGoBackToTheTypesValues)
{
    FleetFixture f;
    f.open(new HelicopterEditor(f.repo, "h-9"));
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("mb-inherited-text"))->text(), "All values come from type AW169.");
    f.openSection(QStringLiteral("mb-section-basics"));
    // The name of the field is the configuration's id, a slash and the key in the mass and balance
    // object. The text is typed with a blank and a comma, so the edit also goes through the number
    // parser before 3700.5 is stored.
    f.type(f.find<AutoField>(QStringLiteral("c-hems/emptyMass")), QStringLiteral("3 700,5"));
    const JsonArray own = f.repo.get("h-9")->list("configs");
    ASSERT_EQ(own.size(), 1u);
    // The helicopter keeps the difference, not a copy. A full copy would also pass for the right
    // empty mass, but later changes to the type's other values would then no longer reach this
    // helicopter.
    EXPECT_EQ(own[0].as_object().at("mb"), (JsonObject{{"emptyMass", 3700.5}})) << "one key, the changed one";
    EXPECT_EQ(f.typeMb().at("emptyMass"), Json(3603.5)) << "the type stays as it was";
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("mb-inherited-text"))->text(), "Values from type AW169, except: empty weight.");
    // maybe() is the lookup for widgets that may be missing. The fill order belongs to the cabin,
    // and this helicopter has taken over the cabin from its type without a change.
    EXPECT_FALSE(f.maybe(QStringLiteral("c-hems/order"))) << "an inherited cabin has no fill order here";

    f.click(f.find(QStringLiteral("mb-use-type")));
    // Going back to the type empties the list instead of storing a configuration without
    // differences. The text about inherited values then reads as it did before the first edit.
    EXPECT_TRUE(f.repo.get("h-9")->list("configs").empty());
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("mb-inherited-text"))->text(), "All values come from type AW169.");
}

// Covers the first configuration of a type that has none. It takes its values from the sample,
// carries the estimate mark until a person says that the values are checked, and becomes the
// preferred one, since there is no other to prefer.
TEST(FleetConfigs, ATypeWithoutConfigurationsStartsFromTheSampleMarkedAsAnEstimate)
{
    FleetFixture f;
    f.repo.patch("heliType", "t-new", {{"name", "AW139"}});
    f.open(new HeliTypeEditor(f.repo, "t-new"));
    f.openSection(QStringLiteral("mb-configs-card"));
    // The page shows a placeholder and a disabled picker while there is nothing to choose from.
    // Adding is the one action that leads out of this state.
    EXPECT_TRUE(f.find(QStringLiteral("config-none")));
    EXPECT_FALSE(f.find<QPushButton>(QStringLiteral("config-picker"))->isEnabled());
    f.click(f.find(QStringLiteral("config-add")));
    QDialog* ask = f.dialog(QStringLiteral("ask-dialog"));
    ASSERT_TRUE(ask);
    QTest::keyClicks(ask->findChild<QLineEdit*>(QStringLiteral("ask-text-field")), QStringLiteral("HEMS"));
    f.accept();
    const auto type = Lookups::heliType(f.repo, "t-new");
    ASSERT_EQ(type->configs().size(), 1);
    const HeliConfig made = type->configs().first();
    EXPECT_TRUE(made.estimate);
    EXPECT_EQ(made.mb, sampleMbDefinition().toJson());
    EXPECT_EQ(type->record().str("preferredConfig"), made.id);
    EXPECT_TRUE(f.find(QStringLiteral("mb-estimate")));
    f.click(f.find(QStringLiteral("mb-mark-checked")));
    // Read from the store and not from the page: the mark has to be gone for the other users of
    // the configuration too, not just hidden in this editor.
    EXPECT_FALSE(Lookups::heliType(f.repo, "t-new")->configs().first().estimate);
    f.window->grab().save(UiTest::screenshotDir() + QStringLiteral("/fleet_type_editor.png"));
}

// Every change rebuilds the page: the sections the person opened stay open under her typing,
// and the next opening of the editor starts closed again.
TEST(FleetTypes, TheTypeEditorsSectionsStayOpenWhileTheTypeIsEditedAndStartClosedOnTheNextOpening)
{
    FleetFixture f;
    f.repo.patch("heliType", "t-new", {{"name", "AW139"}});
    f.open(new HeliTypeEditor(f.repo, "t-new"));
    f.openSection(QStringLiteral("type-section"));
    // The name is trimmed and put in capitals before it is stored: " aw 109 " becomes "AW 109",
    // with the blank inside kept. The edit is also what makes the page rebuild, which the next
    // lines depend on.
    f.type(f.find<AutoField>(QStringLiteral("type-name")), QStringLiteral(" aw 109 "));
    EXPECT_EQ(Lookups::heliType(f.repo, "t-new")->name(), QStringLiteral("AW 109"));
    // The section is found again by name, as the one opened above may be gone with the old page.
    // Holding the earlier pointer across an edit could read a deleted widget.
    ASSERT_TRUE(f.find<SectionCard>(QStringLiteral("type-section")));
    EXPECT_TRUE(f.find<SectionCard>(QStringLiteral("type-section"))->isOpen()) << "the section shut after the name was kept";
    ASSERT_TRUE(f.find<AutoField>(QStringLiteral("type-manufacturer")));
    EXPECT_TRUE(f.find<AutoField>(QStringLiteral("type-manufacturer"))->isVisible());
    f.openSection(QStringLiteral("mb-configs-card"));
    f.click(f.find(QStringLiteral("config-add")));
    QTest::keyClicks(f.dialog(QStringLiteral("ask-dialog"))->findChild<QLineEdit*>(QStringLiteral("ask-text-field")), QStringLiteral("HEMS"));
    f.accept();
    EXPECT_TRUE(f.find<SectionCard>(QStringLiteral("mb-configs-card"))->isOpen());
    EXPECT_TRUE(f.find<SectionCard>(QStringLiteral("type-section"))->isOpen());

    // A second editor for the same type, with the store unchanged. The sections are closed here,
    // so the open state belongs to one opening of the editor and is not kept with the type.
    f.open(new HeliTypeEditor(f.repo, "t-new"));
    EXPECT_FALSE(f.find<SectionCard>(QStringLiteral("type-section"))->isOpen());
    EXPECT_FALSE(f.find<SectionCard>(QStringLiteral("mb-configs-card"))->isOpen());
}

// A new type starts from the first type's configurations as estimates; "Add" copies the one
// shown under the name typed over the proposed "<name> (copy)", with an id of its own.
TEST(FleetConfigs, ANewTypeCopiesTheFirstTypesConfigurationsAndAddCopiesTheShownOne)
{
    FleetFixture f;
    // The new type is made by the rule directly, without the board. Its copied configuration keeps
    // the id "c-hems", while a copy within one type needs a new id: two entries with the same id
    // in one list could not be told apart.
    const QString id = FleetRules::addType(f.repo);
    const QList<HeliConfig> copied = Lookups::heliType(f.repo, id)->configs();
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.first().id, QStringLiteral("c-hems"));
    EXPECT_TRUE(copied.first().estimate);
    f.open(new HeliTypeEditor(f.repo, id));
    f.openSection(QStringLiteral("mb-configs-card"));
    f.click(f.find(QStringLiteral("config-add")));
    QDialog* ask = f.dialog(QStringLiteral("ask-dialog"));
    ASSERT_TRUE(ask);
    auto* line = ask->findChild<QLineEdit*>(QStringLiteral("ask-text-field"));
    EXPECT_EQ(line->text(), QStringLiteral("HEMS + HOIST (copy)"));
    // The proposed name is selected first, so that typing replaces it; otherwise the keys would be
    // added to "(copy)". The blanks typed around the name are trimmed, and Enter confirms in place
    // of the button.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("  HEMS + hoist  "));
    QTest::keyClick(line, Qt::Key_Return);
    UiTest::pump();
    const QList<HeliConfig> now = Lookups::heliType(f.repo, id)->configs();
    ASSERT_EQ(now.size(), 2);
    EXPECT_EQ(now[1].name, QStringLiteral("HEMS + hoist"));
    EXPECT_NE(now[1].id, QStringLiteral("c-hems"));
    // The copy takes the whole mass and balance object. From here on the two are separate: an edit
    // of one has no effect on the other.
    EXPECT_EQ(now[1].mb, copied.first().mb);
    EXPECT_TRUE(now[1].estimate);
    EXPECT_EQ(Lookups::heliType(f.repo, id)->preferredConfigId(), QStringLiteral("c-hems")) << "the copy does not become the preferred one";
    // Found after the copy was made, so this is the picker of the rebuilt page. It is used for all
    // the checks down to the click that opens the list, and no edit happens in between.
    auto* picker = f.find<QPushButton>(QStringLiteral("config-picker"));
    EXPECT_EQ(picker->findChild<ElidedLabel*>(QStringLiteral("config-picker-name"))->fullText(), QStringLiteral("HEMS + hoist")) << "the copy is shown";
    // The equipment's symbols stand as icons before the name, the count and a drop-down arrow after it.
    auto* symbols = picker->findChild<ConfigSymbols*>();
    ASSERT_TRUE(symbols);
    EXPECT_FALSE(symbols->symbols().isEmpty());
    EXPECT_FALSE(symbols->findChildren<IconLabel*>().isEmpty());
    EXPECT_LT(symbols->x(), picker->findChild<QWidget*>(QStringLiteral("config-picker-name"))->x());
    EXPECT_EQ(picker->findChild<QLabel*>(QStringLiteral("config-picker-count"))->text(), QStringLiteral("2"));
    bool arrow = false;
    // The picker holds several icons, the equipment symbols among them, so the loop gathers over
    // all of them. The test asks that the arrow is there and not at which place in the list of
    // children.
    for (IconLabel* icon : picker->findChildren<IconLabel*>()) arrow |= icon->iconName() == u"arrow_drop_down";
    EXPECT_TRUE(arrow);

    // The picker's lines carry the symbols too, in a list no higher than 60 % of the window.
    f.click(picker);
    QDialog* choose = f.dialog(QStringLiteral("config-picker-dialog"));
    ASSERT_TRUE(choose);
    auto* hoist = choose->findChild<QPushButton*>(QStringLiteral("config-option-") + now[1].id);
    ASSERT_TRUE(hoist);
    EXPECT_TRUE(hoist->isChecked()) << "the shown one is marked";
    ASSERT_TRUE(hoist->findChild<ConfigSymbols*>());
    EXPECT_FALSE(hoist->findChild<ConfigSymbols*>()->symbols().isEmpty());
    // Scrolling takes over beyond this height, about 840 in a window 1400 high. A Qt widget
    // without a set limit reports 16777215 here, so a forgotten limit fails the test as well.
    EXPECT_LE(choose->findChild<QScrollArea*>(QStringLiteral("config-picker-list"))->maximumHeight(), int(picker->window()->height() * 0.6));
    f.click(choose->findChild<QPushButton*>(QStringLiteral("config-option-c-hems")));
    EXPECT_EQ(f.find<QPushButton>(QStringLiteral("config-picker"))->findChild<ElidedLabel*>(QStringLiteral("config-picker-name"))->fullText(),
              QStringLiteral("HEMS + HOIST"));
}

TEST(FleetCabin, RowsAndStationsAreProposedFromWhatTheCabinHolds)
{
    const QList<MbRow> none;
    // Rows are proposed by arm: the first stands at 4000 and the next 600 further aft, at 4600.
    // The function returns a new list and leaves the one it was given as it was.
    const QList<MbRow> one = CabinRowsEditor::withRowAdded(none);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].label, "row 1");
    EXPECT_EQ(one[0].arm, 4000);
    EXPECT_EQ(CabinRowsEditor::withRowAdded(one)[1].arm, 4600);
    QList<MbRow> five{MbRow{.label = "row 1", .stations = {MbStation{.id = "A"}, MbStation{.id = "S6"}}},
                      MbRow{.label = "row 2", .stations = {MbStation{.id = "B"}, MbStation{.id = "C"}, MbStation{.id = "D"}}}};
    // The number comes from counting the stations in all rows: two in the first and three in the
    // second make five, so the next is S6. The codes that are already there play no part in it.
    EXPECT_EQ(CabinRowsEditor::proposedStation(five).id, "S6") << "five stations, whatever their codes";
    EXPECT_EQ(CabinRowsEditor::chipText(MbStation{.id = "S3", .label = "S3", .bl = -250, .nearExit = true, .preference = 2}),
              "S3 · BL -250 · #2 · exit");

    // Dragging S1 above S2 renumbers both.
    QList<MbRow> rows{MbRow{.label = "row 1", .arm = 4000, .stations = {MbStation{.id = "S1", .label = "S1"},
                                                                        MbStation{.id = "S2", .label = "S2", .preference = 1}}}};
    QList<MbRow> handed;
    CabinSeatOrder order(rows, [&handed](const QList<MbRow>& r) { handed = r; }, QStringLiteral("order"));
    ASSERT_TRUE(order.list());
    EXPECT_EQ(order.list()->item(0)->data(Qt::UserRole).toString(), "S2");
    // Moves the line through the list's model, which tells the widget of the change in the same
    // way as a drag with the mouse would.
    order.list()->model()->moveRow(QModelIndex(), 1, QModelIndex(), 0);
    ASSERT_EQ(handed.size(), 1);
    // The stations stay in their places in the row and just the preferences change: S1, still at
    // index 0, gets 1, and S2 goes from 1 to 2. Code that reads the cabin by position is therefore
    // not disturbed by a new fill order.
    EXPECT_EQ(handed[0].stations[0].preference, 1);
    EXPECT_EQ(handed[0].stations[1].preference, 2);
}

TEST(FleetCabin, TheStationDialogStoresTheCodeAsLabelAndDropsSeatOnlyValuesForOtherKinds)
{
    FleetFixture f;
    f.open(new HeliTypeEditor(f.repo, "t-169"));
    f.openSection(QStringLiteral("mb-section-cabin"));
    // The first seat of the first row, given a fill preference and turned into equipment.
    f.click(f.find(QStringLiteral("station-0-0")));
    QDialog* d = f.dialog(QStringLiteral("station-dialog"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("station-name"))->text(), "") << "a label equal to the code opens empty";
    d->findChild<QLineEdit*>(QStringLiteral("station-preference"))->setText(QStringLiteral("3"));
    // Selects by position, and the third entry is equipment. A change in the order of the kinds in
    // the box has to be followed here, or the test turns the seat into something else.
    d->findChild<QComboBox*>(QStringLiteral("station-kind"))->setCurrentIndex(2);
    f.accept(QStringLiteral("station-dialog"));
    // Parses the stored object instead of looking at single keys. This shows that the dialog left
    // a definition that the rest of the program can read.
    const auto def = MbDefinition::tryParse(f.typeMb());
    ASSERT_TRUE(def);
    const MbStation s = def->rows[0].stations[0];
    EXPECT_EQ(s.kind, MbStationKind::equipment);
    EXPECT_EQ(s.label, s.id);
    // The 3 typed above is dropped because of the kind that was chosen with it. A preference left
    // on equipment would give it a place in the order in which seats are filled.
    EXPECT_FALSE(s.preference);
    EXPECT_FALSE(s.nearExit);
}

// The board: figures, add actions and the way there.
TEST(FleetBoard, AddActionsWriteTheirDefaultsAndTheBoardCountsThem)
{
    FleetFixture f;
    // The pilot's entry is in lower case and has a blank, unlike the type's name. The count of one
    // pilot on the card below shows that the two are matched regardless of case and blanks.
    f.repo.patch("user", "u-anna", {{"aircraftTypes", JsonArray{"aw 169"}}});
    f.repo.patch("helicopter", "h-old", {{"registration", "I-OLDY"}, {"model", ""}, {"active", false}});
    f.open(new FleetView(f.repo), 1200, 1400);
    // The figure is looked for between the brackets of the label's markup. A search for "3" alone
    // would also accept 13 or a number in a style attribute.
    EXPECT_TRUE(f.find<QLabel>(QStringLiteral("fleet-count"))->text().contains(QStringLiteral(">3<")))
        << "h-1 of the duty fixture, h-9 and the inactive one";
    EXPECT_TRUE(f.find<QLabel>(QStringLiteral("fleet-in-service"))->text().contains(QStringLiteral(">2<")));
    EXPECT_TRUE(f.find<QLabel>(QStringLiteral("fleet-model-?"))->text().contains(QStringLiteral(">1<")))
        << "the active helicopter without model; the inactive one counts in no model figure";
    auto* card = f.find(QStringLiteral("heli-card-h-9"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->findChild<QLabel*>(QStringLiteral("heli-card-pilots-value"))->text().contains(QStringLiteral(">1<")));
    // The empty mass of 3603.5 is shown rounded to whole kilograms, 3604. The stored value keeps
    // its decimals.
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("heli-card-mb"))->text(), "Mass & balance ready · empty 3604 kg");
    EXPECT_EQ(f.find(QStringLiteral("heli-card-h-old"))->findChild<QLabel*>(QStringLiteral("heli-card-mb"))->text(),
              "No mass & balance data · loadsheets unavailable");
    f.window->grab().save(UiTest::screenshotDir() + QStringLiteral("/fleet_board.png"));

    f.click(f.find(QStringLiteral("fleet-add-helicopter")));
    // The add action opens the editor of the new helicopter on top of the board. The pop further
    // down has to bring the board back, because the button for the next action is looked up on the
    // page on top.
    ASSERT_EQ(f.stack->depth(), 2);
    QString made;
    // The action does not hand the new id to the test, so the record is found by its default
    // registration. Inactive helicopters are included, so the search does not depend on the state
    // that the new one is created in.
    for (const Helicopter& h : Lookups::helicopters(f.repo, {.includeInactive = true}))
        if (h.registration() == QLatin1String("I-NEW")) made = h.id();
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(f.repo.get(made)->str("typeId"), "t-169");
    EXPECT_EQ(f.repo.get(made)->str("model"), "AW169");
    f.stack->pop();

    f.click(f.find(QStringLiteral("fleet-add-type")));
    QString type;
    for (const HeliType& t : Lookups::heliTypes(f.repo))
        if (t.name() == QLatin1String("NEW")) type = t.id();
    ASSERT_FALSE(type.isEmpty());
    const auto copies = Lookups::heliType(f.repo, type)->configs();
    // A type added from the board goes the same way as one added by the rule: it receives the
    // first type's configuration, with its id, marked as an estimate.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].id, "c-hems");
    EXPECT_TRUE(copies[0].estimate);
    f.stack->pop();

    f.click(f.find(QStringLiteral("fleet-add-aircraft")));
    const auto aircraft = HangarLookups::aircraftList(f.repo);
    ASSERT_EQ(aircraft.size(), 1);
    EXPECT_EQ(f.repo.get(aircraft[0].id())->fields().size(), 1u) << "only \"active\"";
}

TEST(FleetBoard, ACardShowsItsBaseAndEquipmentOverThePictureAndGreysAnInactiveOne)
{
    FleetFixture f;
    f.repo.patch("base", "b-9", {{"name", "Valdora"}, {"callsign", "Pelican 9"}});
    // A patch writes the keys it is given and leaves the others. The registration and the type of
    // h-9 stay, which the card needs for its configuration and equipment.
    f.repo.patch("helicopter", "h-9", {{"baseId", "b-9"}});
    f.repo.patch("helicopter", "h-old", {{"registration", "I-OLDY"}, {"model", "AW169"}, {"active", false}});
    f.open(new FleetView(f.repo), 1200, 1400);
    auto* card = f.find(QStringLiteral("heli-card-h-9"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("heli-card-base-name"))->text(), "VALDORA");
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("heli-card-base-callsign"))->text(), "Pelican 9");
    EXPECT_TRUE(card->findChild<IconLabel*>(QStringLiteral("heli-card-base-pin"))) << "no logo yet: a pin";
    // The cabin's equipment as its symbols, with their names as tooltips.
    auto* equipment = card->findChild<ConfigSymbols*>(QStringLiteral("heli-card-equipment"));
    ASSERT_TRUE(equipment);
    ASSERT_FALSE(equipment->symbols().isEmpty()) << "HEMS + HOIST";
    QStringList tips;
    for (IconLabel* icon : equipment->findChildren<IconLabel*>()) tips << icon->toolTip();
    QStringList groups;
    for (const auto& [icon, group] : equipment->symbols()) groups << group;
    // The tooltips have to match the names one by one and in the same order. An icon with the
    // tooltip of its neighbour fails here, which a comparison of the counts would not notice.
    EXPECT_EQ(tips, groups);
    EXPECT_FALSE(f.find(QStringLiteral("heli-card-h-old"))->findChild<QWidget*>(QStringLiteral("heli-card-base"))) << "no base, no badge";

    // With a logo, the base's logo stands in the badge.
    f.repo.patch("base", "b-9", {{"logo", toJson(f.repo.addBlob(TestPng::filled(QSize(16, 16), Qt::red), "image/png"))}});
    UiTest::pump();
    // Storing the logo changes a record that the board shows, and the cards can be replaced in the
    // pump before. The card is therefore fetched again and the pointer from above is no longer
    // used.
    card = f.find(QStringLiteral("heli-card-h-9"));
    EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("heli-card-base-logo")));
    EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("heli-card-base-pin")));

    // Out of service, the picture turns grey by the luminance of each pixel.
    const auto colourful = [](const QImage& image) {
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - c.green()) > 2 || std::abs(c.green() - c.blue()) > 2) return true;
            }
        return false;
    };
    const auto pictureOf = [&f](const char* card) {
        return f.find(QString::fromLatin1(card))->findChild<QWidget*>(QStringLiteral("heli-card-picture"))->grab().toImage();
    };
    EXPECT_TRUE(colourful(pictureOf("heli-card-h-9")));
    EXPECT_FALSE(colourful(pictureOf("heli-card-h-old")));
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.setPixelColor(0, 0, QColor(200, 100, 50, 128));
    const QColor grey = HelicopterCardLook::greyed(pixel).pixelColor(0, 0);
    // 0.33 x 200 + 0.59 x 100 + 0.11 x 50 = 66 + 59 + 5.5 = 130.5, which is rounded to 131. The
    // 128 is the opacity and takes no part in the sum.
    EXPECT_EQ(grey, QColor(131, 131, 131, 128)) << "0.33 R + 0.59 G + 0.11 B, the opacity kept";

    // The editor names its fields; the base now comes from the roster, with its bolt.
    f.open(new HelicopterEditor(f.repo, "h-9"));
    QStringList labels;
    for (QLabel* l : f.stack->top()->findChildren<QLabel*>(QStringLiteral("heli-field-label"))) labels << l->text();
    // Compares the complete list in its order, so a field that is added, renamed or moved in the
    // editor has to be entered here too.
    EXPECT_EQ(labels, (QStringList{"Type", "Base now"}));
    auto* baseNow = f.find<QLineEdit>(QStringLiteral("heli-base-now"));
    ASSERT_TRUE(baseNow);
    // The editor gives the base's name as it is stored, while the card above shows it in capitals.
    // The capitals belong to the way the card displays it and are not in the record.
    EXPECT_EQ(baseNow->text(), "Valdora");
    auto* bolt = baseNow->parentWidget()->findChild<QWidget*>(QStringLiteral("linked-bolt"));
    ASSERT_TRUE(bolt);
    EXPECT_EQ(RichTooltip::of(bolt)->text(), "From the roster");
}

TEST(FleetBoard, OnlyAdministratorsReachTheBoardAndOthersSeeTheEditorsReadOnly)
{
    FleetFixture f;
    // Builds the navigation for one person and looks for the two sections that lead to the board.
    // Both ids count, since the board has its own section and is also held by the administration
    // screen.
    const auto has = [&f](const QString& who) {
        const Shell::ShellContext c{.repo = &f.repo, .person = f.repo.get(who)};
        for (const Shell::Section& s : Shell::buildSections(Shell::navigationTable(), c))
            if (s.id == QLatin1String("helicopters") || s.id == QLatin1String("admin")) return true;
        return false;
    };
    EXPECT_TRUE(has("u-cora"));
    EXPECT_FALSE(has("u-anna"));
    {
        // The narrow window's "Admin" holds the same board in its "Hangar" tab.
        AdminScreen admin(f.repo);
        EXPECT_TRUE(admin.findChild<QWidget*>(QStringLiteral("admin-fleet-slot"))->findChild<FleetView*>());
    }
    // Three columns begin at exactly 1150, as the pair 1150 and 1149 shows. These widths are those
    // of the board itself, which can be smaller than the window around it.
    EXPECT_EQ(FleetRules::layoutFor(1150).columns, 3);
    EXPECT_EQ(FleetRules::layoutFor(1149).columns, 2);
    EXPECT_EQ(FleetRules::layoutFor(719).columns, 1);

    // Signing in before the editor is built makes it read-only from the start. The page still
    // opens and shows its values, with a note on who may change the kits.
    f.signIn("u-anna");
    f.open(new HelicopterEditor(f.repo, "h-9"));
    EXPECT_FALSE(f.find(QStringLiteral("heli-registration"))->isEnabled());
    EXPECT_TRUE(f.find(QStringLiteral("kits-only-creator")));
}

TEST(FleetBoard, TheCardsFollowTheWidthOfTheWindow)
{
    FleetFixture f;
    f.open(new FleetView(f.repo), 600, 900);
    // Card and board are looked up at each call instead of being kept, so the same lambda serves
    // before and after the change of width. The board's own width is the right input for
    // layoutFor, not the window's.
    const auto cardWidth = [&f] { return f.find(QStringLiteral("heli-card-h-9"))->width(); };
    const auto boardWidth = [&f] { return f.window->findChild<FleetView*>()->width(); };
    const int narrow = cardWidth();
    EXPECT_EQ(FleetRules::layoutFor(boardWidth()).columns, 1);
    EXPECT_EQ(narrow, int(FleetRules::layoutFor(boardWidth()).cardWidth));
    // Wider, the board lays its cards out in three columns instead of keeping one wide card,
    // the cards it built taking the new width in place.
    const int builds = f.window->findChild<FleetView*>()->builder()->builds();
    f.window->resize(1400, 900);
    UiTest::pump();
    EXPECT_EQ(FleetRules::layoutFor(boardWidth()).columns, 3);
    EXPECT_EQ(cardWidth(), int(FleetRules::layoutFor(boardWidth()).cardWidth));
    // A single card over a board of some 600 is wider than one of three over some 1400, roughly
    // 470 each. Without this line, a board that stretched its cards in one column could pass
    // unnoticed if the layout rule changed with it.
    EXPECT_LT(cardWidth(), narrow);
    EXPECT_EQ(f.window->findChild<FleetView*>()->builder()->builds(), builds);
}

TEST(FleetHelicopter, KitsAreTheCreatorsAndRemovalAsksForTheRegistration)
{
    FleetFixture f;
    f.open(new FleetView(f.repo));
    auto* card = f.find(QStringLiteral("heli-card-h-9"));
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    UiTest::pump();
    ASSERT_EQ(f.stack->depth(), 2);
    auto* kit = f.findPrefixed<QCheckBox>(QStringLiteral("kit-"));
    ASSERT_TRUE(kit);
    EXPECT_TRUE(kit->isEnabled());
    kit->click();
    UiTest::pump();
    // One click on a box adds one entry to the helicopter's list of kits. No kit was stored
    // before, so the size is the whole check.
    EXPECT_EQ(f.repo.get("h-9")->strings("kits").size(), 1);

    f.click(f.find(QStringLiteral("heli-remove")));
    // The removal has two steps. The question is confirmed first, and a second dialog then asks
    // for the registration and keeps its button disabled until the typed text matches.
    f.accept();
    QDialog* d = f.dialog(QStringLiteral("hangar-remove-dialog"));
    ASSERT_TRUE(d);
    auto* remove = d->findChild<QPushButton*>(QStringLiteral("dialog-action"));
    EXPECT_EQ(remove->text(), "Remove I-BRVA");
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("hangar-remove-name"));
    // Case is ignored when the text is compared, as "i-brva" below shows. Signs without letters or
    // digits have to stay refused, or anybody could confirm without having read the registration.
    QTest::keyClicks(name, QStringLiteral("- -"));
    EXPECT_FALSE(remove->isEnabled()) << "punctuation alone never matches";
    name->clear();
    QTest::keyClicks(name, QStringLiteral("i-brva"));
    EXPECT_TRUE(remove->isEnabled());
    f.click(remove);
    UiTest::pump();
    // Removing sets a flag and leaves the record in the store, where get() still finds it. Code
    // that lists helicopters has to pass over flagged records by itself.
    EXPECT_TRUE(f.repo.get("h-9")->flag("_deleted"));
    EXPECT_EQ(f.stack->depth(), 1) << "the editor closed itself";
}

TEST(FleetTypes, ValidCombinationsAreWrittenSortedInTableOrderByTheCreator)
{
    FleetFixture f;
    f.open(new HeliTypeEditor(f.repo, "t-169"));
    f.openSection(QStringLiteral("valid-configs-card"));
    // A combination is identified by its equipment names joined with "|". This one is offered
    // although no list of combinations is stored yet, so the page reads it from the name of the
    // configuration.
    EXPECT_TRUE(f.find(QStringLiteral("combo-HEMS|Hoist"))) << "derived from the configuration's name";
    f.click(f.find(QStringLiteral("combo-chip-Hoist")));
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("combo-status"))->text(), "This combination is not valid. (No mass & balance configuration matches it.)");
    f.click(f.find(QStringLiteral("combo-mark")));
    // The list written at the first mark also holds the combination that was derived before. With
    // "Hoist" alone in it, the stored list would take the place of the derived one and drop a
    // combination that was valid a moment ago.
    EXPECT_EQ(f.repo.get("t-169")->strings("validCombos"), (QStringList{"HEMS|Hoist", "Hoist"}));
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("combo-status"))->text(), "This combination is valid.");
}

TEST(FleetHangar, ASimulatorFollowsItsAirportUntilCoordinatesAreTypedAndAnUnnamedAircraftAsksForAIRCRAFT)
{
    struct Case {
        const char* text;
        Json stored;
    } cases[] = {{"45,7270", Json(45.727)}, {"8", Json(std::int64_t(8))}, {"-0.5", Json(-0.5)}, {"abc", Json(nullptr)}, {"", Json(nullptr)}};
    // Text that is no number gives null, and so does an empty field. Null is what clears a stored
    // coordinate, which lets a person go back to the airport's position by emptying the field.
    for (const Case& c : cases) EXPECT_EQ(SimulatorEditor::coordinate(QString::fromUtf8(c.text)), c.stored) << c.text;

    FleetFixture f;
    // The simulator is given an airport code and no coordinates. The position on the page is then
    // the airport's, with four decimals, and there is no button to follow it again.
    f.repo.patch("simulator", "s-1", {{"icao", "LIBF"}, {"model", "AW169"}, {"active", true}});
    f.open(new SimulatorEditor(f.repo, "s-1"));
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("sim-linked"))->text(), "41.4329, 15.5350");
    EXPECT_FALSE(f.maybe(QStringLiteral("sim-relink")));
    // Coordinates on the record itself take precedence over the airport's. They are written while
    // the editor is open, and the button appearing afterwards shows that the page follows changes
    // made from elsewhere.
    f.repo.patch("simulator", "s-1", {{"lat", 45.0}, {"lon", 9.0}});
    auto* relink = f.find<QPushButton>(QStringLiteral("sim-relink"));
    ASSERT_TRUE(relink);
    EXPECT_EQ(relink->text(), "Follow the position of LIBF again");
    f.click(relink);
    // Following the airport again takes the coordinates away instead of overwriting them with the
    // airport's. A stored copy would look the same today and stay behind if the airport's position
    // were corrected.
    EXPECT_FALSE(f.repo.get("s-1")->real("lat"));

    f.repo.patch("aircraft", "air-1", {{"active", true}});
    f.open(new AircraftEditor(f.repo, "air-1"));
    f.click(f.find(QStringLiteral("hangar-remove")));
    EXPECT_EQ(f.dialog(QStringLiteral("ask-dialog"))->windowTitle(), "Remove this aircraft?");
    f.accept();
    QDialog* d = f.dialog(QStringLiteral("hangar-remove-dialog"));
    ASSERT_TRUE(d);
    // Without a name or registration there is nothing to type as confirmation, so the word
    // AIRCRAFT stands in. An empty confirmation word would be matched by an empty field.
    EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("dialog-action"))->text(), "Remove AIRCRAFT");
    d->reject();
    UiTest::pump();
    EXPECT_FALSE(f.repo.get("air-1")->isDeleted());
}

TEST(FleetHangar, APickedPlaceNamesTheNearestRealAirport)
{
    const auto airport = [](const char* icao, const char* type, double lat, double lon) {
        MapAeroAirport a;
        a.ident = QString::fromUtf8(icao);
        a.icao = QString::fromUtf8(icao);
        a.type = QString::fromUtf8(type);
        a.point = GeoPoint{lat, lon};
        return a;
    };
    // Three of the four airports are nearer to the first test point than LIMC and each drops out
    // for another reason: a small field, a code that is not four letters, a heliport. LIMC is
    // taken although it is about 8 km away.
    MapAeroData aero;
    aero.airports = {airport("LIMB", "small_airport", 45.70, 8.70), airport("IT-0042", "large_airport", 45.71, 8.70),
                     airport("LIMH", "heliport", 45.70, 8.71), airport("LIMC", "large_airport", 45.63, 8.72)};
    struct Case {
        GeoPoint point;
        const MapAeroData* data;
        std::optional<QString> icao;
    } cases[] = {
        {{45.70, 8.70}, &aero, QStringLiteral("LIMC")},         // small fields, heliports and odd codes are passed over
        {{41.40, 15.50}, &aero, QStringLiteral("LIBF")},        // nothing in the data within 100 km: the built-in table
        {{41.40, 15.50}, nullptr, QStringLiteral("LIBF")},
        {{41.339, 16.2}, nullptr, QStringLiteral("LIBA")},      // nearest of the table, not the first
        {{45.70, 8.70}, nullptr, std::nullopt},                 // nothing within 100 km
    };
    // For the point east of LIBF both airports of the table are within reach, LIBF at about 56 km.
    // A search that stopped at the first hit below 100 km would give the wrong one.
    for (const Case& c : cases) EXPECT_EQ(SimulatorPlace::nearestIcao(c.point, c.data), c.icao) << c.point.lat << ", " << c.point.lon;

    FleetFixture f;
    f.repo.patch("simulator", "s-1", {{"model", "AW169"}, {"active", true}});
    f.open(new SimulatorEditor(f.repo, "s-1"));
    auto* choose = f.find<QPushButton>(QStringLiteral("sim-pick-on-map"));
    ASSERT_TRUE(choose);
    EXPECT_EQ(choose->text(), "Choose on the map");
    f.click(choose);
    auto* picker = f.stack->top()->findChild<LocationPickerPage*>();
    ASSERT_TRUE(picker);
    // Hands the page a point together with the place found there, as if the map had been moved. No
    // map is drawn and no search is sent, so the test does not need the network.
    picker->moved(GeoPoint{41.45123456789, 15.55}, PickedPlace{{41.45123456789, 15.55}, {}, "Sim Centre", "Via Roma 1", "Foggia", "Italy"});
    f.click(picker->findChild<QPushButton*>(QStringLiteral("picker-use")));
    // The choice may reach the store some turns of the event loop after the click. The loop ends
    // as soon as a latitude is there and gives up after 20 turns, so a failure does not hang the
    // run.
    for (int i = 0; i < 20 && !f.repo.get("s-1")->has(u"lat"); ++i) UiTest::pump();
    const SyncRecord* rec = f.repo.get("s-1");
    // Coordinates are rounded to six decimals before they are stored, about a tenth of a metre:
    // 41.45123456789 becomes 41.451235.
    EXPECT_DOUBLE_EQ(*rec->real("lat"), 41.451235);
    EXPECT_EQ(rec->str("icao"), "LIBF");
    EXPECT_EQ(rec->str("operator"), "Sim Centre");
    EXPECT_EQ(rec->str("city"), "Foggia");
    EXPECT_EQ(f.find<QPushButton>(QStringLiteral("sim-pick-on-map"))->text(), "Change on the map");
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("sim-place-title"))->text(), "Sim Centre");
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("sim-place-subtitle"))->text(), "Via Roma 1 · Foggia, Italy · near LIBF");

    // A training centre already named stays; an unnamed place does not become one.
    const Simulator sim(*rec);
    // s-1 has taken "Sim Centre" as its operator by now. A patch without the key leaves that value
    // alone, whereas a patch with an empty or new name would overwrite it.
    EXPECT_FALSE(SimulatorPlace::patchFor(sim, PickedPlace{{45, 9}, {}, "Elsewhere", "", "", ""}, std::nullopt).contains(u"operator"));
    f.repo.patch("simulator", "s-2", {{"active", true}});
    const Simulator bare(*f.repo.get("s-2"));
    // Here the place's name is just its address repeated, so it says nothing about who runs the
    // simulator. In the next line the address is empty and is left out too, instead of being
    // stored as an empty text.
    EXPECT_FALSE(SimulatorPlace::patchFor(bare, PickedPlace{{45, 9}, {}, "Via Roma 1", "Via Roma 1", "", ""}, std::nullopt).contains(u"operator"));
    EXPECT_FALSE(SimulatorPlace::patchFor(bare, PickedPlace{{45, 9}, {}, "", "", "", ""}, std::nullopt).contains(u"address"));

    // Coordinates typed by hand go to the map's recent searches once both read.
    SearchHistory::clear(f.repo);
    SimulatorPlace::noteCoordinates(f.repo, "s-2");
    EXPECT_TRUE(SearchHistory::load(f.repo, QDateTime::currentMSecsSinceEpoch()).isEmpty());
    SimulatorPlace::noteCoordinates(f.repo, "s-1");
    const auto history = SearchHistory::load(f.repo, QDateTime::currentMSecsSinceEpoch());
    ASSERT_EQ(history.size(), 1);
}

// The Category A choices from the type editor: automatic choices by site kind, the picker's
// heights and the patch that keeps the site's "catA" map tidy.
struct CatAFixture : FleetFixture {
    CatAFixture()
    {
        repo.patch("heliType", "t-139", {{"name", "AW139"}});
        repo.patch("landingSite", "ls-h", {{"name", "Ospedale Nord"}, {"code", "HN"}, {"kind", "hospital"}, {"lat", 45.0}, {"lon", 9.0}});
        repo.patch("landingSite", "ls-o", {{"name", "Prato"}, {"kind", "other"}, {"lat", 45.1}, {"lon", 9.1}});
    }
    void openType(const char* typeId)
    {
        open(new HeliTypeEditor(repo, QString::fromLatin1(typeId)));
        auto* section = find<SectionCard>(QStringLiteral("cat-a-section"));
        ASSERT_TRUE(section);
        // The section may already be open, and a click on its header would then close it. The same
        // check stands in openSection.
        if (!section->isOpen()) click(section->header());
        // A type's search is remembered for the whole run: start each test from the full list.
        if (auto* search = maybe<QLineEdit>(QStringLiteral("cat-a-search")); search && !search->text().isEmpty()) {
            search->clear();
            UiTest::pump();
        }
    }
    CatAChoiceChip* chip(const char* phase, const char* site) const
    {
        return find<CatAChoiceChip>(QStringLiteral("cat-a-chip-%1-%2").arg(QLatin1String(phase), QLatin1String(site)));
    }
    // Opens the picker from the chip of one phase and one site and returns the sheet. It returns a
    // pointer, and a gtest ASSERT needs a function without a result, so a missing chip is recorded
    // with EXPECT and null is returned.
    BottomSheet* openPicker(const char* phase, const char* site)
    {
        CatAChoiceChip* c = chip(phase, site);
        EXPECT_TRUE(c);
        if (!c) return nullptr;
        click(c->findChild<QToolButton*>(QStringLiteral("cat-a-chip")));
        // The sheet is searched among all widgets of the program, not below the page. Asking for a
        // visible one passes over a sheet that was dismissed earlier and has not been deleted yet.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* s = qobject_cast<BottomSheet*>(w); s && s->isVisible() && s->objectName() == u"cat-a-picker") return s;
        return nullptr;
    }
    void choose(BottomSheet* sheet, const QString& option)
    {
        auto* radio = sheet->content()->findChild<QRadioButton*>(QStringLiteral("cat-a-option-") + option);
        ASSERT_TRUE(radio) << option.toStdString();
        radio->click();
        UiTest::pump();
    }
    void save(BottomSheet* sheet) { click(sheet->content()->findChild<QPushButton*>(QStringLiteral("cat-a-save"))); }
    // Reads the stored choices of one site for the type t-139. The map is keyed by the type's name
    // and not by its id, and a site without an entry gives an empty object, so the comparisons
    // need no case for it.
    JsonObject entry(const char* site) const
    {
        const JsonObject& all = repo.get(QString::fromLatin1(site))->map(u"catA");
        const Json* e = all.if_contains("AW139");
        return e && e->is_object() ? e->as_object() : JsonObject();
    }
};

TEST(FleetCatA, AutomaticChoicesFollowTheSiteKindAndThePickerStoresTidyChoices)
{
    CatAFixture f;
    f.openType("t-139");
    // A hospital: vertical take-off and heliport landing, both automatic; a site no procedure suits: "None".
    EXPECT_EQ(f.chip("takeoff", "ls-h")->text(), "Vertical (heliport, ground or elevated) 35 ft");
    EXPECT_TRUE(f.chip("takeoff", "ls-h")->findChild<AutoMark*>());
    EXPECT_EQ(f.chip("landing", "ls-h")->text(), "Heliport (LDP 50 ft)");
    EXPECT_EQ(f.chip("landing", "ls-o")->text(), "None");
    // The mark for an automatic choice is missing when there is no choice to mark. "None" on the
    // chip is thus no procedure, although the picker below has "auto" selected.
    EXPECT_FALSE(f.chip("landing", "ls-o")->findChild<AutoMark*>());

    BottomSheet* sheet = f.openPicker("landing", "ls-o");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->content()->findChild<QLabel*>(QStringLiteral("cat-a-option-auto-subtitle"))->text(), "Not obvious for a other: pick one");
    EXPECT_TRUE(sheet->content()->findChild<QRadioButton*>(QStringLiteral("cat-a-option-auto"))->isChecked());
    sheet->dismiss();
    UiTest::pump();

    // A range saved without moving the slider stores its minimum; the slider steps by 5 ft.
    sheet = f.openPicker("takeoff", "ls-h");
    f.choose(sheet, "aw139.to.shortfield");
    auto* slider = sheet->content()->findChild<QSlider*>(QStringLiteral("cat-a-slider"));
    ASSERT_TRUE(slider);
    // The slider counts steps of 5 ft from the minimum of 35 ft, not feet. Its last step, 73, is
    // 35 + 73 x 5 = 400 ft.
    EXPECT_EQ(slider->maximum(), 73);
    f.save(sheet);
    EXPECT_EQ(f.entry("ls-h"), (JsonObject{{"takeoff", "aw139.to.shortfield"}, {"takeoffFt", 35.0}}));

    // A moved slider stores the height; a fixed procedure then drops it.
    sheet = f.openPicker("takeoff", "ls-h");
    EXPECT_TRUE(sheet->content()->findChild<QRadioButton*>(QStringLiteral("cat-a-option-aw139.to.shortfield"))->isChecked());
    // Step 13 is 35 + 13 x 5 = 100 ft, the height that is expected in the store. Setting 100 here
    // would ask for a step beyond the slider's end.
    sheet->content()->findChild<QSlider*>(QStringLiteral("cat-a-slider"))->setValue(13);
    f.save(sheet);
    EXPECT_EQ(f.entry("ls-h").at("takeoffFt"), Json(100.0));
    sheet = f.openPicker("landing", "ls-h");
    f.choose(sheet, "aw139.ldg.variable");
    f.save(sheet);
    sheet = f.openPicker("takeoff", "ls-h");
    f.choose(sheet, "aw139.to.offshore");
    f.save(sheet);
    // The fixed take-off procedure has no height, so "takeoffFt" had to go with the change. The
    // landing's two keys were written in between and are still there: saving one phase does not
    // touch the other.
    EXPECT_EQ(f.entry("ls-h"), (JsonObject{{"takeoff", "aw139.to.offshore"}, {"landing", "aw139.ldg.variable"}, {"landingFt", 50.0}}));

    // "Automatic" takes the phase's keys away, and the map goes when nothing is left.
    for (const char* phase : {"takeoff", "landing"}) {
        sheet = f.openPicker(phase, "ls-h");
        f.choose(sheet, "auto");
        f.save(sheet);
    }
    EXPECT_FALSE(f.repo.get("ls-h")->has(u"catA"));
}

TEST(FleetCatA, TheSiteListIsSearchedByNameOrCodeAndCutAtForty)
{
    CatAFixture f;
    // Forty sites join the two of the fixture, so 42 are there, 40 are listed and the line below
    // counts the other 2. The numbers are padded to two digits, as in "Campo 07", which gives ids
    // and names of equal length.
    for (int i = 0; i < 40; ++i)
        f.repo.patch("landingSite", QStringLiteral("ls-%1").arg(i, 2, 10, QChar('0')),
                     {{"name", toJson(QStringLiteral("Campo %1").arg(i, 2, 10, QChar('0')))}, {"lat", 45.0}, {"lon", 9.0}});
    f.openType("t-139");
    auto* search = f.find<QLineEdit>(QStringLiteral("cat-a-search"));
    ASSERT_TRUE(search);
    // Counts the rows that would be seen if the page were shown, so a row hidden by the search
    // does not count even if its widget still exists.
    const auto rows = [&] {
        int n = 0;
        for (QWidget* w : f.stack->top()->findChildren<QWidget*>())
            if (w->objectName().startsWith(u"cat-a-site-") && w->isVisibleTo(f.stack->top())) ++n;
        return n;
    };
    EXPECT_EQ(rows(), 40);
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("cat-a-more"))->text(), "2 more: narrow the search.");
    // Typed in lower case while the code is stored as "HN". None of the names contains these two
    // letters in a row, so the single hit can only come from the code.
    QTest::keyClicks(search, "hn");
    UiTest::pump();
    EXPECT_EQ(rows(), 1) << "the code matches";
    search->setText("nowhere");
    UiTest::pump();
    EXPECT_TRUE(f.find(QStringLiteral("cat-a-no-site")));

    // A type without a manual offers nothing.
    f.repo.patch("heliType", "t-x", {{"name", "EC135"}});
    f.openType("t-x");
    EXPECT_TRUE(f.find<QLabel>(QStringLiteral("cat-a-no-manual"))->text().startsWith("No flight manual for EC135 is on file"));
    EXPECT_FALSE(f.maybe(QStringLiteral("cat-a-search")));
}

TEST(FleetCatA, TheSiteCardListsTheFleetsTypesWithAManualAndHandsTheLandingToThePreview)
{
    CatAFixture f;
    // Four helicopters, each for another rule: h-9 is out of service, h-139 counts although its
    // model has small letters and a blank at its end, h-135 has no manual, and h-noreg has a
    // registration of blanks.
    f.repo.patch("helicopter", "h-9", {{"active", false}});
    f.repo.patch("helicopter", "h-139", {{"registration", "I-BRVB"}, {"model", "aw139 "}, {"active", true}});
    f.repo.patch("helicopter", "h-135", {{"registration", "I-BRVC"}, {"model", "EC135"}, {"active", true}});
    f.repo.patch("helicopter", "h-noreg", {{"registration", " "}, {"model", "AW169"}, {"active", true}});
    f.repo.patch("landingSite", "ls-h", {{"catA", JsonObject{{"AW139", JsonObject{{"landing", "aw139.ldg.variable"}, {"landingFt", 90.0}}}}}});
    std::optional<std::pair<QString, CatAChoice>> previewed;
    // The card gets a callback that receives the type's key and the resolved choice. It writes to
    // a local variable by reference, so the click on the preview has to happen while this test
    // function is running.
    f.open(new CatASiteCard(f.repo, "ls-h", [&](const QString& key, const CatAChoice& choice) { previewed = {key, choice}; }));
    EXPECT_TRUE(f.find(QStringLiteral("cat-a-type-AW139")));
    EXPECT_FALSE(f.maybe(QStringLiteral("cat-a-type-AW169"))) << "a helicopter without a registration does not count";
    EXPECT_EQ(f.chip("landing", "ls-h")->text(), "Heliport, variable LDP 90 ft");
    f.click(f.find(QStringLiteral("cata-preview-AW139")));
    ASSERT_TRUE(previewed);
    EXPECT_EQ(previewed->first, "AW139");
    // The choice is handed over resolved: a pointer to the procedure and the height from the
    // store, not the raw keys. The receiver can draw the preview without looking anything up.
    EXPECT_EQ(previewed->second.procedure->id, "aw139.ldg.variable");
    EXPECT_EQ(previewed->second.ft, 90.0);

    // With this helicopter out of service, no active one has both a registration and a manual. The
    // widget can still be opened as a page, but it stays without its card.
    f.repo.patch("helicopter", "h-139", {{"active", false}});
    f.open(new CatASiteCard(f.repo, "ls-h", {}));
    EXPECT_FALSE(f.maybe(QStringLiteral("cat-a-site-card"))) << "no type with a manual: no card";
}

// The seat plan of an activity: a picked role tapped onto a seat moves there, tapping its seat
// again frees it, and the stored map keeps only plans that hold a station.
TEST(FleetSeating, APickedRoleGoesWhereItIsTappedAndAnEmptyPlanLeavesNothingStored)
{
    FleetFixture f;
    f.open(new HelicopterEditor(f.repo, "h-9"));
    EXPECT_TRUE(f.find(QStringLiteral("heli-seating-needs"))) << "no activity with a loadsheet yet";

    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"loadsheet"}}, {"roles", JsonArray{"commander", "tcm", "doctor"}}});
    // The editor is opened again after the activity has got a loadsheet and roles. Only then is
    // there a plan to fill in, as the hint above has shown for the state before.
    f.open(new HelicopterEditor(f.repo, "h-9"));
    auto* section = f.find<SectionCard>(QStringLiteral("heli-seating"));
    ASSERT_TRUE(section);
    if (!section->isOpen()) f.click(section->header());
    // Looks the seat up at each call, since a tap stores the plan and the view can be rebuilt. A
    // seat kept from before the last tap could already be deleted.
    const auto seat = [&](const char* key) {
        auto* view = f.find<HelicopterTopView>(QStringLiteral("heli-seating-view"));
        return view ? static_cast<QWidget*>(view->seat(QString::fromLatin1(key))) : nullptr;
    };
    // The plan is stored on the helicopter as activity, then configuration, then seat to role. A
    // missing level at any depth gives an empty object, so the lambda can be used before anything
    // has been placed.
    const auto plan = [&] {
        const JsonObject& seating = f.repo.get("h-9")->map(u"seating");
        const Json* activity = seating.if_contains("a-1");
        const Json* config = activity && activity->is_object() ? activity->as_object().if_contains("c-hems") : nullptr;
        return config && config->is_object() ? config->as_object() : JsonObject();
    };
    ASSERT_TRUE(f.find(QStringLiteral("heli-seating-role-tcm")));
    // The commander is among the activity's roles and still gets no button, so the roles offered
    // are fewer than the roles listed.
    EXPECT_FALSE(f.maybe(QStringLiteral("heli-seating-role-commander")));
    EXPECT_FALSE(f.find<QPushButton>(QStringLiteral("heli-seating-clear"))->isEnabled());

    f.click(f.find(QStringLiteral("heli-seating-role-tcm")));
    f.click(seat("S1"));
    EXPECT_EQ(plan(), (JsonObject{{"S1", "tcm"}}));
    EXPECT_EQ(f.find<QPushButton>(QStringLiteral("heli-seating-role-tcm"))->text(), "Technician (placed)");
    EXPECT_TRUE(f.find<QPushButton>(QStringLiteral("heli-seating-role-tcm"))->isChecked()) << "the pick outlives the page's rebuild";
    // No role is picked again before this tap. The technician is still the chosen role after the
    // rebuild, and the seat it had is freed in the same step, so the plan does not show one person
    // twice.
    f.click(seat("S3"));
    EXPECT_EQ(plan(), (JsonObject{{"S3", "tcm"}})) << "a role stands on one seat";
    f.click(seat("M"));
    EXPECT_EQ(plan(), (JsonObject{{"S3", "tcm"}})) << "only seats take a role";
    f.click(f.find(QStringLiteral("heli-seating-role-doctor")));
    f.click(seat("S4"));
    EXPECT_EQ(plan(), (JsonObject{{"S3", "tcm"}, {"S4", "doctor"}}));
    // The doctor is still picked, and the tapped seat already holds that role. The tap then takes
    // it away instead of placing it again; the technician's seat is not affected.
    f.click(seat("S4"));
    EXPECT_EQ(plan(), (JsonObject{{"S3", "tcm"}}));
    f.click(f.find(QStringLiteral("heli-seating-clear")));
    // Clearing removes the activity's entry and does not leave an empty plan behind. A stored
    // empty plan would look like a decision that nobody sits anywhere.
    EXPECT_FALSE(f.repo.get("h-9")->map(u"seating").contains("a-1"));
}

TEST(FleetConfigs, FromAThousandPixelsTheSectionsStandInTwoColumnsUnderTheNotices)
{
    FleetFixture f;
    HeliConfig config{.id = "c-x", .name = "HEMS", .mb = sampleMbDefinition().toJson(), .estimate = true};
    auto* editor = new MbConfigEditor({.editorKey = "test", .config = config, .changed = [](const HeliConfig&) {}});
    f.open(editor, 999, 1400);
    // Finds the column of a section by walking up through its parents until the editor is reached.
    // "one" stands for not being inside a column; a section that is not found gives the same
    // answer.
    const auto columnOf = [&](const char* name) -> QString {
        for (QWidget* w = editor->findChild<QWidget*>(QString::fromLatin1(name)); w && w != editor; w = w->parentWidget())
            if (w->objectName().startsWith(u"mb-column-")) return w->objectName();
        return QStringLiteral("one");
    };
    struct Case {
        int width;
        const char* basics;
        const char* cabin;
        const char* envelope;
        const char* notes;
    };
    // The same editor goes from one column to two and back again, which checks that the sections
    // are also put back. 999 and 1000 lie on either side of the limit.
    for (const Case& c : {Case{999, "one", "one", "one", "one"}, Case{1000, "mb-column-left", "mb-column-left", "mb-column-right", "mb-column-right"},
                          Case{700, "one", "one", "one", "one"}}) {
        f.window->resize(c.width, 1400);
        UiTest::pump();
        // The editor has to fill the window exactly. With a margin around it, a window of 1000
        // would leave it below the limit, and the expectations for the columns would not fit the
        // width.
        ASSERT_EQ(editor->width(), c.width);
        EXPECT_EQ(editor->twoColumns(), c.width >= 1000) << c.width;
        EXPECT_EQ(columnOf("mb-section-basics"), c.basics) << c.width;
        EXPECT_EQ(columnOf("mb-section-cabin"), c.cabin) << c.width;
        EXPECT_EQ(columnOf("mb-section-envelope"), c.envelope) << c.width;
        EXPECT_EQ(columnOf("mb-section-notes"), c.notes) << c.width;
        EXPECT_EQ(columnOf("mb-estimate"), "one") << "the notices stand across the full width";
    }
}

// The editor is rebuilt only when the store's notice arrives: edits made before that must not
// hand on the configuration of before the first.
TEST(FleetConfigs, EditsBeforeTheRebuildEachKeepTheOnesBefore)
{
    FleetFixture f;
    HeliConfig config{.id = "c-x", .name = "HEMS", .mb = sampleMbDefinition().toJson(), .estimate = true};
    // Collects each configuration that the editor hands on. The callback stores nothing and gives
    // nothing back to the editor, so no rebuild comes between the edits: this is the situation the
    // test is about.
    QList<HeliConfig> handed;
    auto* editor = new MbConfigEditor({.editorKey = "test", .config = config, .changed = [&](const HeliConfig& c) { handed.append(c); }});
    f.open(editor, 999, 1400);
    const auto type = [&](const QString& key, const QString& text) {
        auto* field = editor->findChild<AutoField*>(QStringLiteral("c-x/") + key);
        ASSERT_TRUE(field) << key.toStdString();
        auto* line = field->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        line->selectAll();
        QTest::keyClicks(line, text);
        // Commits the field directly and not by Enter. The lambda searches below the editor that
        // was opened here, which stays the same object through all three edits.
        field->commit();
    };
    type(QStringLiteral("emptyMass"), QStringLiteral("3611"));
    type(QStringLiteral("mtom"), QStringLiteral("4750"));
    f.click(f.find(QStringLiteral("mb-mark-checked")));
    // Each edit hands on a whole configuration. The first has the new empty mass, the second that
    // and the new MTOM, the third both and no estimate mark. If each started from the
    // configuration given at the beginning, the last would have lost the two numbers.
    ASSERT_EQ(handed.size(), 3);
    const HeliConfig& last = handed.last();
    EXPECT_EQ(MbEdit::number(last.mb.at("emptyMass")), 3611.0);
    EXPECT_EQ(MbEdit::number(last.mb.at("mtom")), 4750.0);
    EXPECT_FALSE(last.estimate);
    EXPECT_EQ(last.mb.size(), config.mb.size()) << "no key lost on the way";
}

} // namespace

TEST(FleetFplPreset, ControlsWriteTheirFieldsAndTheMissingListFollowsTheTypeDefaults)
{
    FleetFixture f;
    f.open(new HelicopterEditor(f.repo, "h-9"));
    auto* card = f.find<CollapsibleSection>(QStringLiteral("fpl-preset"));
    ASSERT_TRUE(card);
    // Compares the complete text of a label, so "10 to fill in" is not found inside a longer
    // sentence.
    const auto shows = [](QWidget* w, const QString& text) {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text() == text) return true;
        return false;
    };
    // An AW169: its designator and wake come from the type, ten fields from nobody.
    EXPECT_TRUE(shows(card, "10 to fill in"));
    f.openSection(QStringLiteral("fpl-preset"));
    auto* missing = f.find<QLabel>(QStringLiteral("fpl-preset-missing"));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->text().startsWith("Still to fill in (no source gives them): 10 Equipment and capabilities, "));

    const auto stored = [&](const char* field) { return f.repo.get("h-9")->str(FplPreset::key(QString::fromLatin1(field))); };
    auto* nav = f.find<FplMultiDropdown>(QStringLiteral("fpl-preset-equipment"));
    auto* sur = f.find<FplMultiDropdown>(QStringLiteral("fpl-preset-surveillance"));
    ASSERT_TRUE(nav && sur);
    for (const char* code : {"G", "S", "D"}) {
        nav->toggle(QString::fromLatin1(code));
        UiTest::pump();
        // A toggle is stored at once and the card may be rebuilt by it, which makes the old
        // control invalid. The loop therefore fetches the control again before the next code.
        nav = f.find<FplMultiDropdown>(QStringLiteral("fpl-preset-equipment"));
    }
    f.find<FplMultiDropdown>(QStringLiteral("fpl-preset-surveillance"))->toggle(QStringLiteral("C"));
    UiTest::pump();
    // Two controls share one stored field, equipment before the slash and surveillance after it.
    // The codes were toggled as G, S, D and come out as S, D, G: the order of clicking leaves no
    // trace.
    EXPECT_EQ(stored("equipment"), "SDG/C") << "S first, the rest in alphabetical order";
    // The same toggles once more switch the codes off. The field holds two halves, so it can be
    // removed only when the surveillance code is gone as well; a lone "/" must not be left in the
    // store.
    for (const char* code : {"G", "S", "D"}) {
        f.find<FplMultiDropdown>(QStringLiteral("fpl-preset-equipment"))->toggle(QString::fromLatin1(code));
        UiTest::pump();
    }
    f.find<FplMultiDropdown>(QStringLiteral("fpl-preset-surveillance"))->toggle(QStringLiteral("C"));
    UiTest::pump();
    EXPECT_FALSE(stored("equipment")) << "both halves empty remove the field";

    f.type(f.find<AutoField>(QStringLiteral("fpl-preset-endurance")), QStringLiteral("  0230 "));
    EXPECT_EQ(stored("endurance"), "0230");
    f.find<FplMultiDropdown>(QStringLiteral("fpl-preset-radio"))->toggle(QStringLiteral("E"));
    UiTest::pump();
    f.find<FplMultiDropdown>(QStringLiteral("fpl-preset-radio"))->toggle(QStringLiteral("U"));
    UiTest::pump();
    EXPECT_EQ(stored("radio"), "UE") << "in the table's order";
    // Endurance and radio are now filled in, which takes 10 down to 8. Equipment was set and
    // emptied again, so it still counts as missing.
    EXPECT_TRUE(shows(f.find<CollapsibleSection>(QStringLiteral("fpl-preset")), "8 to fill in"));

    // Someone without the people-management right sees the values and changes nothing.
    f.signIn("u-anna");
    UiTest::pump(3);
    auto* endurance = f.find<AutoField>(QStringLiteral("fpl-preset-endurance"));
    ASSERT_TRUE(endurance);
    EXPECT_FALSE(endurance->editor()->isEnabled());
    EXPECT_FALSE(f.find<FplMultiDropdown>(QStringLiteral("fpl-preset-radio"))->anchor()->isEnabled());
}

namespace {

// Records what the fake web page is asked to do. The test reads it to see the files and scripts
// the page would get, and calls the functions in the spec to play the part of the browser.
struct FleetModelPageLog {
    WebViewFactory::AppPageSpec spec;
    QStringList scripts;
    int pages = 0;
};

// A page without a browser behind it: a plain widget to place in the view, and a list in place of
// running scripts. Nothing in it answers by itself, so messages such as "ready" have to be sent by
// the test.
class FleetModelPage : public WebViewFactory::AppPage {
public:
    FleetModelPage(QWidget* parent, FleetModelPageLog* log) : widget_(new QWidget(parent)), log_(log)
    {
        widget_->setObjectName(QStringLiteral("fleet-model-web"));
    }
    // The widget has a Qt parent that may delete it first. The QPointer is then null and deleting
    // it does nothing; with a plain pointer the widget would be deleted twice.
    ~FleetModelPage() override { delete widget_.data(); }
    QWidget* widget() const override { return widget_; }
    void runScript(const QString& script) override { log_->scripts << script; }
    void setSuspended(bool) override {}

private:
    QPointer<QWidget> widget_;
    // Points into the factory that made the page and does not own it. The factory therefore has to
    // live longer than each page that still runs scripts.
    FleetModelPageLog* log_;
};

class FleetModelViews : public WebViewFactory {
public:
    bool available() const override { return true; }
    std::optional<QString> version() const override { return QStringLiteral("1.0"); }
    QWidget* createLocalPage(QWidget*, const QColor&, const QString&, QString*) override { return nullptr; }
    // Keeps the spec of the newest page and overwrites the one before. After a change of model,
    // the messages that a test sends through the log reach the new page and not the old one.
    std::unique_ptr<AppPage> createAppPage(QWidget* parent, AppPageSpec spec, QString*) override
    {
        log.spec = std::move(spec);
        ++log.pages;
        return std::make_unique<FleetModelPage>(parent, &log);
    }
    FleetModelPageLog log;
};

QString fleetModelFile(const FleetModelPageLog& log, const char* path)
{
    const auto f = log.spec.file(QString::fromLatin1(path));
    return f ? QString::fromUtf8(f->data) : QStringLiteral("<none>");
}

} // namespace

TEST(FleetTypes, TheTypesModelRunsInAProgramPageThatGetsItsBodyMeshAndShowsAPageFailure)
{
    FleetFixture f;
    FleetModelViews views;
    // Has to come before the editor is opened, because the view looks for its web factory when it
    // starts its page.
    HeliModelPage::install(f.repo, &views);
    f.open(new HeliTypeEditor(f.repo, "t-169"));
    auto* view = f.find<HeliModelView>("heli-model-aw169");
    ASSERT_NE(view, nullptr) << "the model found from the type name";
    // Ready means here that the view has its page. The page's own "ready" message is a later step,
    // and the empty list of scripts further down shows that nothing is sent before it.
    ASSERT_TRUE(UiTest::waitUntil([&] { UiTest::pump(); return view->isReady(); }));
    EXPECT_EQ(view->page()->objectName(), "fleet-model-web");
    EXPECT_EQ(view->height(), 300);

    // The page's own files and nothing else.
    const QString page = fleetModelFile(views.log, "/index.html");
    EXPECT_TRUE(page.contains("src=\"/heli_models.js\"") && page.contains("src=\"/heli_model.js\"")) << page.toStdString();
    EXPECT_TRUE(page.contains("{\"model\":\"aw169\"}"));
    EXPECT_TRUE(fleetModelFile(views.log, "/heli_models.js").contains("window.HeliModels"));
    EXPECT_TRUE(fleetModelFile(views.log, "/heli_model.js").contains("heliMeshDone"));
    // Files are served by their exact names. Another script of the program, a path that climbs
    // with "..", one from a library and the bare root all have to miss, so the page can reach its
    // own files and no others.
    for (const char* other : {"/terrain3d.js", "/heli_model.js/../index.html", "/dist/maplibre-gl.js", "/"})
        EXPECT_EQ(fleetModelFile(views.log, other), "<none>") << other;

    // Once ready the page is handed the body of its own type only, in pieces, then told it is whole.
    EXPECT_TRUE(views.log.scripts.isEmpty());
    views.log.spec.onMessage(R"({"type":"ready"})");
    // Two scripts are the least: one piece of the mesh and the closing call. The number of pieces
    // depends on the size of the model and is left open.
    ASSERT_GE(views.log.scripts.size(), 2);
    EXPECT_TRUE(views.log.scripts.first().startsWith("window.heliMeshPart('aw169', {"));
    EXPECT_EQ(views.log.scripts.last(), "window.heliMeshDone('aw169');");
    for (const QString& s : views.log.scripts) EXPECT_FALSE(s.contains("aw139"));
    f.window->grab().save(UiTest::screenshotDir() + "/fleet_type_model.png");

    // Another model chosen: a new page for it.
    auto* menu = f.find<QComboBox>("model-menu");
    ASSERT_NE(menu, nullptr);
    menu->setCurrentIndex(menu->findData(QStringLiteral("aw139")));
    // Setting the index from code does not emit activated, which Qt sends for a choice made by a
    // person. The test sends it, as otherwise nothing would be stored.
    Q_EMIT menu->activated(menu->currentIndex());
    UiTest::pump(10);
    EXPECT_EQ(f.repo.get("t-169")->str(u"model3d"), "aw139");
    auto* other = f.find<HeliModelView>("heli-model-aw139");
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(UiTest::waitUntil([&] { UiTest::pump(); return other->isReady(); }));
    EXPECT_GE(views.log.pages, 2);
    EXPECT_TRUE(fleetModelFile(views.log, "/index.html").contains("{\"model\":\"aw139\"}"));

    // A page that cannot draw says why in the view's place.
    views.log.spec.onMessage(R"({"type":"error","text":"WebGL is not available"})");
    UiTest::pump();
    auto* failure = other->findChild<QLabel*>("model-error");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), "The 3D model could not start: WebGL is not available");
    EXPECT_FALSE(other->isReady());
    const QImage shot = f.window->grab().toImage();
    shot.save(UiTest::screenshotDir() + "/fleet_type_model_failed.png");
    // Takes the fake factory away again, so that the view created next finds no web engine at all.
    HeliModelPage::install(f.repo, nullptr);

    // Without a web engine the view tells so at once.
    auto* bare = new HeliModelView(f.repo, "aw169", 170, f.window.get());
    UiTest::pump();
    ASSERT_TRUE(bare->startError());
    EXPECT_EQ(*bare->startError(), "WebView2 is not installed");
    // The last argument is where the reason is written, and it may be null. The call is made both
    // ways, to show that a caller who does not want the reason gets the same null page.
    EXPECT_EQ(HeliModelPage::start(nullptr, "aw169", f.window.get(), nullptr), nullptr);
    QString why;
    EXPECT_EQ(HeliModelPage::start(nullptr, "aw169", f.window.get(), &why), nullptr);
    EXPECT_EQ(why, "The web engine is not installed");
}

TEST(FleetTypes, AModelPageWhoseProcessEndsLeavesItsMessageAndTheTypeOpen)
{
    FleetFixture f;
    FleetModelViews views;
    HeliModelPage::install(f.repo, &views);
    f.open(new HeliTypeEditor(f.repo, "t-169"));
    auto* view = f.find<HeliModelView>("heli-model-aw169");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(UiTest::waitUntil([&] { UiTest::pump(); return view->isReady(); }));
    // Fetched while the page is still running. After the end has been reported, the view is asked
    // for its message and this widget for whether it still shows.
    QWidget* web = view->page();
    ASSERT_TRUE(views.log.spec.onEnded);
    // Plays the end of the browser's process. The view gets its text in the same form as for an
    // error sent by the page itself, so both failures lead to one message label.
    views.log.spec.onEnded(QStringLiteral("the page crashed"));
    UiTest::pump();
    auto* failure = view->findChild<QLabel*>("model-error");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), "The 3D model could not start: the page crashed");
    EXPECT_FALSE(web->isVisible()) << "the message stands in the page's place";
    EXPECT_FALSE(view->isReady());
    // The failure stays inside the view. The fields of the type are still on the page, and the
    // person can go on editing without the model.
    EXPECT_NE(f.maybe("type-name"), nullptr) << "the type stays open";
}
