// Renders the widget kit in the three display looks and saves the pictures to the build
// directory (tmp/screenshots), so that a person can check how the looks come out.
#include "ui/theme/display_theme.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/status_chip.h"
#include "ui_test_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Lines the items up from the left and lets the stretch take the remaining width, so that chips
// and buttons are not pulled apart. The items become children of the new widget through its
// layout; the widget itself has no parent until the caller adds it to a card.
QWidget* widgetKitScreenshotRow(std::initializer_list<QWidget*> items)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    for (QWidget* item : items) l->addWidget(item);
    l->addStretch();
    return w;
}

// Gathers the samples into one page, with a card or section for each kind of widget. The result
// has no parent, and the test's layout takes it over.
QWidget* gallery(ResolvedDisplay look)
{
    // The chips and icons below take their colours as arguments, so the theme of the look being
    // drawn is needed here and not just the applied one.
    const DisplayTheme& theme = buildDisplayTheme(look);
    auto* body = new PageBody(900);

    auto* chips = new SectionCard(QStringLiteral("Status"), {.subtitle = QStringLiteral("Chips, badges and marks"),
                                                             .icon = QStringLiteral("flag")});
    // One chip for each state colour, and a last one in the outline colour without an icon, so
    // that both chip shapes appear.
    chips->addWidget(widgetKitScreenshotRow({new StatusChip(theme.look.ok, QStringLiteral("Complete"), QStringLiteral("check_circle")),
                          new StatusChip(theme.look.warn, QStringLiteral("PDF ready, items open"), QStringLiteral("timelapse")),
                          new StatusChip(theme.look.bad, QStringLiteral("Missing data"), QStringLiteral("error_outline")),
                          new StatusChip(theme.scheme.outline, QStringLiteral("Not started"))}));
    // Each icon carries a different mark: a small count, a dot, a flash, and a count of 120 to
    // show how a badge copes with three digits.
    chips->addWidget(widgetKitScreenshotRow({new DecoratedIcon(QStringLiteral("chat"), 24, theme.scheme.onSurfaceVariant, {.badge = 3}),
                          new DecoratedIcon(QStringLiteral("how_to_vote"), 24, theme.scheme.onSurfaceVariant, {.dot = true}),
                          new DecoratedIcon(QStringLiteral("backup"), 24, theme.scheme.onSurfaceVariant, {.flash = true}),
                          new DecoratedIcon(QStringLiteral("task_alt"), 24, theme.scheme.onSurfaceVariant, {.badge = 120})}));
    body->addWidget(chips);

    auto* form = new SectionCard(QStringLiteral("Inputs and actions"), {.icon = QStringLiteral("edit_note")});
    auto* field = new QLineEdit(QStringLiteral("I-ABCD"));
    auto* filled = new QPushButton(QStringLiteral("Use configuration"));
    // The button's style is chosen by a dynamic property, not by a class of its own. It is set
    // before the button is placed and shown, so no restyling is needed afterwards.
    filled->setProperty("filled", true);
    auto* outlined = new QPushButton(QStringLiteral("Sample data"));
    outlined->setProperty("outlined", true);
    form->addWidget(field);
    form->addWidget(widgetKitScreenshotRow({new QPushButton(QStringLiteral("Cancel")), filled, outlined}));
    body->addWidget(form);

    // The open section has a summary, a warning and content; the one after it stays closed with a
    // summary only, so both states can be compared.
    auto* open = new CollapsibleSection(QStringLiteral("kit-open"), QStringLiteral("Cargo"),
                                        {.icon = QStringLiteral("luggage"), .summary = QStringLiteral("2 pieces, 34 kg"),
                                         .warning = QStringLiteral("One piece has no mass"), .initiallyOpen = true});
    open->addWidget(new QLabel(QStringLiteral("Stretcher kit · 22 kg")));
    body->addWidget(open);
    body->addWidget(new CollapsibleSection(QStringLiteral("kit-closed"), QStringLiteral("Passengers"),
                                           {.icon = QStringLiteral("airline_seat_recline_normal"), .summary = QStringLiteral("None yet")}));
    body->addWidget(new EmptyHint(QStringLiteral("inbox"), QStringLiteral("Nothing waits for you.")));
    return new PageScaffold(QStringLiteral("Widget kit · ") + key(look), body);
}

} // namespace

// Besides saving the pictures, this test compares one pixel with the theme, so a look that was not
// applied at all does not pass unnoticed.
TEST(WidgetKitScreenshot, DayNightAndNvisLooksAreSaved)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // Must come before the widgets are built, because gallery and the window are meant to
        // start out in this look.
        applyDisplayTheme(look);
        auto window = UiTest::shownWindow(900, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(gallery(look));
        UiTest::pump();
        // Shown only after the page has been laid out. The second pump lets the bar appear, so it
        // is part of the picture.
        showMessage(window.get(), QStringLiteral("Saved for everybody"));
        UiTest::pump();
        const QString path = UiTest::screenshotDir() + QStringLiteral("/kit-") + key(look) + QStringLiteral(".png");
        // Checked in memory: the saved file is for review and may be rewritten by a parallel run.
        const QImage shot = window->grab().toImage();
        ASSERT_TRUE(shot.save(path)) << path.toStdString();

        // The look shows: the page background is the scheme's surface (dimmed once more in NVIS).
        const QColor corner = shot.pixelColor(5, 80); // page margin beside the first card
        // The expected colour is built afresh from the look, independently of what the window
        // drew.
        const QColor surface = buildDisplayTheme(look).scheme.surface;
        // A surface with a red part of 0.10 is therefore expected as 0.055 in NVIS and as 0.10 in
        // the other two looks.
        const double scale = look == ResolvedDisplay::nvis ? 0.55 : 1.0;
        // Red stands in for the whole colour. The tolerance of 0.02 is about five steps of 255,
        // enough for rounding in the dimming and the grab.
        EXPECT_NEAR(corner.redF(), surface.redF() * scale, 0.02) << key(look).toStdString();
    }
    // The loop ends on NVIS, so night has to be put back, or later tests in the same process would
    // start with the dimmed look.
    applyDisplayTheme(ResolvedDisplay::night);
}
