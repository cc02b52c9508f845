// The checks of the screen walk on small windows that show each fault, and on the same windows
// without it: a check that finds nothing on a faulty window would let the walk pass anything.
#include "screen_walk/screen_checks.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ScreenCheck;

namespace {

// A shown top-level widget with a vertical layout for the widgets under test. The checks measure
// what is really rendered, so the window is on screen before anything is added to it.
struct Window {
    Window(int width = 400, int height = 300) : window(UiTest::shownWindow(width, height)), layout(new QVBoxLayout(window.get()))
    {
        layout->setContentsMargins(8, 8, 8, 8);
    }
    // The layout makes the window the widget's parent, so callers hand over a bare new and delete
    // nothing. The pump lets the layout settle before the return, so a caller may read the
    // widget's geometry at once. The pointer keeps its concrete type.
    template <typename T>
    T* add(T* widget)
    {
        layout->addWidget(widget);
        UiTest::pump();
        return widget;
    }
    // Must stay declared before layout: members are initialised in order of declaration, and
    // layout's initialiser calls window.get().
    std::unique_ptr<QWidget> window;
    // Owned by the window, which it was constructed on; not to be deleted here.
    QVBoxLayout* layout;
};

// Keeps order and duplicates, so comparing with an expected list also checks how many findings
// there are: two faulty chips give the same kind twice.
QStringList kinds(const QList<Finding>& findings)
{
    QStringList out;
    for (const Finding& f : findings) out << f.kind;
    return out;
}

} // namespace

TEST(ScreenChecks, ContrastRatiosAreThoseOfTheGuidelines)
{
    // Black has luminance 0 and white 1, so the ratio is (1 + 0.05) / (0 + 0.05) = 21, the largest
    // there is.
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 0.001);
    // This grey has a luminance of about 0.184, and 1.05 / 0.234 is about 4.48: just under the 4.5
    // that ordinary text needs, so a small error in the formula would show.
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.02);
    // The order of the two colours must not matter: the lighter one goes on top of the fraction
    // whichever argument it is.
    EXPECT_DOUBLE_EQ(contrastRatio(QColor(0x15, 0x80, 0x3D), Qt::white), contrastRatio(Qt::white, QColor(0x15, 0x80, 0x3D)));
}

TEST(ScreenChecks, TextIsMeasuredAgainstWhatIsPaintedBehindIt)
{
    // Set before the windows of the cases are built. The end of the test puts night back, so that
    // later tests do not start in the day look.
    applyDisplayTheme(ResolvedDisplay::day);
    struct Case {
        const char* name;
        QString style;
        bool readable;
    };
    // The grey #8A8A8A on white gives about 3.45:1. That fails the 4.5 of ordinary text, but at 26
    // pixels the text counts as large and needs only 3, so the same pair of colours passes.
    const std::vector<Case> cases{
        {"dark on light", "color: #1B1F24; background: #FFFFFF;", true},
        {"white on white", "color: #FFFFFF; background: #F4F5F7;", false},
        {"dark on black", "color: #1B1F24; background: #000000;", false},
        {"grey on white, just too faint", "color: #8A8A8A; background: #FFFFFF;", false},
        {"large grey on white", "color: #8A8A8A; background: #FFFFFF; font-size: 26px;", true},
        // The text's own box paints nothing: what its parent paints counts.
        {"white on the parent's pale fill", "color: #FFFFFF; background: transparent;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        auto* holder = w.add(new QWidget);
        holder->setObjectName(QStringLiteral("holder"));
        holder->setAttribute(Qt::WA_StyledBackground);
        // Bound to the object name because a style sheet reaches child widgets too: a plain
        // QWidget rule would also match the label, whose own box must stay unpainted in the last
        // case. White on this fill is only about 1.19:1.
        holder->setStyleSheet(QStringLiteral("QWidget#holder { background: #E8ECF0; }"));
        auto* inner = new QVBoxLayout(holder);
        auto* label = new QLabel(QStringLiteral("Aeronautical emergency"));
        label->setStyleSheet(QStringLiteral("QLabel { ") + c.style + QStringLiteral(" }"));
        inner->addWidget(label);
        UiTest::pump();
        const QList<Finding> found = contrast(w.window.get());
        EXPECT_EQ(found.isEmpty(), c.readable) << qPrintable(describe(found));
        // The text is back as it was.
        EXPECT_EQ(label->text(), "Aeronautical emergency");
    }
    applyDisplayTheme(ResolvedDisplay::night);
}

TEST(ScreenChecks, ADisabledControlAndAnOverlaidTextAreLeftOut)
{
    applyDisplayTheme(ResolvedDisplay::day);
    Window w;
    auto* faint = w.add(new QPushButton(QStringLiteral("Save")));
    faint->setStyleSheet(QStringLiteral("color: #F0F0F0;"));
    faint->setEnabled(false);
    // Covered by the label made below, so its pale ink must give no finding although the widget
    // itself counts as visible to Qt.
    auto* hidden = w.add(new QLabel(QStringLiteral("under the sheet")));
    hidden->setStyleSheet(QStringLiteral("color: #F4F5F7;"));
    // A child of the window outside its layout, so it can lie over another widget. Made last, it
    // is on top of its siblings, and without a text it has nothing of its own to measure.
    auto* cover = new QLabel(w.window.get());
    cover->setStyleSheet(QStringLiteral("background: #1B1F24;"));
    // Four pixels larger on each side, so that no edge of the covered text shows. The geometry is
    // already final because add() pumped.
    cover->setGeometry(hidden->geometry().adjusted(-4, -4, 4, 4));
    // Needed because a child added to a window that is already shown stays hidden until it is
    // shown itself.
    cover->show();
    UiTest::pump();
    EXPECT_TRUE(contrast(w.window.get()).isEmpty()) << qPrintable(describe(contrast(w.window.get())));
    applyDisplayTheme(ResolvedDisplay::night);
}

namespace {

// A widget that paints one label on a fill, straight or through a picture it keeps (as the
// map's markers do), with an optional halo as its ground.
class PaintedLabelWidget : public QWidget {
public:
    // An unset halo stays an invalid colour, which stands for no halo; the label is then judged
    // against the fill.
    QColor fill = Qt::white, ink = Qt::black, halo;
    QRectF box{10, 10, 120, 24};
    // With kept set, the colours and the box count only at the first paint, as the picture is
    // drawn once and then reused. Set them before the widget is shown.
    bool kept = false;

protected:
    // Paints the label directly, or draws it once into a picture and shows that picture on each
    // paint. Both ways put the text at the same place, so the check should give the same result
    // for both.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), fill);
        p.setFont(font());
        p.setPen(ink);
        if (!kept) {
            paintLabel(p, box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Hoist"), halo);
            return;
        }
        // Later changes of size are not followed: the picture keeps the size of the first paint,
        // which is enough for a widget of fixed size.
        if (picture_.isNull()) {
            picture_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
            picture_.fill(Qt::transparent);
            // Has to exist before paintLabel runs and be read before this block ends, since its
            // labels are copied out of it in the last step.
            const PaintedLabels::Recording recording;
            QPainter sp(&picture_);
            sp.setFont(font());
            sp.setPen(ink);
            // Shifted back by the 4 pixels at which the picture is drawn later: a box at x = 10
            // lies at 6 in the picture and at 10 again in the widget.
            paintLabel(sp, box.translated(-4, -4), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Hoist"), halo);
            labels_ = recording.labels();
        }
        p.drawImage(QPointF(4, 4), picture_);
        // Once the picture exists, a paint no longer calls paintLabel, so the kept labels are
        // announced again here. The offset must equal that of drawImage, or the check would
        // measure beside the text.
        PaintedLabels::replay(p, labels_, QPointF(4, 4));
    }

private:
    QImage picture_;
    QList<PaintedLabels::Label> labels_;
};

} // namespace

TEST(ScreenChecks, PaintedLabelsAreMeasuredAsAPersonSeesThem)
{
    struct Case {
        const char* name;
        QColor fill, ink, halo;
        bool kept = false, pans = false, covered = false;
        QRectF box{10, 10, 120, 24};
        QStringList found;
    };
    // A case that leaves out its last member expects no finding. White on #EEEEEE is only about
    // 1.16:1, yet against the dark halo about 18.5:1, so only the pale halo is reported. A box
    // from x = 150, 120 wide, ends at 270, past the widget's 200, which is a fault unless the
    // widget pans.
    const std::vector<Case> cases{
        {"dark on white", Qt::white, QColor(0x1B1F24), {}},
        {"pale on white", Qt::white, QColor(0xDDDDDD), {}, false, false, false, {10, 10, 120, 24}, {"contrast"}},
        {"pale on white, from a kept picture", Qt::white, QColor(0xDDDDDD), {}, true, false, false, {10, 10, 120, 24}, {"contrast"}},
        {"white on a pale map, with a dark halo", QColor(0xEEEEEE), Qt::white, QColor(0x101418)},
        {"white on a pale map, with a pale halo", QColor(0xEEEEEE), Qt::white, QColor(0xF0F0F0), false, false, false, {10, 10, 120, 24},
         {"contrast"}},
        {"past the widget's edge", Qt::white, Qt::black, {}, false, false, false, {150, 10, 120, 24}, {"clipped"}},
        {"past the edge of a map", Qt::white, Qt::black, {}, false, true, false, {150, 10, 120, 24}},
        {"pale under a panel that lies over it", Qt::white, QColor(0xDDDDDD), {}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        auto* painted = new PaintedLabelWidget;
        painted->fill = c.fill;
        painted->ink = c.ink;
        painted->halo = c.halo;
        painted->kept = c.kept;
        painted->box = c.box;
        painted->setFixedSize(200, 44);
        if (c.pans) painted->setProperty("pans", true);
        // Added only now, when all the fields are set, because add() pumps and the first paint may
        // happen in it.
        w.add(painted);
        if (c.covered) {
            auto* panel = new QLabel(w.window.get());
            panel->setStyleSheet(QStringLiteral("background: #1B1F24;"));
            // Starts at the widget's own corner and is 160 wide, so it covers the whole label box,
            // which runs from 10 to 130.
            panel->setGeometry(QRect(painted->mapTo(w.window.get(), QPoint(0, 0)), QSize(160, 44)));
            panel->show();
            UiTest::pump();
        }
        const QList<Finding> found = paintedLabels(w.window.get());
        EXPECT_EQ(kinds(found), c.found) << qPrintable(describe(found));
    }
}

TEST(ScreenChecks, TextsThatDoNotFitAreFound)
{
    Window w(300, 300);
    auto* fits = w.add(new QLabel(QStringLiteral("Fuel")));
    auto* cut = w.add(new QLabel(QStringLiteral("Alpine rescuer on duty today")));
    cut->setFixedWidth(60);
    auto* wrapped = w.add(new QLabel(QStringLiteral("Registration")));
    // A single word has no space to wrap at, so in 50 pixels it can only be broken inside.
    wrapped->setWordWrap(true);
    wrapped->setFixedWidth(50);
    auto* button = w.add(new QPushButton(QStringLiteral("Start the duty now")));
    button->setFixedWidth(50);
    auto* elided = w.add(new QLabel(QStringLiteral("DEFAU…")));
    // Wide enough for the shortened text itself, measured in the label's own font, so that the
    // ellipsis is the only fault left to find.
    elided->setFixedWidth(QFontMetrics(elided->font()).horizontalAdvance(QStringLiteral("DEFAU…")) + 2);
    auto* onPurpose = w.add(new QLabel(QStringLiteral("Very long na…")));
    // The tooltip holds the whole text, which marks the shortening as intended; otherwise this
    // label is built like the one before.
    onPurpose->setToolTip(QStringLiteral("Very long name"));
    onPurpose->setFixedWidth(QFontMetrics(onPurpose->font()).horizontalAdvance(QStringLiteral("Very long na…")) + 2);
    UiTest::pump();
    const QList<Finding> found = clipping(w.window.get());
    // A finding holds no pointer to its widget, only the text of its place, so a widget's own
    // findings are picked out by comparing that text with where().
    const auto about = [&](QWidget* widget) {
        QStringList out;
        for (const Finding& f : found)
            if (f.where == where(widget)) out << f.kind;
        return out;
    };
    EXPECT_TRUE(about(fits).isEmpty());
    EXPECT_TRUE(about(cut).contains("clipped"));
    EXPECT_TRUE(about(wrapped).contains("word broken"));
    EXPECT_TRUE(about(button).contains("clipped"));
    EXPECT_TRUE(about(elided).contains("elided"));
    EXPECT_TRUE(about(onPurpose).isEmpty());
}

TEST(ScreenChecks, AChosenChipMustLookChosen)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        SCOPED_TRACE(key(look).toStdString());
        applyDisplayTheme(look);
        Window w;
        auto* row = w.add(new QWidget);
        auto* line = new QHBoxLayout(row);
        // The group is exclusive, so checking one chip unchecks the other. The check has to draw
        // both states and still leave the first chip chosen, as the expectations below verify.
        auto* group = new QButtonGroup(row);
        QList<QPushButton*> chips;
        for (const char* day : {"Mon", "Tue"}) {
            auto* chip = new QPushButton(QString::fromLatin1(day));
            chip->setCheckable(true);
            group->addButton(chip);
            line->addWidget(chip);
            chips << chip;
        }
        chips[0]->setChecked(true);
        // Outside the group and unchecked. The later style names only QPushButton, so this button
        // keeps the theme's look and must not be reported.
        auto* tool = new QToolButton;
        tool->setText(QStringLiteral("Wed"));
        tool->setCheckable(true);
        line->addWidget(tool);
        int toggles = 0;
        // Connected after the first chip was checked, so the count starts at 0 and would rise only
        // if the check let a change of state reach the handlers.
        QObject::connect(chips[0], &QPushButton::toggled, [&] { ++toggles; });
        UiTest::pump();
        // The theme's own look: a chosen chip is filled.
        EXPECT_TRUE(checkedLook(w.window.get()).isEmpty()) << qPrintable(describe(checkedLook(w.window.get())));
        EXPECT_TRUE(chips[0]->isChecked());
        EXPECT_FALSE(chips[1]->isChecked());
        EXPECT_EQ(toggles, 0) << "no handler hears the check";
        // Chips whose own style draws both states alike.
        row->setStyleSheet(QStringLiteral("QPushButton, QPushButton:checked { background: transparent; color: gray; }"));
        UiTest::pump();
        // Exactly two findings, one per chip; a third would mean that the tool button was wrongly
        // reported.
        EXPECT_EQ(kinds(checkedLook(w.window.get())), (QStringList{"checked look", "checked look"}));
    }
    applyDisplayTheme(ResolvedDisplay::night);
}

TEST(ScreenChecks, APushedPageNeedsAWayBack)
{
    Window w;
    auto* stack = w.add(new PageStack);
    stack->setRoot(new QLabel(QStringLiteral("root")));
    UiTest::pump();
    // The root page has nothing under it to return to, so it needs no control.
    EXPECT_TRUE(backControls(w.window.get()).isEmpty());
    stack->push(new QLabel(QStringLiteral("My flights")));
    UiTest::pump();
    EXPECT_EQ(kinds(backControls(w.window.get())), QStringList{"back"});
    stack->pop();
    // The same title as before, but now in a scaffold, which brings the way back that the bare
    // label lacked.
    stack->push(new PageScaffold(QStringLiteral("My flights"), new QLabel(QStringLiteral("none"))));
    UiTest::pump();
    EXPECT_TRUE(backControls(w.window.get()).isEmpty()) << qPrintable(describe(backControls(w.window.get())));
}

TEST(ScreenChecks, AGlyphThatNoFontHasIsFound)
{
    applyDisplayTheme(ResolvedDisplay::day);
    applyDisplayTheme(ResolvedDisplay::night);
    Window w;
    w.add(new QLabel(QStringLiteral("Flight 1 ⏱")));
    // Relies on no font of the application covering U+A000; adding one that does makes this test
    // fail without any fault in the check.
    auto* missing = w.add(new QLabel(QStringLiteral("Flight ") + QChar(0xA000)));
    const QList<Finding> found = glyphs(w.window.get());
    // Stops the test here if the count is wrong, as the next line reads the first element.
    ASSERT_EQ(found.size(), 1) << qPrintable(describe(found));
    EXPECT_EQ(found[0].where, where(missing));
}

TEST(ScreenChecks, TextsLyingOverOthersAreFound)
{
    Window w(400, 400);
    // Placed by hand: a button over the second line of a status.
    auto* canvas = w.add(new QWidget);
    canvas->setFixedSize(200, 80);
    auto* status = new QLabel(QStringLiteral("710 kg left,\n30/04/2024 07:32"), canvas);
    status->setGeometry(0, 0, 200, 36);
    auto* tanks = new QPushButton(QStringLiteral("Base tanks"), canvas);
    // The status covers y from 0 to 36 and the button starts at 20, so they cross over 16 pixels
    // of height.
    tanks->setGeometry(40, 20, 120, 30);
    status->show();
    tanks->show();
    // A grid puts a badge on a picture on purpose.
    auto* tile = w.add(new QWidget);
    // Both labels share one cell, so their areas cross by the layout's own design; the count of
    // two findings below shows that they are not reported.
    auto* grid = new QGridLayout(tile);
    grid->addWidget(new QLabel(QStringLiteral("Lakeside")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("LT")), 0, 0, Qt::AlignRight);
    // A column squeezed below what its parts need: the texts run over the picture.
    auto* squeezed = w.add(new QWidget);
    // The parts need at least 50 + 30 = 80 pixels, so at 60 the column has to lay one over the
    // other.
    squeezed->setFixedSize(200, 60);
    auto* column = new QVBoxLayout(squeezed);
    column->setContentsMargins(0, 0, 0, 0);
    auto* code = new QWidget;
    code->setFixedSize(50, 50);
    column->addWidget(code);
    auto* how = new QLabel(QStringLiteral("Works once, for 15:00 more."));
    how->setMinimumHeight(30);
    column->addWidget(how);
    UiTest::pump();
    const QList<Finding> found = overlaps(w.window.get());
    // One finding stands for a pair: one widget is its place and the other is named in the detail,
    // so both have to be searched.
    const auto about = [&](QWidget* widget) {
        return std::any_of(found.begin(), found.end(), [&](const Finding& f) { return f.where == where(widget) || f.detail.contains(where(widget)); });
    };
    EXPECT_TRUE(about(status) && about(tanks)) << qPrintable(describe(found));
    EXPECT_TRUE(about(code) && about(how)) << qPrintable(describe(found));
    EXPECT_EQ(found.size(), 2) << qPrintable(describe(found));
    // Moved apart and given room, nothing is left.
    tanks->move(40, 44);
    // Leaves 10 pixels over the 80 that the parts need, for the spacing between them.
    squeezed->setFixedSize(200, 90);
    UiTest::pump();
    EXPECT_TRUE(overlaps(w.window.get()).isEmpty()) << qPrintable(describe(overlaps(w.window.get())));
}

TEST(ScreenChecks, ATextCutByAParentInsideScrolledContentIsFound)
{
    Window w(300, 200);
    auto* scroll = w.add(new QScrollArea);
    auto* content = new QWidget;
    content->setFixedSize(260, 600);
    auto* node = new QWidget(content);
    node->setGeometry(0, 560, 120, 40);
    auto* cut = new QLabel(QStringLiteral("710 kg left"), node);
    // Ends at 20 + 36 = 56 in a parent only 40 high, so 16 pixels are cut off. The parent ends at
    // 600, the very end of the content, so no scrolling can bring them into view.
    cut->setGeometry(0, 20, 120, 36);
    auto* whole = new QLabel(QStringLiteral("I-BRVC"), node);
    whole->setGeometry(0, 0, 120, 18);
    // The scroll area takes ownership of the content. The labels were made before this, so they
    // are shown together with it and need no show() of their own.
    scroll->setWidget(content);
    UiTest::pump();
    // Scrolled to the end, as the walk looks below the fold.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    UiTest::pump();
    QStringList cutOnes;
    for (const Finding& f : clipping(w.window.get()))
        if (f.kind == QLatin1String("clipped")) cutOnes << f.where;
    // An exact list: the label that fits in the same parent must not appear, nor the cut one
    // twice.
    EXPECT_EQ(cutOnes, QStringList{where(cut)});
}
