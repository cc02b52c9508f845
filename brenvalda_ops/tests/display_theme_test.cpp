#include "ui/theme/display_theme.h"
#include "ui/theme/nvis_filter.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/section_card.h"
#include "ui_test_support.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

TEST(DisplayTheme, StatusColoursPerLook)
{
    EXPECT_EQ(DisplayLook::of(ResolvedDisplay::day).ok, QColor::fromRgba(0xFF15803D));
    EXPECT_EQ(DisplayLook::of(ResolvedDisplay::day).warn, QColor::fromRgba(0xFFB45309));
    EXPECT_EQ(DisplayLook::of(ResolvedDisplay::day).bad, QColor::fromRgba(0xFFC62828));
    EXPECT_EQ(DisplayLook::of(ResolvedDisplay::night).ok, QColor::fromRgba(0xFF3BE07A));
    EXPECT_EQ(DisplayLook::of(ResolvedDisplay::night).bad, QColor::fromRgba(0xFFFF4D4F));
    // NVIS: the night colours at 85 %.
    EXPECT_EQ(DisplayLook::of(ResolvedDisplay::nvis).ok.name(), QStringLiteral("#32be68"));
    EXPECT_EQ(DisplayLook::of(ResolvedDisplay::nvis).warn.name(), QStringLiteral("#d97534"));
    EXPECT_EQ(DisplayLook::of(ResolvedDisplay::nvis).bad.name(), QStringLiteral("#d94143"));
}

TEST(DisplayTheme, NvisSchemeIsTheDimmedNightScheme)
{
    const ColorScheme& night = buildDisplayTheme(ResolvedDisplay::night).scheme;
    const ColorScheme& nvis = buildDisplayTheme(ResolvedDisplay::nvis).scheme;
    EXPECT_EQ(nvis.onSurface.name(), QStringLiteral("#d9d9d9"));
    EXPECT_EQ(nvis.primary, NvisPalette::dim(night.primary));
    EXPECT_EQ(nvis.surface, NvisPalette::dim(night.surface));
    EXPECT_EQ(nvis.shadow, night.shadow);
    EXPECT_EQ(nvis.scrim, night.scrim);
    // Dimming keeps the opacity.
    EXPECT_EQ(NvisPalette::dim(QColor::fromRgba(0x80FFFFFF)).alpha(), 0x80);
}

TEST(DisplayTheme, AppliedLookReachesPaletteStyleSheetAndWidgets)
{
    applyDisplayTheme(ResolvedDisplay::day);
    auto window = UiTest::shownWindow(200, 100);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgb(0xF4F5F7));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#15803d")));
    EXPECT_EQ(displayThemeOf(window.get()).resolved, ResolvedDisplay::day);
    applyDisplayTheme(ResolvedDisplay::night);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgb(0x16181C));
    EXPECT_EQ(displayThemeOf(window.get()).resolved, ResolvedDisplay::night);
    EXPECT_FALSE(qApp->styleSheet().contains(QStringLiteral("#15803d")));
}

TEST(DisplayTheme, TheFirstLookGivesItsFontToWindowsMadeBeforeIt)
{
    // As at the program's start: the main window and what it holds exist before the first
    // look, with the platform's font, and the event loop is not running yet.
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 9));
    qApp->setProperty("brenvaldaDisplay", QVariant());
    qApp->setStyleSheet(QString());
    QWidget window;
    auto* label = new QLabel(QStringLiteral("Not reached"), &window);
    applyDisplayTheme(ResolvedDisplay::night);
    EXPECT_EQ(window.font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(label->font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(label->font().pixelSize(), 14);
    QApplication::setFont(before);
}

TEST(DisplayTheme, EntryAndCardLabelsTakeTheirSizesWhereverTheyMove)
{
    applyDisplayTheme(ResolvedDisplay::night);
    auto window = UiTest::shownWindow(400, 300);
    auto* layout = new QVBoxLayout(window.get());
    auto* card = new SectionCard(QStringLiteral("Base"), {}, window.get());
    // Made in the card, then moved into its body, as pages build their lists.
    auto* entry = new ListEntry(QStringLiteral("Activity"), {.subtitle = QStringLiteral("Folder")}, card);
    auto* dense = new ListEntry(QStringLiteral("Dense"), {.subtitle = QStringLiteral("Small"), .dense = true}, card);
    card->addWidget(entry);
    card->addWidget(dense);
    layout->addWidget(card);
    QApplication::processEvents();
    struct Case {
        QLabel* label;
        int pixels;
        int weight;
    };
    const QLabel* cardTitle = card->findChild<QLabel*>(QStringLiteral("section-title"));
    ASSERT_NE(cardTitle, nullptr);
    EXPECT_EQ(cardTitle->font().weight(), 600);
    EXPECT_EQ(cardTitle->font().pixelSize(), 16);
    for (const Case& c : {Case{entry->titleLabel(), 16, 400}, Case{entry->subtitleLabel(), 14, 400},
                          Case{dense->titleLabel(), 14, 400}, Case{dense->subtitleLabel(), 12, 400}}) {
        EXPECT_EQ(c.label->font().pixelSize(), c.pixels) << c.label->text().toStdString();
        EXPECT_EQ(c.label->font().weight(), c.weight) << c.label->text().toStdString();
    }
    // A label of the same name elsewhere keeps the application's size.
    auto* other = new QLabel(QStringLiteral("Elsewhere"), window.get());
    other->setObjectName(QStringLiteral("entry-title"));
    layout->addWidget(other);
    other->show();
    QApplication::processEvents();
    EXPECT_EQ(other->font().pixelSize(), 14);
}

// Labels anywhere in a card lose their frame there, and only there; the text of an error
// message is white, that of another message is not.
TEST(DisplayTheme, CardLabelsAndErrorMessagesKeepTheirLook)
{
    applyDisplayTheme(ResolvedDisplay::night);
    auto window = UiTest::shownWindow(400, 300);
    auto* layout = new QVBoxLayout(window.get());
    auto* card = new CardFrame(window.get());
    auto* nested = new QWidget(card);
    auto* inCard = new QLabel(QStringLiteral("In a card"), nested);
    auto* outside = new QLabel(QStringLiteral("Outside"), window.get());
    for (QLabel* label : {inCard, outside}) label->setFrameShape(QFrame::Box);
    layout->addWidget(card);
    layout->addWidget(outside);
    UiTest::pump();
    EXPECT_EQ(inCard->contentsRect(), inCard->rect());
    EXPECT_NE(outside->contentsRect(), outside->rect());

    for (const bool error : {false, true}) {
        showMessage(outside, QStringLiteral("Saved"), {.error = error});
        UiTest::pump();
        const auto* text = MessageBar::of(outside)->findChild<QLabel*>(QStringLiteral("message-text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->palette().color(QPalette::WindowText) == QColor(Qt::white), error);
    }
}

TEST(NvisFilter, CoversEveryWindowAndScalesColoursBy055)
{
    applyDisplayTheme(ResolvedDisplay::night);
    auto window = UiTest::shownWindow(120, 80);
    auto* content = new QWidget(window.get());
    content->setGeometry(0, 0, 120, 80);
    content->setStyleSheet(QStringLiteral("background: white;"));
    content->show();
    EXPECT_EQ(NvisFilter::layerOf(window.get()), nullptr);

    applyDisplayTheme(ResolvedDisplay::nvis);
    UiTest::pump();
    QWidget* layer = NvisFilter::layerOf(window.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->geometry(), window->rect());

    // White under the filter reads as 55 % grey.
    const QImage shot = window->grab().toImage();
    const QColor seen = shot.pixelColor(60, 40);
    EXPECT_NEAR(seen.redF(), 0.55, 0.01);
    EXPECT_NEAR(seen.greenF(), 0.55, 0.01);

    // A child raised later stays under the filter; a resize keeps it covering the window.
    auto* late = new QWidget(window.get());
    late->show();
    late->raise();
    window->resize(300, 200);
    UiTest::pump();
    EXPECT_EQ(window->children().last(), layer);
    EXPECT_EQ(layer->geometry(), window->rect());

    // Dialogs opened while NVIS is on are covered too.
    QDialog dialog(window.get());
    dialog.show();
    UiTest::pump();
    EXPECT_NE(NvisFilter::layerOf(&dialog), nullptr);

    // A widget shown on its own for a moment and then put into the window keeps no filter of
    // its own, which would dim it twice.
    auto* stray = new QWidget;
    stray->show();
    UiTest::pump();
    ASSERT_NE(NvisFilter::layerOf(stray), nullptr);
    stray->setParent(window.get());
    stray->show();
    UiTest::pump();
    EXPECT_EQ(NvisFilter::layerOf(stray), nullptr);

    applyDisplayTheme(ResolvedDisplay::day);
    UiTest::pump();
    EXPECT_EQ(NvisFilter::layerOf(window.get()), nullptr);
    EXPECT_EQ(NvisFilter::layerOf(&dialog), nullptr);
}

// A colour as text reads on every surface of every look, and a fill gets the text that reads on it.
TEST(DisplayTheme, TextColoursReadOnTheLooksSurfaces)
{
    const auto ratio = [](const QColor& a, const QColor& b) {
        const auto lum = [](const QColor& c) {
            const auto ch = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
        };
        const double la = lum(a), lb = lum(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        SCOPED_TRACE(static_cast<int>(look));
        const DisplayTheme& theme = buildDisplayTheme(look);
        // Night colours on the day's white, pale and dark ones, and one that already reads.
        for (QRgb colour : {0xFFFF8A3Du, 0xFF3BE07Au, 0xFFFFB547u, 0xFF90A4AEu, 0xFF1565C0u, 0xFFB91C1Cu, 0xFFFFFFFFu}) {
            const QColor text = legibleText(QColor::fromRgba(colour), theme);
            for (const QColor& ground : {theme.scheme.surface, theme.scheme.surfaceContainerLow, theme.scheme.surfaceContainerLowest})
                EXPECT_GE(ratio(text, ground), 4.5) << qPrintable(QColor::fromRgba(colour).name()) << " as " << qPrintable(text.name());
        }
        EXPECT_EQ(legibleText(theme.scheme.onSurface, theme), theme.scheme.onSurface) << "a colour that reads is kept";
        for (const QColor& fill : {theme.look.ok, theme.look.warn, theme.look.bad, theme.scheme.primary})
            EXPECT_GE(ratio(readableOn(fill), fill), 4.5) << qPrintable(fill.name());
    }
}

// The keyboard's focus on a filled button shows in every look: its ring is not the button's own
// colour, and the button keeps its size.
TEST(DisplayTheme, KeyboardFocusOnAFilledButtonShowsInEveryLook)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        SCOPED_TRACE(static_cast<int>(look));
        applyDisplayTheme(look);
        auto window = UiTest::shownWindow(240, 120);
        auto* button = new QPushButton(QStringLiteral("Sign in"), window.get());
        button->setProperty("filled", true);
        auto* other = new QPushButton(QStringLiteral("Other"), window.get());
        other->move(0, 60);
        button->show();
        other->show();
        window->activateWindow();
        UiTest::pump();
        other->setFocus(Qt::TabFocusReason);
        UiTest::pump();
        const QSize unfocused = button->sizeHint();
        const QImage plain = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        UiTest::pump();
        const QImage focused = button->grab().toImage();
        EXPECT_EQ(button->sizeHint(), unfocused);
        const QColor fill = buildDisplayTheme(look).scheme.primary;
        // Half way up the left edge, just inside the rounded corners: the ring, not the fill.
        const QPoint edge(1, focused.height() / 2);
        EXPECT_EQ(plain.pixelColor(edge).rgb(), fill.rgb()) << "the button is filled to its edge";
        const QColor ring = focused.pixelColor(edge);
        const int distance = std::abs(ring.red() - fill.red()) + std::abs(ring.green() - fill.green()) +
                             std::abs(ring.blue() - fill.blue());
        EXPECT_GT(distance, 120) << qPrintable(ring.name()) << " on " << qPrintable(fill.name());
    }
    applyDisplayTheme(ResolvedDisplay::night);
}
