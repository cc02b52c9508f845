// The data-flow guide as a person uses it: the three views behind their tabs, the pipeline's
// sheets that show a box in the full map, selecting and clearing boxes on the map and the
// network, the chart of tab connections, the document diagram and the help, and a screenshot
// of each view per look.
#include "ui/data_flow/data_flow_screen.h"
#include "ui/data_flow/doc_creation_help.h"
#include "ui/data_flow/doc_diagram.h"
#include "ui/data_flow/doc_diagram_wide.h"
#include "ui/data_flow/flow_focus.h"
#include "ui/data_flow/flow_line.h"
#include "ui/data_flow/flow_map_box.h"
#include "ui/data_flow/flow_map_view.h"
#include "ui/data_flow/flow_network_view.h"
#include "ui/data_flow/flow_story_view.h"
#include "ui/data_flow/tab_radial_chart.h"
#include "ui/shell/nav_table.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

// Holds one guide in a shown window for as long as the object lives. A test that needs another
// width builds another FlowGuide. The default of 1400 is well past the 900 at which the pipeline's
// stages stand side by side.
struct FlowGuide : UiTest::ScreenHarness {
    DataFlowScreen* screen = nullptr;

    explicit FlowGuide(int width = 1400, int height = 900) { screen = show(new DataFlowScreen, width, height); }
    // Goes through the tab bar, so the screen reacts to the bar's own change of tab. The pump lets
    // the new view be laid out before a test reads its geometry.
    void openTab(int index)
    {
        screen->tabs()->setCurrentIndex(index);
        UiTest::pump();
    }
    // Returns an empty list both when no info panel is open and when the chosen box has no edges.
    // A test that must tell these apart has to look at info() or selected() as well.
    QStringList infoHeadings() const
    {
        QStringList out;
        if (QWidget* info = screen->map()->info())
            for (QLabel* l : info->findChildren<QLabel*>("flow-info-line")) out.append(l->property("heading").toString());
        return out;
    }
};

} // namespace

TEST(DataFlowScreen, OpensOnThePipelineAndTheHelpExplainsHowDocumentsAreMade)
{
    FlowGuide g;
    QTabBar* tabs = g.screen->tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // A tab text shows "&&" as one "&".
    EXPECT_EQ((QStringList{tabs->tabText(0), tabs->tabText(1).replace("&&", "&"), tabs->tabText(2)}),
              (QStringList{"Pipeline", "Devices & servers", "Full map"}));
    EXPECT_EQ(tabs->tabData(2).toString(), "flow-tab-map");
    EXPECT_NE(qobject_cast<FlowStoryView*>(g.screen->currentView()), nullptr);
    g.openTab(1);
    EXPECT_NE(qobject_cast<FlowNetworkView*>(g.screen->currentView()), nullptr);
    g.openTab(2);
    EXPECT_EQ(g.screen->currentView(), g.screen->map());

    // The pulse runs from 0 to 1 in 3 s and starts again, for as long as the screen lives.
    QVariantAnimation* pulse = g.screen->pulse();
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Running);
    EXPECT_EQ(pulse->duration(), 3000);
    // In Qt a loop count of -1 means the animation repeats without end.
    EXPECT_EQ(pulse->loopCount(), -1);
    for (int t : {0, 750, 2999, 3000, 4500}) {
        pulse->setCurrentTime(t);
        const double v = pulse->currentValue().toDouble();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1);
        // The expected value uses the time within the loop: 2999 gives 0.9997, 3000 is already the
        // start of the next loop and gives 0 rather than 1, and 4500 gives 0.5.
        EXPECT_NEAR(v, (t % 3000) / 3000.0, 1e-3) << t;
    }

    auto* help = g.find<QToolButton>("flow-help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->toolTip(), "How documents are made");
    g.click(help);
    auto* dialog = UiTest::shownTop<QDialog>("flow-help-dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_LE(dialog->width(), 720);
    auto* explained = dialog->findChild<DocCreationHelp*>();
    ASSERT_NE(explained, nullptr);
    QStringList texts;
    for (QLabel* l : explained->findChildren<QLabel*>()) texts.append(l->text());
    for (const char* t : {"HOW EVERY DOCUMENT IS MADE", "Input", "Sync", "PDF", "Folder", "LEGEND · WHERE THE DATA COMES FROM"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // The legend is counted against the list of sources itself, so a new source needs no change
    // here but must get its own legend line.
    EXPECT_EQ(explained->findChildren<QLabel*>("doc-legend-line").size(), DocSources::all().size());
    g.click(dialog->findChild<QPushButton*>("flow-help-close"));
    EXPECT_EQ(UiTest::shownTop<QDialog>("flow-help-dialog"), nullptr);
}

TEST(DataFlowScreen, ShowingInTheMapSelectsTheFirstIdAgainEvenAfterTheUserClearedIt)
{
    FlowGuide g;
    FlowMapView* map = g.screen->map();
    // An empty list asks for no box: the tab stays on the pipeline and the focus stays unset.
    g.screen->showInMap({});
    EXPECT_EQ(g.screen->tabs()->currentIndex(), 0);
    EXPECT_FALSE(g.screen->focus()->value());

    // An id that names no node still switches, the selection staying as it was.
    g.screen->showInMap({"tab:nothing"});
    EXPECT_EQ(g.screen->tabs()->currentIndex(), 2);
    EXPECT_TRUE(map->selected().isEmpty());

    g.openTab(0);
    // Both ids name something about the roster. The first one wins, so the tab's box is chosen and
    // not the record's.
    g.screen->showInMap({"tab:roster", "rec:roster"});
    EXPECT_EQ(g.screen->tabs()->currentIndex(), 2);
    EXPECT_EQ(map->selected(), "tab:roster");
    g.click(map->info()->findChild<QToolButton*>("flow-info-close"));
    EXPECT_TRUE(map->selected().isEmpty());
    g.openTab(0);
    // The same id as the last request, after the person closed the panel. A focus that reacted
    // only to a changed value would do nothing here and leave the map without a selection.
    g.screen->showInMap({"tab:roster"});
    EXPECT_EQ(map->selected(), "tab:roster");
    // Asked again while selected, it stays selected rather than toggling off.
    g.screen->showInMap({"tab:roster"});
    EXPECT_EQ(map->selected(), "tab:roster");
}

// A change of look builds the views again in its colours, on the same tab and with the same
// box chosen, also when the person cleared the box the pipeline had asked for.
TEST(DataFlowScreen, AChangeOfLookKeepsTheTabAndTheChosenBox)
{
    // The look is applied without naming a screen, so it outlasts the widgets of a test. Setting
    // the starting look first makes the switch to day below a real change whatever ran before.
    applyDisplayTheme(ResolvedDisplay::night);
    FlowGuide g;
    g.screen->showInMap({"tab:roster"});
    // The map's selection now differs from the roster box the pipeline asked for. That shows which
    // of the two the rebuilt map takes over: the person's last choice.
    g.screen->map()->select("tab:authority");
    applyDisplayTheme(ResolvedDisplay::day);
    UiTest::pump();
    EXPECT_EQ(g.screen->tabs()->currentIndex(), 2);
    EXPECT_EQ(g.screen->currentView(), g.screen->map());
    // The map is fetched from the screen again after the change of look, because a pointer kept
    // from before could belong to a view that has been replaced.
    EXPECT_EQ(g.screen->map()->selected(), "tab:authority");
    // The tab bar is not one of the views, so its colours are checked separately, through the day
    // look's primary colour in its style sheet.
    EXPECT_TRUE(g.screen->tabs()->styleSheet().contains(buildDisplayTheme(ResolvedDisplay::day).scheme.primary.name()));

    g.click(g.screen->map()->info()->findChild<QToolButton*>("flow-info-close"));
    applyDisplayTheme(ResolvedDisplay::night);
    UiTest::pump();
    EXPECT_TRUE(g.screen->map()->selected().isEmpty()) << "the focus the pipeline set is not chosen again";
}

TEST(DataFlowScreen, TheNavigationOpensTheGuide)
{
    const auto& table = Shell::navigationTable();
    const auto spec = std::find_if(table.begin(), table.end(), [](const Shell::SectionSpec& x) { return x.id == "dataflow"; });
    ASSERT_NE(spec, table.end());
    EXPECT_EQ(spec->label, "Data Flow");
    ASSERT_TRUE(spec->page);
    // The table holds a function that builds the page. A default context is enough for this one,
    // and the widget has no parent, so the test owns it and deletes it.
    std::unique_ptr<QWidget> page(spec->page(Shell::ShellContext{}));
    EXPECT_NE(qobject_cast<DataFlowScreen*>(page.get()), nullptr);
}

TEST(FlowStoryView, AnItemsSheetShowsItsBoxInTheFullMapAndLoopsGoThereAtOnce)
{
    FlowGuide g;
    auto* story = qobject_cast<FlowStoryView*>(g.screen->currentView());
    ASSERT_NE(story, nullptr);
    EXPECT_TRUE(story->isWide());
    // The six stages share what is left after 352: 1048 / 6, about 174.7. The width is kept as a
    // fraction here and becomes whole pixels only in the widgets.
    EXPECT_EQ(story->columnWidth(), (1400.0 - 352) / 6);
    // Five hand-offs, only between stages.
    EXPECT_EQ(story->findChildren<QWidget*>("story-handoff").size(), 5);

    // A coming item: a muted icon and the badge in its card and in its sheet.
    QWidget* map3d = g.find("story-FLIGHT-3D map");
    ASSERT_NE(map3d, nullptr);
    EXPECT_NE(map3d->findChild<QLabel*>("story-badge"), nullptr);
    EXPECT_EQ(g.find("story-FLIGHT-Weather")->findChild<QLabel*>("story-badge"), nullptr);
    g.click(map3d);
    auto* sheet = g.shown<BottomSheet>("story-item-sheet", g.window.get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->content()->findChild<QLabel*>("story-badge"), nullptr);
    // The next sheet carries the same object name, so this one has to go first or the lookup for
    // the roster could find it instead.
    sheet->dismiss();
    UiTest::pump();

    g.click(g.find("story-PLAN-Roster"));
    sheet = g.shown<BottomSheet>("story-item-sheet", g.window.get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->content()->findChild<QLabel*>("story-sheet-title")->text(), "Roster");
    // One click has three effects to check: the sheet closes, the tab changes to the full map, and
    // the item's box is selected there.
    g.click(sheet->content()->findChild<QPushButton*>("story-show-in-map"));
    EXPECT_EQ(g.shown<BottomSheet>("story-item-sheet", g.window.get()), nullptr);
    EXPECT_EQ(g.screen->tabs()->currentIndex(), 2);
    EXPECT_EQ(g.screen->map()->selected(), "tab:roster");

    g.openTab(0);
    // A loop has no sheet in between: the click on its card lands directly on its box in the map.
    g.click(g.find("story-loop-Notification loop"));
    EXPECT_EQ(g.screen->tabs()->currentIndex(), 2);
    EXPECT_EQ(g.screen->map()->selected(), "srv:notify");
}

TEST(FlowStoryView, StagesStackBelowNineHundredAndStandSideBySideFromIt)
{
    // At 900 an equal share would be (900 - 352) / 6, about 91, yet a column keeps 168, so six of
    // them are wider than the window. At 1912 the share is exactly 260. The 0.0 for 899 is never
    // compared, as stacked stages have no column width to check.
    for (const auto& [width, wide, column] : {std::tuple{899, false, 0.0}, std::tuple{900, true, 168.0}, std::tuple{1912, true, 260.0}}) {
        FlowGuide g(width, 800);
        auto* story = qobject_cast<FlowStoryView*>(g.screen->currentView());
        ASSERT_NE(story, nullptr);
        EXPECT_EQ(story->isWide(), wide) << width;
        if (wide) {
            EXPECT_EQ(g.find("story-stage-PLAN")->width(), int(column)) << width;
        }
        // The connecting lines turn with the layout: vertical between stacked stages, horizontal
        // between stages side by side.
        for (FlowLine* line : story->findChildren<FlowLine*>()) EXPECT_EQ(line->isVertical(), !wide);
    }
    // The window growing past the threshold lays the stages side by side.
    FlowGuide g(800, 800);
    // This pointer is used again after the resize, so the view has to rearrange itself in place.
    // Replacing it with a new view would leave the pointer dangling.
    auto* story = qobject_cast<FlowStoryView*>(g.screen->currentView());
    EXPECT_FALSE(story->isWide());
    g.window->resize(1200, 800);
    UiTest::pump();
    EXPECT_TRUE(story->isWide());
}

TEST(FlowMapView, TappingBoxesSelectsFadesAndExplains)
{
    FlowGuide g(1400, 900);
    g.openTab(2);
    FlowMapView* map = g.screen->map();
    // Fitted to the view: centred across, top-aligned.
    const FlowMapFit fit = fitFlowMap(QSizeF(map->size()), map->mapLayout().size);
    EXPECT_DOUBLE_EQ(map->zoom()->scale(), fit.scale);
    EXPECT_EQ(map->zoom()->offset(), QPointF(fit.dx, 0));
    ASSERT_NE(map->hint(), nullptr);
    EXPECT_TRUE(map->hint()->isVisible());
    for (const FlowNode& n : map->graph().nodes()) EXPECT_EQ(map->box(n.id)->targetOpacity(), 1.0);

    FlowMapBox* plates = g.find<FlowMapBox>("flow-tab:plates");
    ASSERT_NE(plates, nullptr);
    // Boxes sit at the layout's own coordinates. The zoom is not part of their geometry, so this
    // holds at whatever scale the map was fitted.
    EXPECT_EQ(plates->geometry(), map->mapLayout().rects.value("tab:plates").toRect());
    g.click(plates);
    EXPECT_EQ(map->selected(), "tab:plates");
    // The lit set holds the chosen box itself and its neighbours, here a single one. With no
    // selection there is no set at all, which is different from an empty set and leaves the boxes
    // at full opacity.
    EXPECT_EQ(*map->lit(), (QSet<QString>{"tab:plates", "srv:aipCharts"}));
    for (const FlowNode& n : map->graph().nodes())
        EXPECT_EQ(map->box(n.id)->targetOpacity(), n.id == "tab:plates" || n.id == "srv:aipCharts" ? 1.0 : 0.25) << n.id.toStdString();
    EXPECT_TRUE(plates->isSelected());
    ASSERT_NE(map->info(), nullptr);
    EXPECT_FALSE(map->hint()->isVisible());
    EXPECT_EQ(map->info()->findChild<QLabel*>("flow-info-title")->text(), "Plates");
    EXPECT_EQ(g.infoHeadings(), QStringList{"Shows"});
    EXPECT_EQ(map->info()->findChild<QPushButton*>("flow-info-doc"), nullptr);

    // Another box moves the selection; the same box again clears it.
    FlowMapBox* leg = g.find<FlowMapBox>("flow-rec:leg");
    g.click(leg);
    EXPECT_EQ(map->selected(), "rec:leg");
    EXPECT_FALSE(plates->isSelected());
    // The headings are compared in order, and this record has edges for all four of them, while
    // the plates box above had just one.
    EXPECT_EQ(g.infoHeadings(), (QStringList{"Saved by", "Shown in", "Comes from", "Goes to"}));
    g.click(leg);
    EXPECT_TRUE(map->selected().isEmpty());
    EXPECT_FALSE(map->lit());
    EXPECT_EQ(map->info(), nullptr);

    // A node without edges shows only its title and description.
    g.click(g.find("flow-rec:medicalSheet"));
    // The list would also be empty without a panel. The next check reads the description from the
    // panel and so shows that it is open.
    EXPECT_TRUE(g.infoHeadings().isEmpty());
    EXPECT_FALSE(map->info()->findChild<QLabel*>("flow-info-about")->text().isEmpty());
    // A tap on the empty canvas clears.
    QWidget* canvas = map->canvas();
    // The point is in the canvas's own coordinates, so it does not move with the fit or the window
    // size.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(1500, 1800));
    UiTest::pump();
    EXPECT_TRUE(map->selected().isEmpty());

    // A focus id that names no node leaves the selection as it is.
    g.click(plates);
    // Neither an unknown id nor taking the focus away again counts as a request to clear, so the
    // box chosen by hand stays chosen.
    g.screen->focus()->set(QString("rec:nothing"));
    g.screen->focus()->set(std::nullopt);
    EXPECT_EQ(map->selected(), "tab:plates");

    // "Show everything" clears and fits again after a zoom by hand.
    map->zoom()->set(QPointF(-400, -300), 1.5);
    g.click(g.find("flow-fit"));
    EXPECT_TRUE(map->selected().isEmpty());
    EXPECT_DOUBLE_EQ(map->zoom()->scale(), fit.scale);
    EXPECT_EQ(map->zoom()->offset(), QPointF(fit.dx, 0));
}

TEST(FlowMapView, DocumentBoxesOpenTheirDiagramAndOtherOutputsDoNot)
{
    FlowGuide g(1400, 900);
    g.openTab(2);
    FlowMapView* map = g.screen->map();
    int withButton = 0;
    for (const FlowNode& n : map->graph().nodes()) {
        if (n.column != FlowColumn::output) continue;
        map->select(n.id);
        UiTest::pump(1);
        const bool button = map->info()->findChild<QPushButton*>("flow-info-doc") != nullptr;
        EXPECT_EQ(button, n.doc.has_value()) << n.id.toStdString();
        withButton += button;
    }
    // The comparison in the loop would also hold if no output had a document and no button ever
    // appeared. The fixed total rules that out, and has to change when a document is added or
    // removed.
    EXPECT_EQ(withButton, 14);
    // The loop leaves its last output selected. If that were the box clicked next, the click would
    // toggle it off and there would be no panel to take the button from.
    map->select(QString());
    g.click(g.find("flow-out:Meteo e AIS"));
    g.click(map->info()->findChild<QPushButton*>("flow-info-doc"));
    auto* dialog = UiTest::shownTop<QDialog>("flow-doc-dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_LE(dialog->width(), 820);
    auto* card = dialog->findChild<DocDiagramCard*>();
    ASSERT_NE(card, nullptr);
    QStringList texts;
    for (QLabel* l : card->findChildren<QLabel*>()) texts.append(l->text());
    EXPECT_TRUE(texts.contains("Meteo e AIS"));
    EXPECT_TRUE(texts.contains("METAR / TAF / NOTAM"));
    dialog->close();
}

TEST(FlowMapView, TheChartOfTabConnectionsSelectsTabsAndFadesTheRest)
{
    FlowGuide g(1400, 900);
    g.openTab(2);
    FlowMapView* map = g.screen->map();
    TabRadialChart* chart = map->radial();
    // The chart is a square of 1700, so its middle lies at 850, 850 in its own coordinates, which
    // the labels below use.
    EXPECT_EQ(chart->geometry(), QRect(40, 110, 1700, 1700));
    // The top tab reads left to right from its anchor; one on the left half is mirrored.
    EXPECT_EQ(chart->label("tab:flight")->geometry(), QRect(850, 192 - 12, 150, 24));
    const QPointF left = chart->anchor("tab:skills", TabRadial::kLabelRadius);
    ASSERT_LT(left.x(), 849);
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width. With
    // the 1 added, the mirrored label ends where its anchor lies.
    EXPECT_EQ(chart->label("tab:skills")->geometry().right() + 1, int(std::lround(left.x())));

    g.click(chart->label("tab:voting"));
    // The click lands on the chart, but the selection belongs to the map. Both are checked because
    // the chart has to report the tab and then show the map's answer.
    EXPECT_EQ(map->selected(), "tab:voting");
    EXPECT_EQ(chart->selection(), "tab:voting");
    EXPECT_EQ(chart->labelOpacity("tab:voting"), 1.0);
    EXPECT_EQ(chart->labelOpacity("tab:foryou"), 1.0); // shares the polls
    EXPECT_EQ(chart->labelOpacity("tab:plates"), 0.3);

    // A record selected in the map: the chart acts as if nothing were selected.
    map->select("rec:duty");
    EXPECT_TRUE(chart->selection().isEmpty());
    for (const FlowNode& n : map->graph().nodes()) {
        // The chart has labels for tabs, so nodes of the other columns are passed over.
        if (n.column == FlowColumn::tab) {
            EXPECT_EQ(chart->labelOpacity(n.id), 1.0);
        }
    }
    // A tab without links fades every other label.
    map->select("tab:engine");
    // A tab without links is still a selection, so it stays bright and the others fade. That
    // differs from the record above, which the chart treats as no selection.
    EXPECT_EQ(chart->labelOpacity("tab:engine"), 1.0);
    EXPECT_EQ(chart->labelOpacity("tab:flight"), 0.3);
}

TEST(FlowNetworkView, ABoxLightsItsNeighboursAndTheCanvasFitsTheWidth)
{
    FlowGuide g(1400, 900);
    g.openTab(1);
    auto* net = qobject_cast<FlowNetworkView*>(g.screen->currentView());
    ASSERT_NE(net, nullptr);
    // The window has room for more than the canvas's 1260, but the scale stops at 1 instead of
    // enlarging the boxes.
    EXPECT_DOUBLE_EQ(net->zoom()->scale(), 1.0);
    EXPECT_EQ(net->zoom()->offset(), QPointF(0, 0));
    for (const NetNode& n : netNodes()) EXPECT_EQ(net->boxOpacity(n.key), 1.0);

    g.click(g.find("net-app"));
    EXPECT_EQ(net->selected(), "app");
    // The chosen box belongs to the bright ones along with its direct neighbours. The two lists
    // are written out by hand, so a new link to the app box has to be entered here.
    for (const char* bright : {"app", "crew", "tech", "office", "oc", "admin", "cloud", "laptop"}) EXPECT_EQ(net->boxOpacity(bright), 1.0) << bright;
    for (const char* dim : {"pax", "web", "weather", "mail", "disk", "docs"}) EXPECT_EQ(net->boxOpacity(dim), 0.25) << dim;
    // This box was just dimmed by the selection of the app box. It still takes the click and
    // becomes the new selection, and a second click clears it.
    g.click(g.find("net-web"));
    EXPECT_EQ(net->selected(), "web");
    g.click(g.find("net-web"));
    EXPECT_TRUE(net->selected().isEmpty());
    g.click(g.find("net-mail"));
    QTest::mouseClick(net->canvas(), Qt::LeftButton, {}, QPoint(700, 230));
    UiTest::pump();
    EXPECT_TRUE(net->selected().isEmpty());

    // Narrower: the canvas shrinks to the width, never grows beyond its own size.
    g.window->resize(630 + (g.window->width() - net->view()->width()), 900);
    UiTest::pump();
    EXPECT_NEAR(net->zoom()->scale(), net->view()->width() / 1260.0, 1e-9);
    EXPECT_EQ(netFitScale(net->view()->width()), net->zoom()->scale());
}

TEST(DocDiagramCard, NarrowCardsListThePartsAndWideOnesDrawSettledArrows)
{
    auto window = UiTest::shownWindow(900, 900);
    auto* layout = new QVBoxLayout(window.get());
    auto* card = new DocDiagramCard(*docKind("Meteo e AIS"));
    layout->addWidget(card);
    layout->addStretch(1);
    UiTest::pump();
    EXPECT_TRUE(card->isWide());
    DocDiagramWide* wide = card->wide();
    // The arrows are worked out from where the boxes ended up, so events are processed once more
    // before the links are read.
    UiTest::pump();
    const QList<DocLink> links = wide->links();
    ASSERT_EQ(links.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QWidget* part = wide->partBox(i);
        const QRect r(part->mapTo(wide, QPoint(0, 0)), part->size());
        // An arrow ends at the middle of its part's left edge, measured in the diagram's
        // coordinates, hence the mapping from the box to the diagram.
        EXPECT_EQ(links[i].to, QPointF(r.left(), r.top() + r.height() / 2.0)) << i;
    }
    QWidget* weather = wide->sourceBox(DocSource::weather);
    const QRect w(weather->mapTo(wide, QPoint(0, 0)), weather->size());
    // An arrow starts at the middle of its source's right edge. Left plus width is used because
    // QRect::right() would fall one pixel short.
    EXPECT_EQ(links[1].from, QPointF(w.left() + w.width(), w.top() + w.height() / 2.0));
    // Measuring the same boxes again changes nothing, so the card does not rebuild in a loop.
    const int changes = wide->linkChanges();
    wide->measure();
    UiTest::pump();
    EXPECT_EQ(wide->linkChanges(), changes);
    // Up to two changes are allowed while the first layout settles. More would mean that measuring
    // and laying out keep setting each other off.
    EXPECT_LE(changes, 2);

    // Narrower than 520 for the diagram: the list of parts with chips.
    const int margins = card->width() - card->diagramArea()->width();
    // The threshold applies to the diagram's area, not to the window. The card's and the layout's
    // margins are added so that the area comes to exactly 519, one below the limit, which is
    // asserted before the result is judged.
    window->setFixedWidth(519 + margins + layout->contentsMargins().left() + layout->contentsMargins().right());
    UiTest::pump();
    ASSERT_EQ(card->diagramArea()->width(), 519);
    EXPECT_FALSE(card->isWide());
    EXPECT_TRUE(card->narrow()->isVisible());
    EXPECT_EQ(card->narrow()->findChildren<QWidget*>("doc-chip").size(), 4);
    // One pixel more, and the same card must return to the wide form, so the switch works in both
    // directions.
    window->setFixedWidth(520 + margins + layout->contentsMargins().left() + layout->contentsMargins().right());
    UiTest::pump();
    ASSERT_EQ(card->diagramArea()->width(), 520);
    EXPECT_TRUE(card->isWide());
}

TEST(DataFlowScreen, EachViewInEachLook)
{
    // The look becomes part of the file name, so the nine screenshots, three views in three looks,
    // do not overwrite one another.
    const auto key = [](ResolvedDisplay look) {
        return look == ResolvedDisplay::day ? QString("day") : look == ResolvedDisplay::night ? QString("night") : QString("nvis");
    };
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        applyDisplayTheme(look);
        FlowGuide g(1400, 900);
        // The pulse is stopped at a fixed point, 500 of 3000 ms or about 0.17, so that the
        // pictures do not depend on the moment they were taken.
        g.screen->pulse()->pause();
        g.screen->pulse()->setCurrentTime(500);
        QImage story = g.window->grab().toImage();
        ASSERT_TRUE(story.save(UiTest::screenshotDir() + "/data-flow-pipeline-" + key(look) + ".png"));
        // The PLAN header carries the primary colour of the look.
        QWidget* header = g.find("story-stage-PLAN")->findChild<QWidget*>("story-header");
        ASSERT_NE(header, nullptr);
        EXPECT_FALSE(header->grab().isNull());

        g.openTab(1);
        QImage net = g.window->grab().toImage();
        ASSERT_TRUE(net.save(UiTest::screenshotDir() + "/data-flow-network-" + key(look) + ".png"));
        // Guards against a grab that still shows the pipeline after the tab was changed.
        EXPECT_NE(net, story);

        g.openTab(2);
        // A chosen box puts the faded boxes and the info panel into the picture as well.
        g.screen->map()->select("tab:authority");
        UiTest::pump();
        const QImage map = g.window->grab().toImage();
        ASSERT_TRUE(map.save(UiTest::screenshotDir() + "/data-flow-map-" + key(look) + ".png"));
        // The map keeps its dark navy canvas in every look; under NVIS the window's filter
        // darkens it with everything else.
        const QColor canvas = ScreenColours::of(look).flowCanvas;
        // Under NVIS the filter changes the canvas colour on screen, so the expected colour is
        // sampled from the picture itself. The limit of 60 below catches a sample that landed on
        // something bright instead of the canvas.
        const QColor expected = look == ResolvedDisplay::nvis ? map.pixelColor(map.width() / 2, 200) : canvas;
        EXPECT_LT(expected.value(), 60);
        int navy = 0;
        for (int y = 80; y < map.height(); y += 7)
            for (int x = 0; x < map.width(); x += 7) {
                const QColor c = map.pixelColor(x, y);
                // Each channel may differ by 2, so slight rounding in drawing does not count
                // against the canvas.
                if (std::abs(c.red() - expected.red()) <= 2 && std::abs(c.green() - expected.green()) <= 2 &&
                    std::abs(c.blue() - expected.blue()) <= 2)
                    ++navy;
            }
        // With a picture of 1400 by 900, every seventh pixel in both directions gives 200 by 118,
        // or 23,600 samples. More than 2000 of them, about 8.5 percent, must show the canvas,
        // which leaves room for boxes, chart and panel.
        EXPECT_GT(navy, 2000) << key(look).toStdString();
    }
    // The loop ends on NVIS, and the look would stay in force for whatever runs next in this
    // process.
    applyDisplayTheme(ResolvedDisplay::night);
}
