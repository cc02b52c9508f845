#pragma once

// Checks of what a person sees on the real widgets of a window: each text readable against
// what is painted behind it, each text whole, each chosen chip, segment or toggle unlike an
// unchosen one, each glyph in a font, each pushed page with a way back. A finding names the
// widget by the object names of its parents, so that a failure says where to look.

#include <QColor>
#include <QList>
#include <QString>

class QWidget;
struct DisplayTheme;

namespace ScreenCheck {

struct Finding {
    QString kind;  // "contrast", "clipped", "elided", "word broken", "overlap", "checked look", "glyph", "back",
                   // "unnamed"
    QString where; // class and object names of the widget and its named parents
    QString detail;
};

QString describe(const QList<Finding>& findings);

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);

// Large text (at least 24 pixels, or 18.5 bold) needs 3:1, other text 4.5:1.
bool isLargeText(const QWidget* widget);

// Where a widget sits, for the failure message.
QString where(const QWidget* widget);

// The widgets under root that a person sees now: shown, on screen in the window, not behind an
// overlay (a sheet, a panel) that lies over them.
bool seenNow(const QWidget* widget);

// Each visible text of a label, button or line edit under root, measured on the window's own
// rendering: the text drawn, then drawn without it, so that only the text's pixels count and
// what lies behind them is what is really painted there. Disabled controls are left out (their
// text is meant to recede). The NVIS filter is a uniform dimming of the whole window and is
// left out of the measure, as is the fade of a day before today: what lies under it must read.
QList<Finding> contrast(QWidget* root);

// Labels and buttons whose text does not fit (cut at a side, a word broken, a line cut off),
// and texts cut short with "…" by a widget without room for them; a widget that elides on
// purpose says so with the property "elides" or shows the whole text as its tooltip.
QList<Finding> clipping(QWidget* root);

// Each visible checkable push or tool button under root drawn in the other state: the two must
// differ over a fair part of the button. A button whose look follows its state through code
// (a handler of the click) is compared with a sibling in the other state instead.
QList<Finding> checkedLook(QWidget* root);

// Texts that lie over each other: two visible labels or buttons, neither inside the other,
// whose areas cross, as when a widget placed by hand covers its neighbour. What floats over a
// scrolled list (a floating button, a bar) is left out: the list moves under it on purpose.
QList<Finding> overlaps(QWidget* root);

// Labels painted by a widget (a pill, a badge) through the paint kit: each text must fit its
// rectangle and read against what is painted under it (or against the halo it names as its
// ground), as a label widget's text must. A widget whose picture pans (property "pans", as a
// map) may show a label partly past its edges; one under a widget that lies over it is left out.
QList<Finding> paintedLabels(QWidget* root);

// Characters of visible texts that no font of the application has (drawn as an empty box).
QList<Finding> glyphs(QWidget* root);

// Controls a person can press, type in or choose from that say nothing to a screen reader.
QList<Finding> unnamed(QWidget* root);

// The top page of every page stack under window that lies above its root has a visible
// control that goes back (or closes it).
QList<Finding> backControls(QWidget* window);

// Widgets under root that still hold a colour of the look before in a style of their own that
// the look now in force does not have: a screen that did not follow a change of the look.
QList<Finding> staleLook(QWidget* root, const DisplayTheme& before, const DisplayTheme& now);

} // namespace ScreenCheck
