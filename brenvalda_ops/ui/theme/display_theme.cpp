#include "ui/theme/display_theme.h"

#include "ui/theme/look_changes.h"
#include "ui/theme/nvis_filter.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QColor rgb(QRgb value) { return QColor::fromRgb(value); }

ColorScheme dayScheme()
{
    ColorScheme s;
    s.primary = rgb(0x15803D); s.onPrimary = rgb(0xFFFFFF);
    s.primaryContainer = rgb(0xD7EEDF); s.onPrimaryContainer = rgb(0x1B1F24);
    s.secondary = rgb(0x15803D); s.onSecondary = rgb(0xFFFFFF);
    s.secondaryContainer = rgb(0xDDE1E8); s.onSecondaryContainer = rgb(0x1B1F24);
    s.tertiary = rgb(0x15803D); s.onTertiary = rgb(0xFFFFFF);
    s.error = rgb(0xC62828); s.onError = rgb(0xFFFFFF);
    s.errorContainer = rgb(0xFAD4D4); s.onErrorContainer = rgb(0x5A0F0F);
    s.surface = rgb(0xF4F5F7); s.onSurface = rgb(0x1B1F24);
    s.surfaceContainerLowest = rgb(0xFFFFFF); s.surfaceContainerLow = rgb(0xFFFFFF);
    s.surfaceContainer = rgb(0xFFFFFF); s.surfaceContainerHigh = rgb(0xECEEF2);
    s.surfaceContainerHighest = rgb(0xDDE1E8);
    s.onSurfaceVariant = rgb(0x59616D); s.outline = rgb(0x858C97); s.outlineVariant = rgb(0xCDD2DA);
    s.shadow = rgb(0x000000); s.scrim = rgb(0x000000);
    s.inverseSurface = rgb(0x1B1F24); s.onInverseSurface = rgb(0xF4F5F7); s.inversePrimary = rgb(0x86E0A6);
    return s;
}

ColorScheme nightScheme()
{
    ColorScheme s;
    s.primary = rgb(0x3BE07A); s.onPrimary = rgb(0x04210F);
    s.primaryContainer = rgb(0x1F4D33); s.onPrimaryContainer = rgb(0xD1FADF);
    s.secondary = rgb(0x3BE07A); s.onSecondary = rgb(0x04210F);
    s.secondaryContainer = rgb(0x2A2E35); s.onSecondaryContainer = rgb(0xFFFFFF);
    s.tertiary = rgb(0xA9B4C6); s.onTertiary = rgb(0x1B2230);
    s.error = rgb(0xFF4D4F); s.onError = rgb(0x000000);
    s.errorContainer = rgb(0x7A1D1F); s.onErrorContainer = rgb(0xFFDAD9);
    s.surface = rgb(0x16181C); s.onSurface = rgb(0xFFFFFF);
    s.surfaceContainerLowest = rgb(0x101215); s.surfaceContainerLow = rgb(0x1A1D21);
    s.surfaceContainer = rgb(0x1E2126); s.surfaceContainerHigh = rgb(0x1E2126);
    s.surfaceContainerHighest = rgb(0x2A2E35);
    s.onSurfaceVariant = rgb(0xA7ADB8); s.outline = rgb(0x6B7280); s.outlineVariant = rgb(0x3A3F48);
    s.shadow = rgb(0x000000); s.scrim = rgb(0x000000);
    s.inverseSurface = rgb(0xE5E7EB); s.onInverseSurface = rgb(0x16181C); s.inversePrimary = rgb(0x15803D);
    return s;
}

// Every role but shadow and scrim dimmed.
ColorScheme nvisScheme()
{
    ColorScheme s = nightScheme();
    QColor* roles[] = {&s.primary, &s.onPrimary, &s.primaryContainer, &s.onPrimaryContainer,
                       &s.secondary, &s.onSecondary, &s.secondaryContainer, &s.onSecondaryContainer,
                       &s.tertiary, &s.onTertiary, &s.error, &s.onError, &s.errorContainer,
                       &s.onErrorContainer, &s.surface, &s.onSurface, &s.surfaceContainerLowest,
                       &s.surfaceContainerLow, &s.surfaceContainer, &s.surfaceContainerHigh,
                       &s.surfaceContainerHighest, &s.onSurfaceVariant, &s.outline,
                       &s.outlineVariant, &s.inverseSurface, &s.onInverseSurface, &s.inversePrimary};
    for (QColor* role : roles) *role = NvisPalette::dim(*role);
    return s;
}

DisplayTheme makeTheme(ResolvedDisplay resolved)
{
    DisplayTheme t;
    t.resolved = resolved;
    t.look = DisplayLook::of(resolved);
    t.dark = resolved != ResolvedDisplay::day;
    switch (resolved) {
    case ResolvedDisplay::day: t.scheme = dayScheme(); break;
    case ResolvedDisplay::night: t.scheme = nightScheme(); break;
    case ResolvedDisplay::nvis: t.scheme = nvisScheme(); break;
    }
    return t;
}

constexpr const char* kThemeProperty = "brenvaldaDisplay";

double relativeLuminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

const DisplayLook& DisplayLook::of(ResolvedDisplay resolved)
{
    static const DisplayLook day{ResolvedDisplay::day, rgb(0x15803D), rgb(0xB45309), rgb(0xC62828), rgb(0x1565C0)};
    static const DisplayLook night{ResolvedDisplay::night, rgb(0x3BE07A), rgb(0xFF8A3D), rgb(0xFF4D4F), rgb(0x64B5F6)};
    static const DisplayLook nvis{ResolvedDisplay::nvis, NvisPalette::dim(night.ok), NvisPalette::dim(night.warn),
                                  NvisPalette::dim(night.bad), NvisPalette::dim(night.info)};
    switch (resolved) {
    case ResolvedDisplay::day: return day;
    case ResolvedDisplay::night: return night;
    case ResolvedDisplay::nvis: return nvis;
    }
    return night;
}

namespace NvisPalette {

QColor dim(const QColor& colour)
{
    QColor out = QColor::fromRgbF(colour.redF() * 0.85f, colour.greenF() * 0.85f,
                                  colour.blueF() * 0.85f, colour.alphaF());
    return out;
}

} // namespace NvisPalette

const DisplayTheme& buildDisplayTheme(ResolvedDisplay resolved)
{
    static const DisplayTheme day = makeTheme(ResolvedDisplay::day);
    static const DisplayTheme night = makeTheme(ResolvedDisplay::night);
    static const DisplayTheme nvis = makeTheme(ResolvedDisplay::nvis);
    switch (resolved) {
    case ResolvedDisplay::day: return day;
    case ResolvedDisplay::night: return night;
    case ResolvedDisplay::nvis: return nvis;
    }
    return night;
}

QPalette DisplayTheme::palette() const
{
    const ColorScheme& s = scheme;
    QPalette p;
    p.setColor(QPalette::Window, s.surface);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.surfaceContainerLowest);
    p.setColor(QPalette::AlternateBase, s.surfaceContainerLow);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Button, s.surfaceContainerHigh);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(QPalette::Light, s.surfaceContainerHighest);
    p.setColor(QPalette::Midlight, s.outlineVariant);
    p.setColor(QPalette::Mid, s.outline);
    p.setColor(QPalette::Dark, s.outline);
    p.setColor(QPalette::Shadow, s.shadow);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, withOpacity(s.onSurface, 0.38));
    return p;
}

namespace displayThemeSheet {

// Appends "selector { body }" lines to one style sheet.
struct Rules {
    QString out;
    void operator()(const QString& selector, const QString& body)
    {
        out += selector + QStringLiteral(" { ") + body + QStringLiteral(" }\n");
    }
};

// The window, tool tips and the text styles.
void textRules(Rules& rule, const ColorScheme& s)
{
    const QString on = cssColour(s.onSurface);
    const QString muted = cssColour(s.onSurfaceVariant);
    rule("QMainWindow, QDialog, QStackedWidget#page-stack", QStringLiteral("background: %1; color: %2;").arg(cssColour(s.surface), on));
    rule("QToolTip", QStringLiteral("background: %1; color: %2; border: none; padding: 6px 8px; border-radius: 4px;")
                         .arg(cssColour(s.inverseSurface), cssColour(s.onInverseSurface)));

    // Text styles.
    rule("QLabel[textStyle=\"headlineSmall\"]", "font-size: 24px; font-weight: 400;");
    rule("QLabel[textStyle=\"titleLarge\"]", "font-size: 22px; font-weight: 400;");
    rule("QLabel[textStyle=\"titleMedium\"]", "font-size: 16px; font-weight: 500;");
    rule("QLabel[textStyle=\"titleSmall\"]", "font-size: 14px; font-weight: 500;");
    rule("QLabel[textStyle=\"labelLarge\"]", "font-size: 14px; font-weight: 500;");
    rule("QLabel[textStyle=\"labelSmall\"]", "font-size: 11px; font-weight: 500;");
    rule("QLabel[textStyle=\"bodySmall\"]", "font-size: 12px;");
    rule("QLabel[muted=\"true\"]", QStringLiteral("color: %1;").arg(muted));
    // A refusal or failure said in place (a sign-in that failed, a file that could not be moved).
    rule("QLabel[error=\"true\"]", QStringLiteral("color: %1;").arg(cssColour(s.error)));
}

// Navigation bars, title bars and cards.
void barAndCardRules(Rules& rule, const ColorScheme& s)
{
    const QString on = cssColour(s.onSurface);
    const QString muted = cssColour(s.onSurfaceVariant);
    // Navigation bars.
    rule("QWidget#side-bar, QWidget#bottom-bar", QStringLiteral("background: %1;").arg(cssColour(s.surfaceContainer)));
    rule("QLabel#nav-label", QStringLiteral("color: %1; background: transparent;").arg(muted));
    rule("QWidget[selected=\"true\"] QLabel#nav-label", QStringLiteral("color: %1;").arg(on));
    rule("QFrame#side-bar-divider", QStringLiteral("background: %1; border: none; max-height: 1px; margin: 0px 12px;").arg(cssColour(s.outlineVariant)));

    // Title bars.
    rule("QWidget#title-bar", QStringLiteral("background: %1; color: %2;").arg(cssColour(s.surface), on));

    // Cards: no elevation, 6 apart vertically, corners of 14, outline-variant border.
    // By class: an attribute in a selector is asked of every widget it may match, and on the
    // left of a descendant rule of every parent of every label.
    rule("CardFrame", QStringLiteral("background: %1; border: 1px solid %2; border-radius: 14px; margin: 6px 0px;")
                          .arg(cssColour(s.surfaceContainerLow), cssColour(s.outlineVariant)));
    rule("CardFrame QLabel", "background: transparent; border: none;");
}

// List entries and section cards: their labels' sizes and weights (a sheet of each label's own
// would style the label again every time it moves to another parent). Last: of rules as
// specific, the later holds.
void entryRules(Rules& rule)
{
    rule("ListEntry > QLabel#entry-title", "font-size: 16px;");
    rule("ListEntry[dense=\"true\"] > QLabel#entry-title", "font-size: 14px;");
    rule("ListEntry > QLabel#entry-subtitle", "font-size: 14px;");
    rule("ListEntry[dense=\"true\"] > QLabel#entry-subtitle", "font-size: 12px;");
    rule("SectionCard > QWidget#section-header > QLabel#section-title", "font-weight: 600;");
}

// Input fields and their labels.
void fieldRules(Rules& rule, const ColorScheme& s)
{
    const QString muted = cssColour(s.onSurfaceVariant);
    // Input fields: dense and outlined.
    // The text colour comes from the palette: a colour set here would draw the placeholder at
    // half of it, too faint in the day look, instead of the palette's placeholder colour.
    rule("QLineEdit, QPlainTextEdit, QTextEdit, QDoubleSpinBox, QSpinBox, QComboBox",
         QStringLiteral("background: transparent; border: 1px solid %1; border-radius: 4px; padding: 5px 8px;"
                        " selection-background-color: %2; selection-color: %3;")
             .arg(cssColour(s.outline), cssColour(s.primary), cssColour(s.onPrimary)));
    rule("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QDoubleSpinBox:focus",
         QStringLiteral("border: 2px solid %1; padding: 4px 7px;").arg(cssColour(s.primary)));
    // A field that can only be read is drawn as text, not as an empty box waiting for input.
    rule("QLineEdit:read-only", "border-color: transparent;");
    rule("QLineEdit:disabled, QPlainTextEdit:disabled", QStringLiteral("color: %1; border-color: %2;")
                                                             .arg(cssColour(withOpacity(s.onSurface, 0.38)), cssColour(s.outlineVariant)));
    rule("QLabel[fieldHelper=\"true\"]", QStringLiteral("color: %1; font-size: 12px; padding-left: 12px;").arg(muted));
    rule("QLabel[fieldHelper=\"true\"][fieldWarning=\"true\"]", QStringLiteral("color: %1;").arg(cssColour(s.error)));
    rule("QLabel[fieldLabel=\"true\"]", QStringLiteral("color: %1; font-size: 12px;").arg(muted));
}

// Buttons, tool buttons and chosen toggles.
void buttonRules(Rules& rule, const ColorScheme& s, const DisplayTheme& theme)
{
    const QString on = cssColour(s.onSurface);
    // Buttons: text buttons by default, filled and outlined on request.
    // A text button's label is the primary colour, a shade deeper where that would not read on
    // the look's surfaces (the day's green is made for fills).
    rule("QPushButton", QStringLiteral("background: transparent; color: %1; border: none; border-radius: 18px;"
                                       " padding: 8px 14px; font-weight: 500;").arg(cssColour(legibleText(s.primary, theme))));
    rule("QPushButton:hover", QStringLiteral("background: %1;").arg(cssColour(withOpacity(s.primary, 0.08))));
    rule("QPushButton:disabled", QStringLiteral("color: %1;").arg(cssColour(withOpacity(s.onSurface, 0.38))));
    rule("QPushButton[filled=\"true\"]", QStringLiteral("background: %1; color: %2;").arg(cssColour(s.primary), cssColour(s.onPrimary)));
    rule("QPushButton[filled=\"true\"]:disabled", QStringLiteral("background: %1; color: %2;")
                                                      .arg(cssColour(withOpacity(s.onSurface, 0.12)), cssColour(withOpacity(s.onSurface, 0.38))));
    rule("QPushButton[outlined=\"true\"]", QStringLiteral("border: 1px solid %1;").arg(cssColour(s.outline)));
    // What ends or alarms is red: a tonal red button, or the full red when filled.
    rule("QPushButton[danger=\"true\"]", QStringLiteral("background: %1; color: %2;").arg(cssColour(s.errorContainer), cssColour(s.onErrorContainer)));
    rule("QPushButton[danger=\"true\"][filled=\"true\"]", QStringLiteral("background: %1; color: %2;").arg(cssColour(s.error), cssColour(s.onError)));
    rule("QPushButton[danger=\"true\"]:disabled", QStringLiteral("background: %1; color: %2;")
                                                   .arg(cssColour(withOpacity(s.onSurface, 0.12)), cssColour(withOpacity(s.onSurface, 0.38))));
    rule("QToolButton", QStringLiteral("background: transparent; border: none; border-radius: 20px; padding: 6px; color: %1;").arg(on));
    rule("QToolButton:hover", QStringLiteral("background: %1;").arg(cssColour(withOpacity(s.onSurface, 0.08))));
    // Chips, segments and toggles: the chosen one is filled, so that it never reads like the
    // others; a locked one keeps a fill of its own, so that a locked form still shows its choices.
    rule("QPushButton:checked, QToolButton:checked, QPushButton[filled=\"true\"]:checked",
         QStringLiteral("background: %1; color: %2;").arg(cssColour(s.primary), cssColour(s.onPrimary)));
    rule("QPushButton:checked:hover, QToolButton:checked:hover", QStringLiteral("background: %1;").arg(cssColour(s.primary)));
    rule("QPushButton:checked:disabled, QToolButton:checked:disabled",
         QStringLiteral("background: %1; color: %2;").arg(cssColour(withOpacity(s.onSurface, 0.26)), cssColour(withOpacity(s.onSurface, 0.62))));
}

// The map's search box, the message bar, sheets and dialogs.
void surfaceRules(Rules& rule, const ColorScheme& s)
{
    // The map's search box stands on the map: on a surface of its own, whatever the tiles show.
    rule("QFrame#place-search", QStringLiteral("background: %1; border: 1px solid %2; border-radius: 12px;")
                                    .arg(cssColour(s.surfaceContainerLowest), cssColour(s.outlineVariant)));

    // Message bar: inverse colours, red for errors.
    rule("QFrame#message-bar", QStringLiteral("background: %1; border-radius: 4px;").arg(cssColour(s.inverseSurface)));
    rule("QFrame#message-bar QLabel", QStringLiteral("color: %1; background: transparent; font-size: 14px;").arg(cssColour(s.onInverseSurface)));
    rule("QFrame#message-bar[error=\"true\"]", QStringLiteral("background: %1;").arg(cssColour(kAlertRed)));
    rule("QFrame#message-bar[error=\"true\"] > QLabel", "color: white;");

    // Bottom sheets and dialogs.
    rule("QFrame#bottom-sheet-panel", QStringLiteral("background: %1; border-top-left-radius: 28px; border-top-right-radius: 28px;")
                                          .arg(cssColour(s.surfaceContainerLow)));
    rule("QFrame#drag-handle", QStringLiteral("background: %1; border-radius: 2px;").arg(cssColour(withOpacity(s.onSurfaceVariant, 0.4))));
    rule("QDialog", QStringLiteral("background: %1;").arg(cssColour(s.surfaceContainerHigh)));
}

// The keyboard focus ring and the scroll bars.
void focusAndScrollRules(Rules& rule, const ColorScheme& s)
{
    const QString on = cssColour(s.onSurface);
    // Keyboard focus: a ring in the primary colour, the button keeping its size.
    rule("QPushButton:focus", QStringLiteral("border: 2px solid %1; padding: 6px 12px;").arg(cssColour(s.primary)));
    rule("QPushButton[outlined=\"true\"]:focus", "padding: 7px 13px;");
    // A filled button is the primary colour itself: its ring takes the text colour of the page.
    rule("QPushButton[filled=\"true\"]:focus", QStringLiteral("border-color: %1;").arg(on));
    rule("QToolButton:focus", QStringLiteral("border: 2px solid %1; padding: 4px;").arg(cssColour(s.primary)));

    rule("QScrollArea, QScrollArea > QWidget > QWidget#scroll-content", "background: transparent; border: none;");
    rule("QScrollBar:vertical", "background: transparent; width: 8px; margin: 0;");
    rule("QScrollBar::handle:vertical", QStringLiteral("background: %1; border-radius: 4px; min-height: 24px;").arg(cssColour(s.outlineVariant)));
    rule("QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical", "height: 0;");
    rule("QScrollBar:horizontal", "background: transparent; height: 8px; margin: 0;");
    rule("QScrollBar::handle:horizontal", QStringLiteral("background: %1; border-radius: 4px; min-width: 24px;").arg(cssColour(s.outlineVariant)));
    rule("QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal", "width: 0;");
}

} // namespace displayThemeSheet

QString DisplayTheme::styleSheet() const
{
    displayThemeSheet::Rules rule;
    displayThemeSheet::textRules(rule, scheme);
    displayThemeSheet::barAndCardRules(rule, scheme);
    displayThemeSheet::fieldRules(rule, scheme);
    displayThemeSheet::buttonRules(rule, scheme, *this);
    displayThemeSheet::surfaceRules(rule, scheme);
    displayThemeSheet::focusAndScrollRules(rule, scheme);
    displayThemeSheet::entryRules(rule);
    return rule.out;
}

namespace {
// The one family of every look.
const QString& displayFamily()
{
    static const QString family = QStringLiteral("Liberation Sans");
    return family;
}
} // namespace

void makeShellFonts()
{
    // Pixel size and weight: the body, the rail's labels and marks, titles and the cards'
    // headings.
    static constexpr std::pair<int, int> kFonts[] = {{14, 400}, {11, 500}, {11, 700}, {14, 500}, {16, 400}, {16, 600}, {22, 400}};
    QString printable;
    for (char c = ' '; c <= '~'; ++c) printable += QLatin1Char(c);
    QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    for (const auto& [pixels, weight] : kFonts) {
        QFont font(displayFamily());
        font.setPixelSize(pixels);
        font.setWeight(static_cast<QFont::Weight>(weight));
        painter.setFont(font);
        painter.drawText(0, 24, printable);
    }
}

void applyDisplayTheme(ResolvedDisplay resolved)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    const QVariant current = app->property(kThemeProperty);
    if (current.isValid() && current.toInt() == static_cast<int>(resolved)) return;
    const DisplayTheme& theme = buildDisplayTheme(resolved);
    // The style and the font are the same in every look: set once, as each restyles every
    // widget again (and under a style sheet the style no longer reads as Fusion).
    if (!current.isValid()) {
        if (app->style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
            app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QFont font(displayFamily());
        font.setPixelSize(14);
        app->setFont(font);
        // Before the event loop runs, the application tells no widget of its new font: the
        // windows made already (the main window, what it holds) would keep the platform's
        // font and load a second family for it.
        QEvent fontChange(QEvent::ApplicationFontChange);
        for (QWidget* window : QApplication::topLevelWidgets()) QCoreApplication::sendEvent(window, &fontChange);
    }
    app->setProperty(kThemeProperty, static_cast<int>(resolved));
    app->setPalette(theme.palette());
    app->setStyleSheet(theme.styleSheet());
    NvisFilter::setActive(resolved == ResolvedDisplay::nvis);
    Q_EMIT LookChanges::instance().changed(resolved);
}

const DisplayTheme& displayThemeOf(const QWidget*)
{
    if (QCoreApplication::instance()) {
        const QVariant mark = QCoreApplication::instance()->property(kThemeProperty);
        if (mark.isValid()) return buildDisplayTheme(static_cast<ResolvedDisplay>(mark.toInt()));
    }
    return buildDisplayTheme(ResolvedDisplay::night);
}

QColor readableOn(const QColor& fill)
{
    const double l = relativeLuminance(fill);
    // Contrast with white is 1.05 / (l + 0.05), with black (l + 0.05) / 0.05.
    return 1.05 / (l + 0.05) >= (l + 0.05) / 0.05 ? QColor(Qt::white) : QColor(Qt::black);
}

namespace {
// The colour moved toward white or black in steps until reads is true of it.
template <typename Reads>
QColor movedUntil(const QColor& colour, const QColor& towards, Reads reads)
{
    if (reads(colour)) return colour;
    QColor out = colour;
    for (int step = 1; step <= 20 && !reads(out); ++step) {
        const double t = step / 20.0;
        out = QColor::fromRgbF(colour.redF() + (towards.redF() - colour.redF()) * t, colour.greenF() + (towards.greenF() - colour.greenF()) * t,
                               colour.blueF() + (towards.blueF() - colour.blueF()) * t, colour.alphaF());
    }
    return out;
}
} // namespace

QColor legibleText(const QColor& colour, const DisplayTheme& theme)
{
    const ColorScheme& s = theme.scheme;
    const QColor grounds[] = {s.surface, s.surfaceContainerLow, s.surfaceContainer, s.surfaceContainerLowest, s.surfaceContainerHigh,
                              s.surfaceContainerHighest};
    // With a little to spare, for a faint tint of a status colour under the text.
    return movedUntil(colour, theme.dark ? QColor(Qt::white) : QColor(Qt::black), [&](const QColor& c) {
        return std::all_of(std::begin(grounds), std::end(grounds), [&](const QColor& g) { return contrast(c, g) >= 5.0; });
    });
}

QColor legibleOn(const QColor& colour, const QColor& ground)
{
    return movedUntil(colour, readableOn(ground), [&](const QColor& c) { return contrast(c, ground) >= 5.0; });
}

QColor legibleText(const QColor& colour) { return legibleText(colour, displayThemeOf(nullptr)); }

QFont scaledFont(QFont font, double factor)
{
    if (font.pixelSize() > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
    else if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}
