/*
 * Walks a live widget tree and returns Findings about what a person could not read, tell apart,
 * name or leave. The geometry checks compare sizes and positions that Qt reports, while the colour
 * checks render parts of the window to images and compare pixels. Several of them change widgets
 * for a moment (text, icon, checked state, filter, fades) and put them back before going on, so
 * they need a shown, laid-out window and must not be cut off between change and restore. seenNow
 * decides nearly everywhere whether a widget counts, and where and describe turn the results into
 * readable lines.
 */
#include "screen_walk/screen_checks.h"

#include "support/spoken_names.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/logbook_colours.h"
#include "ui/theme/nvis_filter.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/tap_area.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QGlyphRun>
#include <QGraphicsProxyWidget>
#include <QGridLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace ScreenCheck {

namespace {

// The NVIS filter darkens everything by one factor: the measures look under it.
class FilterOff {
public:
    // Keeps the layer only if it was visible and is hidden here, so the destructor never shows a
    // filter that was off to begin with.
    explicit FilterOff(QWidget* window) : layer_(NvisFilter::layerOf(window))
    {
        if (layer_ && layer_->isVisible()) layer_->hide();
        else layer_ = nullptr;
    }
    ~FilterOff()
    {
        if (layer_) layer_->show();
    }
    // A copy would show the layer again when the copy dies, while the first guard still needs it
    // hidden.
    FilterOff(const FilterOff&) = delete;
    FilterOff& operator=(const FilterOff&) = delete;

private:
    QWidget* layer_;
};

// A day before today is faded as a whole, on purpose, as the NVIS filter dims the window: the
// measures look at what lies under the fade, so its colours must read as well as any other.
class FadesOff {
public:
    explicit FadesOff(QWidget* window)
    {
        // Takes only effects that are enabled and below full opacity. One that was already
        // disabled stays out of the list, so the destructor does not switch it on.
        for (QWidget* w : window->findChildren<QWidget*>())
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()); fade && fade->isEnabled() && fade->opacity() < 1) {
                fade->setEnabled(false);
                fades_ << fade;
            }
    }
    ~FadesOff()
    {
        for (QGraphicsOpacityEffect* fade : fades_)
            if (fade) fade->setEnabled(true);
    }
    FadesOff(const FadesOff&) = delete;
    FadesOff& operator=(const FadesOff&) = delete;

private:
    // Guarded pointers, because a widget deletes its effect with itself or when it gets another
    // one; such an entry reads as null and is passed over on restore.
    QList<QPointer<QGraphicsOpacityEffect>> fades_;
};

// The part of the window that the widget covers, in window coordinates.
QRect inWindow(const QWidget* widget)
{
    const QWidget* window = widget->window();
    // visibleRegion is in the widget's own coordinates and already lacks what parents cut off, so
    // a half-scrolled row gives just the half that shows. The bounding box can still take in spots
    // covered by something else.
    const QRect visible = widget->visibleRegion().boundingRect();
    return QRect(widget->mapTo(window, visible.topLeft()), visible.size()).intersected(window->rect());
}

// Pixel (0, 0) of the result is area.topLeft() in the window, so callers must subtract that corner
// to find a window position in the image. The area is expected in window coordinates.
QImage renderArea(QWidget* window, const QRect& area)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A picture shown by a transparent graphics view lies on the page of the window it is in.
    QColor backdrop = Qt::black;
    // Only a window embedded in a graphics scene has a proxy. The backdrop then comes from the
    // window around the first view of that scene; otherwise it stays black.
    if (QGraphicsProxyWidget* proxy = window->graphicsProxyWidget(); proxy && proxy->scene() && !proxy->scene()->views().isEmpty())
        backdrop = proxy->scene()->views().constFirst()->window()->palette().color(QPalette::Window);
    // The image starts with undefined pixels, and a window that paints no opaque background would
    // let them through into the measures.
    image.fill(backdrop);
    window->render(&image, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

int channelDistance(QRgb a, QRgb b)
{
    // The largest difference of a single channel, with alpha ignored: (10, 20, 30) against (12,
    // 50, 30) gives 30.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The colour most of the image has (colours binned to 5 bits a channel), leaving out the
// pixels of the colour given (a large text's own, which may fill most of its tight box) unless
// nearly all are of it, as where a text has the colour of what lies under it.
QRgb commonColour(const QImage& image, std::optional<QRgb> leaveOut = std::nullopt)
{
    QHash<QRgb, int> counts;
    // An image without pixels leaves this as it is, so the result is then 0, transparent black.
    QRgb best = 0;
    int bestCount = -1;
    int left = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The tolerance takes in shades close to the colour left out, while the more strongly
            // blended edge pixels of the glyphs are still counted.
            if (leaveOut && channelDistance(image.pixel(x, y), *leaveOut) < 12) {
                ++left;
                continue;
            }
            // Dropping the low three bits puts near shades in one bin, so a slight gradient does
            // not split its votes: 0x17 and 0x12 both become 0x10. The colour returned is the
            // binned one, up to 7 lower a channel than the real one.
            const QRgb p = image.pixel(x, y) & 0xFFF8F8F8;
            const int n = ++counts[p];
            if (n > bestCount) {
                bestCount = n;
                best = p;
            }
        }
    // In a box of 100 pixels, 85 left out are enough to count again with nothing left out. The
    // second call passes no colour, so it cannot recurse further.
    if (leaveOut && left * 100 >= 85 * std::max(1, int(image.width() * image.height()))) return commonColour(image);
    return best;
}

// What a widget's text is, for the checks that read it.
QString shownTextOf(const QWidget* w)
{
    // Markup must not reach the checks as if it were text: "<b>Fuel</b>" is read as "Fuel" when
    // the label would treat it as rich text.
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty()) return {};
        if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
            QTextDocument doc;
            doc.setHtml(label->text());
            return doc.toPlainText();
        }
        return label->text();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // An icon-only tool button shows its text only while it has no icon.
        if (auto* tool = qobject_cast<const QToolButton*>(w);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return {};
        // Removes an ampersand that no other follows, which is how Qt marks a shortcut letter:
        // "&Save" becomes "Save", and "A && B" becomes "A & B", as on screen.
        return QString(button->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
    }
    // displayText gives what is drawn, so a password field yields its mask characters and not what
    // was typed. An empty field counts by its placeholder.
    if (auto* line = qobject_cast<const QLineEdit*>(w)) return line->text().isEmpty() ? line->placeholderText() : line->displayText();
    return {};
}

// Widgets under root of type T that a person sees now.
template <typename T>
QList<T*> seen(QWidget* root)
{
    QList<T*> out;
    // findChildren leaves out the root, so it is tested apart; this lets a check run on a single
    // label or button.
    if (auto* self = qobject_cast<T*>(root); self && seenNow(root)) out << self;
    for (T* w : root->findChildren<T*>())
        if (seenNow(w)) out << w;
    return out;
}

bool insideScrolledArea(const QWidget* widget)
{
    // Climbs until a parent turns out to be the viewport of a scroll area. A scroll area's own
    // scroll bars and frame are not under its viewport, so they do not count as scrolled content.
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            return true;
    return false;
}

// A view whose picture moves under its edges (a map, a board scrolled by painting): a label
// there may stand partly outside, as the picture does.
bool pans(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (w->property("pans").toBool()) return true;
    return false;
}

// The mark may stand on the widget or on a parent below the window. A tooltip on the widget itself
// also counts, as a place where the whole text can be given.
bool elidesOnPurpose(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (w->property("elides").toBool()) return true;
    return !widget->toolTip().isEmpty();
}

} // namespace

// Equal lines are kept once, at their first place, so the same fault found on several like widgets
// with the same path reads as one.
QString describe(const QList<Finding>& findings)
{
    QStringList lines;
    for (const Finding& f : findings) lines << f.kind + QStringLiteral(": ") + f.where + QStringLiteral(": ") + f.detail;
    lines.removeDuplicates();
    return lines.join(u'\n');
}

// Relative luminance of an sRGB colour: each channel is made linear before it is weighed. The
// weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part, so a translucent
// colour must be blended first.
double luminance(const QColor& colour)
{
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The order of the two colours does not matter. The result runs from 1 for equal colours to 21 for
// black on white, (1 + 0.05) / (0 + 0.05).
double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isLargeText(const QWidget* widget)
{
    const QFont font = widget->font();
    // QFontInfo gives the pixel size of the font really used, also when the font was set in
    // points, where QFont::pixelSize() would answer -1. A 20 px bold text is large, a 20 px
    // regular one is not.
    const int pixels = QFontInfo(font).pixelSize();
    return pixels >= 24 || (pixels >= 18 && font.weight() >= QFont::DemiBold);
}

// Names a widget by class, the first 40 characters of its text, and up to four object names from
// the outermost to its own, such as QLabel "Fuel" page > card > title. Parents without a name, and
// Qt's internal ones, do not use up the four.
QString where(const QWidget* widget)
{
    QStringList path;
    for (const QWidget* p = widget; p && path.size() < 4; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) path.prepend(p->objectName());
    QString text = shownTextOf(widget).left(40);
    return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"") + text + QStringLiteral("\" ") +
           path.join(QStringLiteral(" > "));
}

bool seenNow(const QWidget* widget)
{
    // The cheap tests come first. A widget scrolled fully away is still isVisible(), but its
    // visible region is empty.
    if (!widget->isVisible() || widget->visibleRegion().isEmpty()) return false;
    QWidget* window = widget->window();
    const QRect area = inWindow(widget);
    if (area.width() < 2 || area.height() < 2) return false;
    // An overlay (a sheet, a scrim, a panel) that lies over the widget's middle hides it.
    const QWidget* hit = window->childAt(area.center());
    // No hit means that only the window itself lies there. A child at the middle belongs to the
    // widget, and an ancestor is what the widget lies on, so neither hides it; only a widget from
    // another branch does. Just the middle is probed, so a cover over one edge leaves the widget
    // seen.
    return !hit || hit == widget || widget->isAncestorOf(hit) || hit->isAncestorOf(widget);
}

QList<Finding> contrast(QWidget* root)
{
    QList<Finding> out;
    QWidget* window = root->window();
    FilterOff filterOff(window);
    FadesOff fadesOff(window);
    // Draws the area twice: as it is and with the text taken away for a moment.
    const auto measure = [&](QWidget* w, const std::function<void()>& withText, const std::function<void()>& without,
                             const std::function<void()>& restore) {
        // Taken once, before anything changes, so that both drawings have the same size and can be
        // compared pixel by pixel. Leaving on an empty area comes before withText, so there is
        // nothing to restore.
        const QRect area = inWindow(w);
        if (area.isEmpty()) return;
        withText();
        const QImage drawn = renderArea(window, area);
        without();
        const QImage bare = renderArea(window, area);
        restore();
        // The best pixel counts, not the mean: smoothed glyph edges blend into the ground and have
        // less contrast than the full strokes. Each changed pixel is compared with what lies under
        // it, so a patterned ground needs no single background colour.
        double best = 0;
        int changed = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = bare.pixel(x, y);
                if (channelDistance(a, b) < 1) continue;
                ++changed;
                best = std::max(best, contrastRatio(QColor(a), QColor(b)));
            }
        if (changed < 6) return; // drawn by the widget's own painting, not from its text
        const double needed = isLargeText(w) ? 3.0 : 4.5;
        // The allowance of 0.05 absorbs rounding: 4.46 passes against 4.5, while 4.44 is reported.
        if (best + 0.05 < needed)
            out << Finding{QStringLiteral("contrast"), where(w),
                           QStringLiteral("%1:1, needs %2:1").arg(best, 0, 'f', 2).arg(needed, 0, 'f', 1)};
    };

    for (QLabel* label : seen<QLabel>(root)) {
        // Disabled controls are left out here and in the loops below, so their paler text is not
        // held to the limits.
        if (!label->isEnabled() || label->text().trimmed().isEmpty()) continue;
        const QString text = label->text();
        measure(label, [] {}, [label] { label->setText(QString()); }, [label, text] { label->setText(text); });
    }
    for (QAbstractButton* button : seen<QAbstractButton>(root)) {
        if (!button->isEnabled() || shownTextOf(button).trimmed().isEmpty()) continue;
        const QString text = button->text();
        // Kept before the first drawing, because measure strips both icon and text from the live
        // button.
        const QIcon icon = button->icon();
        // Without its icon in both drawings, so that the text stays where it is.
        measure(button, [button] { button->setIcon(QIcon()); }, [button] { button->setText(QString()); },
                [button, text, icon] {
                    button->setText(text);
                    button->setIcon(icon);
                });
    }
    for (QLineEdit* line : seen<QLineEdit>(root)) {
        if (!line->isEnabled() || shownTextOf(line).trimmed().isEmpty()) continue;
        const QString text = line->text();
        const QString placeholder = line->placeholderText();
        // Holds back textChanged while the field is emptied and refilled, so no handler takes the
        // empty text for an edit. It lives to the end of this turn of the loop and so covers the
        // restore too.
        const QSignalBlocker blocker(line);
        measure(line, [] {},
                [line] {
                    line->setText(QString());
                    line->setPlaceholderText(QString());
                },
                [line, text, placeholder] {
                    line->setText(text);
                    line->setPlaceholderText(placeholder);
                });
    }
    return out;
}

QList<Finding> clipping(QWidget* root)
{
    QList<Finding> out;
    const auto cutByParents = [&](QWidget* w) {
        if (insideScrolledArea(w)) {
            // Scrolling hides a part on purpose; a parent inside the scrolled content that is
            // smaller than its child cuts it wherever the content is scrolled to.
            QRect kept = w->rect();
            // Position of the widget within the parent being tested, growing level by level.
            // Shifting the parent's rectangle by its negative puts it in the widget's coordinates:
            // an 80x30 label at (10, 5) in a 100x20 parent sees it as y from -5 to 14, keeps 80x15
            // and is reported.
            QPoint offset;
            for (const QWidget* p = w; p->parentWidget() && !p->isWindow(); p = p->parentWidget()) {
                const QWidget* parent = p->parentWidget();
                // Stops before the viewport is tested, since being cut by that one is just
                // scrolling.
                if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()); area && area->viewport() == parent) break;
                offset += p->pos();
                kept = kept.intersected(parent->rect().translated(-offset));
            }
            if (kept.width() + 1 < w->width() || kept.height() + 1 < w->height())
                out << Finding{QStringLiteral("clipped"), where(w),
                               QStringLiteral("only %1x%2 of %3x%4 fits its parents").arg(kept.width()).arg(kept.height()).arg(w->width()).arg(w->height())};
            return;
        }
        // Outside a scrolled area any loss of more than one pixel counts, whether a parent cuts
        // the widget or an opaque sibling covers a whole side of it.
        const QRect visible = w->visibleRegion().boundingRect();
        if (visible.width() + 1 < w->width() || visible.height() + 1 < w->height())
            out << Finding{QStringLiteral("clipped"), where(w),
                           QStringLiteral("only %1x%2 of %3x%4 shows").arg(visible.width()).arg(visible.height()).arg(w->width()).arg(w->height())};
    };
    for (QLabel* label : seen<QLabel>(root)) {
        const QString text = shownTextOf(label);
        if (text.trimmed().isEmpty()) continue;
        const QFontMetrics fm(label->font());
        const QRect inner = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        // A label on one line is judged by the width it asks for and a wrapping one by the height
        // it needs at its present width, because wrapping turns missing width into more lines.
        if (!label->wordWrap()) {
            const QSize hint = label->sizeHint();
            // A label that cuts its text on purpose asks for the whole text and shows what fits.
            if (hint.width() > label->width() + 1 && !label->property("elides").toBool())
                out << Finding{QStringLiteral("clipped"), where(label),
                               QStringLiteral("needs %1 px wide, has %2").arg(hint.width()).arg(label->width())};
            else if (fm.height() > inner.height() + 2)
                out << Finding{QStringLiteral("clipped"), where(label),
                               QStringLiteral("a line %1 px high in %2").arg(fm.height()).arg(inner.height())};
        } else {
            // Asks for the height at the width the label has now; its size hint would answer for a
            // width it may not have been given.
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height() + 1)
                out << Finding{QStringLiteral("clipped"), where(label),
                               QStringLiteral("needs %1 px high, has %2").arg(needed).arg(label->height())};
            // Wrapping happens between words, so a single word wider than the room is a fault even
            // where the height is enough. The first such word is reported and the rest are
            // skipped.
            for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                if (fm.horizontalAdvance(word) > inner.width() - label->indent()) {
                    out << Finding{QStringLiteral("word broken"), where(label),
                                   QStringLiteral("\"%1\" needs %2 px, has %3").arg(word).arg(fm.horizontalAdvance(word)).arg(inner.width())};
                    break;
                }
        }
        // Catches text that was shortened before it was set, which fits and so passes the tests
        // above. An ellipsis counts only if the text nearly fills the room: 190 px plus two
        // average characters of 7 px reaches 200 and is reported, while a short "Loading…" in a
        // wide label is not.
        if (!label->wordWrap() && text.contains(QChar(0x2026)) && !elidesOnPurpose(label) &&
            fm.horizontalAdvance(text) + 2 * fm.averageCharWidth() >= inner.width())
            out << Finding{QStringLiteral("elided"), where(label), QStringLiteral("cut short for want of room")};
        cutByParents(label);
    }
    for (QAbstractButton* button : seen<QAbstractButton>(root)) {
        const QString text = shownTextOf(button);
        if (text.trimmed().isEmpty()) continue;
        // A button's size hint includes its icon and padding, so this finds a text squeezed by
        // them as well as one too long.
        const QSize hint = button->sizeHint();
        const QFontMetrics fm(button->font());
        if (hint.width() > button->width() + 1)
            out << Finding{QStringLiteral("clipped"), where(button),
                           QStringLiteral("needs %1 px wide, has %2").arg(hint.width()).arg(button->width())};
        else if (fm.height() > button->height())
            out << Finding{QStringLiteral("clipped"), where(button),
                           QStringLiteral("a line %1 px high in %2").arg(fm.height()).arg(button->height())};
        if (text.contains(QChar(0x2026)) && !elidesOnPurpose(button) && fm.horizontalAdvance(text) + 2 * fm.averageCharWidth() >= button->width())
            out << Finding{QStringLiteral("elided"), where(button), QStringLiteral("cut short for want of room")};
        cutByParents(button);
    }
    return out;
}

// Two passes: first texts whose drawn areas meet, wherever they sit in the tree, then children
// that one parent's layout has let cross, with or without text.
QList<Finding> overlaps(QWidget* root)
{
    QList<Finding> out;
    struct Text {
        QWidget* widget;
        QRect area;
        const QWidget* scroller;
    };
    // The viewport the widget scrolls in, the innermost one if they are nested, or null if it does
    // not scroll.
    const auto scrollerOf = [](const QWidget* w) -> const QWidget* {
        for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p) return p;
        return nullptr;
    };
    QWidget* window = root->window();
    QList<Text> texts;
    // Where a label's text lies in it (a wide label may hold a short text); a button is all text.
    const auto textArea = [](QWidget* w) {
        const QRect whole = inWindow(w);
        auto* label = qobject_cast<QLabel*>(w);
        // Rich text is not laid out by plain font metrics, so the whole visible part of the label
        // stands for it.
        if (!label || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) return whole;
        const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        const QRect text = QFontMetrics(label->font())
                               .boundingRect(inside, int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), label->text())
                               .intersected(label->rect());
        return QRect(w->mapTo(w->window(), text.topLeft()), text.size()).intersected(whole);
    };
    const auto take = [&](QWidget* w) {
        // Asks isVisible() and not seenNow(), because a text hidden by another text is the very
        // case looked for; shownBeside sorts out the rest later.
        if (!w->isVisible() || shownTextOf(w).trimmed().isEmpty()) return;
        const QRect area = textArea(w);
        if (area.width() >= 2 && area.height() >= 2) texts.append({w, area, scrollerOf(w)});
    };
    take(root);
    for (QWidget* w : root->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) take(w);
    // A text counts where a person sees it, or where what hides it is the other text (or holds it).
    const auto shownBeside = [window](const Text& t, const Text& other) {
        if (seenNow(t.widget)) return true;
        const QWidget* hit = window->childAt(t.area.center());
        // The last case is a cover that holds the other text but not this one, such as a panel
        // whose caption lies over it. A cover that has nothing to do with either text means nobody
        // sees them collide, so the pair is dropped.
        return hit && (hit == other.widget || other.widget->isAncestorOf(hit) || (hit->isAncestorOf(other.widget) && !hit->isAncestorOf(t.widget)));
    };
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size(); ++j) {
            const Text& a = texts[i];
            const Text& b = texts[j];
            // Texts in different scrollers, or one scrolled and one not, pass each other as the
            // content moves, so their crossing is not reported. A widget inside the other is meant
            // to lie on it.
            if (a.scroller != b.scroller || a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget)) continue;
            if (!a.area.intersects(b.area) || !shownBeside(a, b) || !shownBeside(b, a)) continue;
            const QRect both = a.area.intersected(b.area);
            // Boxes that touch by less than 4 px in either direction are let through; a font's
            // line box is usually a little larger than its ink.
            if (both.width() < 4 || both.height() < 4) continue;
            out << Finding{QStringLiteral("overlap"), where(a.widget),
                           QStringLiteral("lies over %1 (%2x%3 px)").arg(where(b.widget)).arg(both.width()).arg(both.height())};
        }
    // Widgets that one layout places side by side never cross, unless the layout was given less
    // room than its parts need (a window that did not grow with its content).
    // The layout that places the widget itself (the window's layout or one inside it).
    std::function<QLayout*(QLayout*, const QWidget*)> placing = [&placing](QLayout* layout, const QWidget* w) -> QLayout* {
        // Goes into nested layouts but not into child widgets, which have layouts of their own.
        // Null means the widget was placed by hand, and such widgets are left out of the
        // comparison.
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->widget() == w) return layout;
            if (item->layout())
                if (QLayout* inner = placing(item->layout(), w)) return inner;
        }
        return nullptr;
    };
    // A grid puts widgets in one cell on purpose (a badge on a picture).
    const auto sharingCell = [](QLayout* layout, QWidget* a, QWidget* b) {
        auto* grid = qobject_cast<QGridLayout*>(layout);
        if (!grid) return false;
        int ra = 0, ca = 0, rsa = 0, csa = 0, rb = 0, cb = 0, rsb = 0, csb = 0;
        grid->getItemPosition(grid->indexOf(a), &ra, &ca, &rsa, &csa);
        grid->getItemPosition(grid->indexOf(b), &rb, &cb, &rsb, &csb);
        // Each range runs from its first cell up to, not including, first plus span. Rows 0 to 1
        // and row 1 cross, since 0 < 1 + 1 and 1 < 0 + 2; rows 0 and 1 with span 1 do not.
        return ra < rb + rsb && rb < ra + rsa && ca < cb + csb && cb < ca + csa;
    };
    QList<QWidget*> parents{root};
    parents << root->findChildren<QWidget*>();
    for (QWidget* parent : parents) {
        QLayout* layout = parent->layout();
        // A stacked layout gives its pages the same rectangle, so all of them would seem to cross.
        if (!layout || !parent->isVisible() || qobject_cast<const QStackedLayout*>(layout)) continue;
        QList<QWidget*> placed;
        QList<QLayout*> by;
        for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (QLayout* l = child->isVisible() && !child->isWindow() ? placing(layout, child) : nullptr) {
                placed << child;
                by << l;
            }
        for (int i = 0; i < placed.size(); ++i)
            for (int j = i + 1; j < placed.size(); ++j) {
                // The cells are looked up only if the same layout places both; indexOf knows just
                // the items that layout holds itself.
                if (by[i] == by[j] && sharingCell(by[i], placed[i], placed[j])) continue;
                // Both are direct children of one parent, so their geometries share coordinates
                // and need no mapping.
                const QRect both = placed[i]->geometry().intersected(placed[j]->geometry());
                // One of the two being seen is enough, since the other may be hidden by this very
                // crossing.
                if (both.width() >= 3 && both.height() >= 3 && (seenNow(placed[i]) || seenNow(placed[j])))
                    out << Finding{QStringLiteral("overlap"), where(placed[i]),
                                   QStringLiteral("crosses %1 in their layout (%2x%3 px): the layout has less room than they need")
                                       .arg(where(placed[j]))
                                       .arg(both.width())
                                       .arg(both.height())};
            }
    }
    return out;
}

QList<Finding> checkedLook(QWidget* root)
{
    QList<Finding> out;
    QWidget* window = root->window();
    FilterOff filterOff(window);
    const auto draw = [window](QWidget* w) { return renderArea(window, inWindow(w)); };
    for (QAbstractButton* button : seen<QAbstractButton>(root)) {
        // Check boxes and radio buttons are left out, as they draw an indicator for their state,
        // which may be a small part of their area.
        if (!button->isCheckable() || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) continue;
        const QImage now = draw(button);
        // The other state, without telling anyone: no handler runs, nothing is written.
        const bool checked = button->isChecked();
        // The group sends signals of its own when a member toggles, so blocking the button alone
        // would still reach handlers connected to the group.
        QButtonGroup* group = button->group();
        std::optional<QSignalBlocker> groupBlocker;
        if (group) groupBlocker.emplace(group);
        const QSignalBlocker blocker(button);
        // Exclusivity must be off before the state is flipped: an exclusive group refuses to
        // uncheck its checked button, and checking another would uncheck a sibling that has to
        // keep its state.
        const bool exclusive = group && group->exclusive();
        const bool autoExclusive = button->autoExclusive();
        if (exclusive) group->setExclusive(false);
        button->setAutoExclusive(false);
        button->setChecked(!checked);
        const QImage other = draw(button);
        // The old state goes back before exclusivity does, so the group never sees two checked
        // buttons or has to pick one.
        button->setChecked(checked);
        button->setAutoExclusive(autoExclusive);
        if (exclusive) group->setExclusive(true);

        int differ = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                if (channelDistance(now.pixel(x, y), other.pixel(x, y)) > 40) ++differ;
        const int pixels = std::max(1, now.width() * now.height());
        // At least 15% of the pixels must move by more than 40 in some channel: 150 of 1000 pixels
        // is enough, 149 is not. This keeps smoothing and faint tints from passing as a different
        // look.
        if (differ * 100 >= pixels * 15) continue;
        // A look set by code on a click: a sibling in the other state shows it.
        bool sibling = false;
        // Flipping the state does not run click handlers, so a colour they set is missing from the
        // second drawing. A seen sibling in the other state with a clearly different main colour
        // is taken as proof that the look does change.
        if (QWidget* parent = button->parentWidget())
            for (QAbstractButton* b : parent->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
                if (b != button && b->isCheckable() && b->isChecked() != checked && seenNow(b) &&
                    channelDistance(commonColour(draw(b)), commonColour(now)) > 40) {
                    sibling = true;
                    break;
                }
        if (!sibling)
            out << Finding{QStringLiteral("checked look"), where(button),
                           QStringLiteral("%1 looks like %2 (%3% of it changes)")
                               .arg(checked ? QStringLiteral("checked") : QStringLiteral("unchecked"))
                               .arg(checked ? QStringLiteral("unchecked") : QStringLiteral("checked"))
                               .arg(differ * 100 / pixels)};
    }
    return out;
}

// Covers text that widgets paint themselves, which has no QLabel or button to ask. The labels are
// those reported while the area renders, so the picture and the list come from the same painting.
QList<Finding> paintedLabels(QWidget* root)
{
    QList<Finding> out;
    QWidget* window = root->window();
    FilterOff filterOff(window);
    FadesOff fadesOff(window);
    QList<PaintedLabels::Label> labels;
    // The whole of it: its visible region leaves out what opaque children (a map) paint.
    const QRect area = QRect(root->mapTo(window, QPoint(0, 0)), root->size()).intersected(window->rect());
    // The listener lives only inside this lambda, so later painting adds nothing to the list. With
    // an empty area nothing is drawn, and the list stays empty too.
    const QImage drawn = [&] {
        const PaintedLabels::Listening listening([&](const PaintedLabels::Label& label) {
            // Rendering the window paints neighbours in the same area as well; their labels are
            // dropped here.
            if (label.widget && (label.widget == root || root->isAncestorOf(label.widget))) labels << label;
        });
        return area.isEmpty() ? QImage() : renderArea(window, area);
    }();
    for (const PaintedLabels::Label& label : labels) {
        QWidget* w = label.widget;
        if (!w || !seenNow(w) || label.text.trimmed().isEmpty()) continue;
        // Off the picture of a view that pans, the label is not there to be read.
        if (pans(w) && !label.rect.intersects(QRectF(w->rect()))) continue;
        const QString at = where(w) + QStringLiteral(" painted \"") + label.text.left(40) + u'"';
        const QFontMetricsF fm(label.font);
        // Lays the text out at the width it was given with practically no limit on height, so
        // wrapping shows up as height and only what cannot wrap shows up as excess width.
        const QRectF needed = fm.boundingRect(QRectF(label.rect.topLeft(), QSizeF(label.rect.width(), 1e6)), label.flags, label.text);
        if (needed.width() > label.rect.width() + 0.5)
            out << Finding{QStringLiteral("clipped"), at,
                           QStringLiteral("needs %1 px wide, has %2").arg(std::ceil(needed.width())).arg(label.rect.width())};
        else if (needed.height() > label.rect.height() + 1 ||
                 (!pans(w) && !QRectF(w->rect()).contains(label.rect.adjusted(0.5, 0.5, -0.5, -0.5))))
            out << Finding{QStringLiteral("clipped"), at,
                           QStringLiteral("%1 px high in %2 of a widget %3 high").arg(std::ceil(needed.height())).arg(label.rect.height()).arg(w->height())};
        // The text's colour laid over what most of its rectangle shows, where a person sees it:
        // not scrolled away, nor under a widget that lies over it (a panel over the map).
        const QRectF shown = label.rect.intersected(QRectF(w->visibleRegion().boundingRect()));
        // The clipping findings above stand even if the label is scrolled away, but its colours
        // can only be measured where it shows.
        if (shown.isEmpty()) continue;
        if (const QWidget* hit = window->childAt(w->mapTo(window, shown.center().toPoint())); hit && hit != w && !w->isAncestorOf(hit))
            continue;
        // Goes from widget to window coordinates, then to those of the picture: with the area
        // starting at (100, 50), a label at (120, 60) in the window is at (20, 10) in the image.
        const QRect box = QRect(w->mapTo(window, shown.toAlignedRect().topLeft()), shown.toAlignedRect().size())
                              .intersected(area)
                              .translated(-area.topLeft());
        if (box.isEmpty() || drawn.isNull()) continue;
        // The colour is left out only for opaque text. Translucent text shows a blend, so its
        // pixels do not carry the label's own colour.
        const QRgb under = commonColour(drawn.copy(box), label.colour.alpha() == 255 ? std::optional(label.colour.rgb()) : std::nullopt);
        const QColor ground = label.ground.isValid() ? blendOver(label.ground, QColor::fromRgb(under)) : QColor::fromRgb(under);
        // Both colours are blended first, since contrastRatio ignores alpha. A half-transparent
        // white on black must be measured as the grey it shows.
        const double ratio = contrastRatio(blendOver(label.colour, ground), ground);
        const int pixels = QFontInfo(label.font).pixelSize();
        // The same limits as in isLargeText, taken from the font the label was painted with, which
        // may differ from the widget's own.
        const double need = pixels >= 24 || (pixels >= 18 && label.font.weight() >= QFont::DemiBold) ? 3.0 : 4.5;
        if (ratio + 0.05 < need)
            out << Finding{QStringLiteral("contrast"), at, QStringLiteral("%1:1, needs %2:1").arg(ratio, 0, 'f', 2).arg(need, 0, 'f', 1)};
    }
    return out;
}

QList<Finding> glyphs(QWidget* root)
{
    QList<Finding> out;
    const auto check = [&](QWidget* w) {
        const QString text = shownTextOf(w);
        if (text.trimmed().isEmpty()) return;
        QTextLayout layout(text, w->font());
        layout.beginLayout();
        // Glyph runs exist only for text that has been laid out in lines, so lines are created
        // until none is left.
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
            for (quint32 glyph : run.glyphIndexes())
                if (glyph == 0) {
                    QStringList missing;
                    for (const QChar c : text)
                        if (c.unicode() > 0x7F && !QFontMetrics(w->font()).inFont(c)) missing << QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                    out << Finding{QStringLiteral("glyph"), where(w),
                                   QStringLiteral("no font draws %1 (%2)").arg(missing.join(u' '), run.rawFont().familyName())};
                    // One finding for a widget is enough, as the list already covers its whole
                    // text.
                    return;
                }
    };
    for (QLabel* w : seen<QLabel>(root)) check(w);
    for (QAbstractButton* w : seen<QAbstractButton>(root)) check(w);
    for (QLineEdit* w : seen<QLineEdit>(root)) check(w);
    return out;
}

// Looks at what the root holds and not at the root itself.
QList<Finding> unnamed(QWidget* root)
{
    QList<Finding> out;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (seenNow(w) && SpokenNames::isInteractiveControl(w) && SpokenNames::spokenName(w).isEmpty())
            out << Finding{QStringLiteral("unnamed"), where(w), QStringLiteral("a screen reader names it not")};
    return out;
}

QList<Finding> backControls(QWidget* window)
{
    QList<Finding> out;
    // The words may stand anywhere in a name and in any case, so an object called backButton
    // counts without a visible text.
    static const QRegularExpression backWords(QStringLiteral("back|close|done"), QRegularExpression::CaseInsensitiveOption);
    const auto goesBack = [](QWidget* w) {
        if (!seenNow(w)) return false;
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<TapArea*>(w)) return false;
        return backWords.match(w->objectName()).hasMatch() || backWords.match(w->toolTip()).hasMatch() ||
               backWords.match(w->accessibleName()).hasMatch() || backWords.match(shownTextOf(w)).hasMatch();
    };
    for (PageStack* stack : window->findChildren<PageStack*>()) {
        // A stack with a single page has nothing to go back to.
        if (!stack->isVisible() || stack->depth() < 2) continue;
        QWidget* top = stack->top();
        if (!top || !seenNow(top)) continue;
        const QList<QWidget*> inside = top->findChildren<QWidget*>();
        // The control has to be inside the top page; one elsewhere in the window does not count
        // for it.
        if (std::none_of(inside.begin(), inside.end(), goesBack))
            out << Finding{QStringLiteral("back"), where(top), QStringLiteral("a pushed page with no way back but the keys")};
    }
    return out;
}

QList<Finding> staleLook(QWidget* root, const DisplayTheme& before, const DisplayTheme& now)
{
    // The colours a look hands out: its roles, its status colours, and those as text.
    const auto coloursOf = [](const DisplayTheme& t) {
        const ColorScheme& s = t.scheme;
        QList<QColor> roles{s.primary, s.onPrimary, s.primaryContainer, s.onPrimaryContainer, s.secondary, s.onSecondary,
                            s.secondaryContainer, s.onSecondaryContainer, s.tertiary, s.onTertiary, s.error, s.onError,
                            s.errorContainer, s.onErrorContainer, s.surface, s.onSurface, s.surfaceContainerLowest,
                            s.surfaceContainerLow, s.surfaceContainer, s.surfaceContainerHigh, s.surfaceContainerHighest,
                            s.onSurfaceVariant, s.outline, s.outlineVariant, s.inverseSurface, s.onInverseSurface,
                            s.inversePrimary, t.look.ok, t.look.warn, t.look.bad, t.look.info};
        roles << ScreenColours::of(t).all();
        roles << LogbookColours::of(t).all();
        // Goes over a copy, because the loop appends to the list it reads from.
        for (const QColor& c : QList<QColor>(roles)) roles << legibleText(c, t);
        QSet<QRgb> out;
        // Alpha is dropped here and in the style sheets below, so a role used half-transparent
        // still matches.
        for (const QColor& c : roles) out.insert(c.rgb() & 0xFFFFFF);
        return out;
    };
    QSet<QRgb> gone = coloursOf(before);
    // A colour that both looks share proves nothing, so only those the new look no longer has are
    // searched for. If none is left, no style can be told to be stale.
    gone.subtract(coloursOf(now));
    if (gone.isEmpty()) return {};
    // The eight-digit form is tried first, and the word boundary keeps a longer run of digits from
    // matching in part.
    static const QRegularExpression hex(QStringLiteral("#([0-9a-fA-F]{8}|[0-9a-fA-F]{6})\\b"));
    static const QRegularExpression rgba(QStringLiteral("rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
    const auto staleIn = [&](const QString& style) -> std::optional<QString> {
        for (auto it = hex.globalMatch(style); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The last six digits are the colour when alpha comes first, as Qt writes it:
            // "#80102030" gives 0x102030.
            const QRgb value = m.captured(1).right(6).toUInt(nullptr, 16);
            if (gone.contains(value)) return m.captured(0);
        }
        for (auto it = rgba.globalMatch(style); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // qRgb sets full alpha, which is masked off to match the set: "rgba(16, 32, 48, 0.5)"
            // gives 0x102030.
            const QRgb value = qRgb(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) & 0xFFFFFF;
            if (gone.contains(value)) return m.captured(0);
        }
        return std::nullopt;
    };
    QList<Finding> out;
    QList<QWidget*> all{root};
    all << root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (!w->isVisible()) continue;
        // Reads the style sheet set on the widget itself, not what it inherits, so the finding
        // names the widget where the old colour was written. The first match is enough.
        if (const auto colour = staleIn(w->styleSheet()))
            out << Finding{QStringLiteral("stale look"), where(w), QStringLiteral("its style keeps %1 of the look before").arg(*colour)};
    }
    return out;
}

} // namespace ScreenCheck
