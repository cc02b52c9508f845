/*
 * Turns a tree of shared elements into measured sizes and painted pages. A parent first asks a
 * child for its size within an offered width through measure, then has it painted in a rectangle;
 * rows and columns measure again while painting, so a child must answer alike for the same width.
 * split serves page breaks: it yields a part that fits the height and a remainder, both elements
 * in their own right. Text keeps its last line layout between these calls, while the other
 * elements compute afresh. The functions at the end are the way in, as the classes themselves are
 * local to this code.
 */
#include "pdf/layout.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Pdf {

// By default an element cannot be divided, so a column that is split at it moves it whole to the
// remainder.
std::optional<std::pair<El, El>> Element::split(const Ctx&, double, double) const { return std::nullopt; }

void Element::collectText(QStringList&) const {}

// Measuring and painting both take their fonts from here, which keeps widths and line breaks in
// agreement. A style without a family gets the theme's sans; with no theme either, the empty name
// goes to QFont as it is.
QFont fontOf(const Ctx& ctx, const TextStyle& style)
{
    QString family = style.family;
    if (family.isEmpty() && ctx.theme)
        family = ctx.theme->sans;
    QFont font(family);
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    // Without hinting, glyph advances are not rounded to a pixel grid, so widths measured for the
    // device suit a scalable page.
    font.setHintingPreference(QFont::PreferNoHinting);
    // NoFontMerging keeps Qt from taking a missing glyph out of another font.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::NoFontMerging));
    return font;
}

namespace {

// Gives the share of the leftover space that goes before the content: with 20 left over, center
// gives 10 and right gives 20.
double layoutAlignOffset(HAlign align, double space)
{
    switch (align) {
    case HAlign::left: return 0;
    case HAlign::center: return space / 2;
    case HAlign::right: return space;
    }
    return 0;
}

double layoutVAlignOffset(VAlign align, double space)
{
    switch (align) {
    case VAlign::top: return 0;
    case VAlign::center: return space / 2;
    case VAlign::bottom: return space;
    }
    return 0;
}

// ---- text ---------------------------------------------------------------------------------

class TextElement final : public Element
{
public:
    // firstLine is the number of laid-out lines to skip. It is above 0 in the remainder of a
    // split, which holds the same runs as the first part and starts further down.
    TextElement(TextSpec spec, int firstLine = 0) : spec_(std::move(spec)), firstLine_(firstLine)
    {
        // The joined text is what gets laid out; the formats of the runs are addressed by
        // character offsets into it.
        for (const TextRun& run : spec_.runs)
            plain_ += run.text;
    }

    QSizeF measure(const Ctx& ctx, double maxWidth) const override
    {
        const Laid& laid = layOut(ctx, maxWidth);
        // Reports the widest shown line, not the offered width, so a short text can be aligned or
        // followed closely by a neighbour in a row.
        return {std::min(laid.natural, std::max(0.0, maxWidth)), laid.height};
    }

    void paint(const Ctx& ctx, QPainter& painter, const QRectF& rect) const override
    {
        // A parent that places the text at its measured width keeps the line breaks of the
        // measuring: laying it out again at exactly its natural width could break it anew.
        const bool keep = spec_.align == HAlign::left && cache_.layout && rect.width() >= cache_.natural - 0.01 &&
                          rect.width() <= cache_.width;
        const Laid& laid = keep ? cache_ : layOut(ctx, rect.width());
        painter.save();
        for (int i = 0; i < laid.layout->lineCount(); ++i) {
            if (i < firstLine_)
                continue;
            if (spec_.maxLines > 0 && i >= firstLine_ + spec_.maxLines)
                break;
            const QTextLine line = laid.layout->lineAt(i);
            // Line positions count from the top of the whole layout; taking off laid.top puts the
            // first shown line at the top of the rectangle.
            line.draw(&painter, rect.topLeft() + QPointF(0, -laid.top));
        }
        painter.restore();
    }

    // Counts the shown lines that fit whole and cuts after them. None is returned when not even
    // one fits and also when all do, so the caller has to tell these cases apart by the height.
    // Both parts count lines of the full text, so they must be painted at the width used here;
    // other breaks would repeat or drop words.
    std::optional<std::pair<El, El>> split(const Ctx& ctx, double width, double height) const override
    {
        const Laid& laid = layOut(ctx, width);
        int fit = 0;
        for (int i = firstLine_; i < laid.layout->lineCount(); ++i) {
            const QTextLine line = laid.layout->lineAt(i);
            if (line.y() + line.height() - laid.top > height + 0.01)
                break;
            ++fit;
        }
        const int shown = laid.shownLines;
        if (fit == 0 || fit >= shown)
            return std::nullopt;
        TextSpec first = spec_;
        first.maxLines = fit;
        TextSpec rest = spec_;
        // With a limit of 10 lines of which 4 fit, the remainder skips 4 and may show 6. Without a
        // limit maxLines stays 0, which means unlimited.
        if (spec_.maxLines > 0)
            rest.maxLines = spec_.maxLines - fit;
        return std::pair<El, El>{std::make_shared<TextElement>(std::move(first), firstLine_),
                                 std::make_shared<TextElement>(std::move(rest), firstLine_ + fit)};
    }

    void collectText(QStringList& out) const override
    {
        if (!plain_.isEmpty())
            out << plain_;
    }

private:
    // One finished layout. width is the width asked for, and -1 marks that there is none yet;
    // natural, height and top describe only the lines shown, from firstLine_ up to maxLines. The
    // unique_ptr makes it movable but not copyable.
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        double width = -1;
        double natural = 0;
        double height = 0;
        double top = 0;
        int shownLines = 0;
        bool wordBroken = false;
    };

    // The share of the asked sizes at which every word fits on a line and, with a height to
    // fit in, every line shown fits there.
    double fittingScale(const Ctx& ctx, double width) const
    {
        // Starts from the widest word: one of 120 in a width of 100 gives 100 / 120 * 0.995, about
        // 0.83. The factor 0.995 leaves a little slack for rounding. Text is never enlarged, as
        // the scale starts at 1 and only falls.
        double scale = 1;
        for (const TextRun& run : spec_.runs) {
            const QFontMetricsF metrics(fontOf(ctx, run.style), ctx.device);
            for (const QString& word : run.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                const double needed = metrics.horizontalAdvance(word);
                if (needed > width && needed > 0)
                    scale = std::min(scale, width / needed * 0.995);
            }
        }
        // Metrics at a smaller size do not shrink exactly in step, so a shrunk text is tried until
        // no word of it breaks.
        if (spec_.fitHeight > 0 || scale < 1)
            for (int round = 0; round < 12; ++round) {
                const Laid trial = layOutAt(ctx, width, scale);
                // The height covers only the lines shown, so the line count is checked as well. A
                // text with both limits is thereby shrunk until all its lines show, instead of
                // being cut at maxLines.
                const bool fitsHeight = spec_.fitHeight <= 0 || (trial.height <= spec_.fitHeight + 0.01 &&
                                        (spec_.maxLines == 0 || trial.layout->lineCount() <= firstLine_ + spec_.maxLines));
                if (fitsHeight && !trial.wordBroken)
                    break;
                // When only a word breaks, a small step of 2 percent is enough; too much height
                // takes 7 percent. Twelve of the larger steps leave about 0.42 of the starting
                // scale, and that is used even if the text still does not fit.
                scale *= trial.wordBroken && fitsHeight ? 0.98 : 0.93;
            }
        return scale;
    }

    // The returned reference points into the cache, so it holds only until the next layout at a
    // different width. The width is the sole key: an element has to be used with the same theme
    // and device throughout.
    const Laid& layOut(const Ctx& ctx, double width) const
    {
        if (cache_.layout && std::abs(cache_.width - width) < 1e-6)
            return cache_;
        cache_ = layOutAt(ctx, width, fittingScale(ctx, width));
        return cache_;
    }

    // Qt may break after a slash or a hyphen ("TRE/" over "SFE"); a line that ends inside a
    // word ends at its last blank instead, when it has one.
    // False when the line still ends inside a word, a word wider than the line.
    static bool keepWordsWhole(QTextLine& line, const QString& text, double width)
    {
        // A line that ends at the end of the text, or with a blank on either side of its end, is
        // whole. A line separator counts as a blank here.
        const int start = line.textStart();
        const int end = start + line.textLength();
        if (end >= text.size() || end <= start || text[end - 1].isSpace() || text[end].isSpace())
            return true;
        // In "ab TRE/SFE" broken after the slash, the blank at 2 is found and the line is cut to 3
        // characters, so the next one starts with "TRE/SFE". The search stops before the line's
        // first character, since cutting there would leave a line of just a blank.
        for (int i = end - 1; i > start; --i)
            if (text[i].isSpace()) {
                line.setNumColumns(i + 1 - start, width);
                return true;
            }
        return false;
    }

    static TextStyle scaled(TextStyle style, double scale)
    {
        style.size *= scale;
        return style;
    }

    Laid layOutAt(const Ctx& ctx, double width, double scale) const
    {
        Laid laid;
        laid.width = width;
        // The first run's font is the layout's default and also sets the line height of an empty
        // text.
        const TextStyle base = scaled(spec_.runs.empty() ? TextStyle{} : spec_.runs.front().style, scale);
        // A line feed breaks the line, as in the texts the reports print.
        QString shown = plain_;
        // One character replaces one, so the run offsets counted in plain_ stay valid.
        shown.replace(QChar('\n'), QChar::LineSeparator);
        laid.layout = std::make_unique<QTextLayout>(shown, fontOf(ctx, base), ctx.device);
        QList<QTextLayout::FormatRange> formats;
        int at = 0;
        for (const TextRun& run : spec_.runs) {
            QTextLayout::FormatRange range;
            range.start = at;
            range.length = int(run.text.size());
            range.format.setFont(fontOf(ctx, scaled(run.style, scale)));
            range.format.setForeground(run.style.color);
            range.format.setFontUnderline(run.style.underline);
            formats << range;
            at += int(run.text.size());
        }
        laid.layout->setFormats(formats);
        QTextOption option;
        // Allows a break inside a word when there is no other place; such a break is what
        // keepWordsWhole reports and fittingScale shrinks away.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setAlignment(spec_.align == HAlign::center  ? Qt::AlignHCenter
                            : spec_.align == HAlign::right ? Qt::AlignRight
                                                           : Qt::AlignLeft);
        laid.layout->setTextOption(option);
        laid.layout->setCacheEnabled(true);
        laid.layout->beginLayout();
        double y = 0;
        // A width of zero or below is raised to 1, so that lines can still be formed.
        const double lineWidth = std::max(1.0, width);
        while (true) {
            QTextLine line = laid.layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            // The call stands before the ||, so it runs for each line even after a broken word was
            // found. It also has to come before the height is read and the next line created,
            // because it may shorten this line, and the next one starts where this one ends.
            laid.wordBroken = !keepWordsWhole(line, shown, lineWidth) || laid.wordBroken;
            line.setPosition(QPointF(0, y));
            // The spacing goes between lines and is not counted after the last: three lines of 12
            // with a spacing of 2 lie at 0, 14 and 28 and give a height of 40.
            y += line.height() + spec_.lineSpacing;
        }
        laid.layout->endLayout();
        const int total = laid.layout->lineCount();
        // Skipping 4 lines with a limit of 6 in a layout of 8 gives min(8, 10) = 8, so 4 lines are
        // shown.
        const int last = spec_.maxLines > 0 ? std::min(total, firstLine_ + spec_.maxLines) : total;
        laid.shownLines = last - firstLine_;
        if (laid.shownLines > 0) {
            const QTextLine first = laid.layout->lineAt(firstLine_);
            const QTextLine end = laid.layout->lineAt(last - 1);
            laid.top = first.y();
            laid.height = end.y() + end.height() - first.y();
            for (int i = firstLine_; i < last; ++i)
                laid.natural = std::max(laid.natural, laid.layout->lineAt(i).naturalTextWidth());
        }
        if (plain_.isEmpty()) {
            // An empty text keeps the height of one line, as a blank paragraph does.
            laid.height = total > 0 ? laid.layout->lineAt(0).height() : 0;
            laid.natural = 0;
        }
        // Rounded up to a hundredth, 41.237 to 41.24, so a parent that hands this width back never
        // gives less than the text needs.
        laid.natural = std::ceil(laid.natural * 100) / 100;
        return laid;
    }

    TextSpec spec_;
    int firstLine_ = 0;
    QString plain_;
    // Written by measure, paint and split although they are const, so one element must not be used
    // by two threads at the same time.
    mutable Laid cache_;
};

// ---- box ----------------------------------------------------------------------------------

class BoxElement final : public Element
{
public:
    explicit BoxElement(BoxSpec spec) : spec_(std::move(spec)) {}

    QSizeF measure(const Ctx& ctx, double maxWidth) const override
    {
        // A fixed width includes the padding but not the margin. With width 100, padding 5 and
        // margin 2 on each side, the child is measured in 90 and the box reports 104.
        const double outer = spec_.width ? *spec_.width : maxWidth - spec_.margin.width();
        const double inner = outer - spec_.padding.width();
        QSizeF child;
        if (spec_.child)
            child = spec_.child->measure(ctx, std::max(0.0, inner));
        const double w = spec_.width ? *spec_.width
                         : spec_.expand ? std::max(0.0, maxWidth - spec_.margin.width())
                                        : child.width() + spec_.padding.width();
        // A fixed height ignores the child's; what sticks out is clipped when painting.
        const double h = spec_.height ? *spec_.height : child.height() + spec_.padding.height();
        return {w + spec_.margin.width(), h + spec_.margin.height()};
    }

    void paint(const Ctx& ctx, QPainter& painter, const QRectF& rect) const override
    {
        const QRectF r = rect.adjusted(spec_.margin.left, spec_.margin.top, -spec_.margin.right,
                                       -spec_.margin.bottom);
        painter.save();
        if (spec_.fill && spec_.fill->alpha() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*spec_.fill);
            if (spec_.radius > 0)
                painter.drawRoundedRect(r, spec_.radius, spec_.radius);
            else
                painter.drawRect(r);
        }
        painter.restore();
        paintChild(ctx, painter, r);
        // The border last, so that a child's fill (a header strip, a shaded cell) never covers it.
        painter.save();
        if (spec_.borderWidth > 0) {
            QPen pen(spec_.border, spec_.borderWidth);
            pen.setCapStyle(Qt::SquareCap);
            if (spec_.borderDash) {
                pen.setCapStyle(Qt::FlatCap);
                // QPen counts dashes in pen widths, so lengths are divided by the width: a dash of
                // 3 with a pen of 0.5 becomes 6. The cap is flat because square caps would
                // lengthen the dashes into the gaps.
                pen.setDashPattern({spec_.borderDash->first / spec_.borderWidth, spec_.borderDash->second / spec_.borderWidth});
            }
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // A pen paints to both sides of its line; moving the line in by half its width keeps
            // the border inside the box. From 0 to 10 with a width of 1, the lines run at 0.5 and
            // 9.5.
            const double half = spec_.borderWidth / 2;
            const QRectF b = r.adjusted(half, half, -half, -half);
            // Rounded corners need all four sides; with a side left out, the remaining ones are
            // drawn as straight lines.
            if (spec_.radius > 0 && spec_.left && spec_.top && spec_.right && spec_.bottom) {
                painter.drawRoundedRect(b, spec_.radius, spec_.radius);
            } else {
                if (spec_.top)
                    painter.drawLine(QPointF(r.left(), b.top()), QPointF(r.right(), b.top()));
                if (spec_.bottom)
                    painter.drawLine(QPointF(r.left(), b.bottom()), QPointF(r.right(), b.bottom()));
                if (spec_.left)
                    painter.drawLine(QPointF(b.left(), r.top()), QPointF(b.left(), r.bottom()));
                if (spec_.right)
                    painter.drawLine(QPointF(b.right(), r.top()), QPointF(b.right(), r.bottom()));
            }
        }
        painter.restore();
    }

    void paintChild(const Ctx& ctx, QPainter& painter, const QRectF& r) const
    {
        if (!spec_.child)
            return;
        const QRectF inner = r.adjusted(spec_.padding.left, spec_.padding.top, -spec_.padding.right,
                                        -spec_.padding.bottom);
        // A filling child gets the whole area inside the padding and may align itself there;
        // otherwise it gets its measured size, placed by the box's alignment.
        if (spec_.fillChild) {
            painter.save();
            // Only a fixed height can be smaller than the content, so only then is there clipping.
            // Intersecting keeps the clip of an enclosing box in force.
            if (spec_.height)
                painter.setClipRect(r, Qt::IntersectClip);
            spec_.child->paint(ctx, painter, inner);
            painter.restore();
            return;
        }
        const QSizeF size = spec_.child->measure(ctx, std::max(0.0, inner.width()));
        const double w = std::min(size.width(), inner.width());
        // The child keeps its measured height even when that exceeds the room. The offset below is
        // then 0, so the excess runs out at the bottom whatever the alignment.
        const double h = std::min(size.height(), std::max(inner.height(), size.height()));
        const double x = inner.left() + layoutAlignOffset(spec_.alignment.h, inner.width() - w);
        const double y = inner.top() + layoutVAlignOffset(spec_.alignment.v, std::max(0.0, inner.height() - h));
        painter.save();
        if (spec_.height)
            painter.setClipRect(r, Qt::IntersectClip);
        spec_.child->paint(ctx, painter, QRectF(x, y, std::max(0.0, w), h));
        painter.restore();
    }

    void collectText(QStringList& out) const override
    {
        if (spec_.child)
            spec_.child->collectText(out);
    }

private:
    BoxSpec spec_;
};

// ---- flex wrapper and spaces --------------------------------------------------------------

class FlexElement final : public Element
{
public:
    // Attaches a flex share to a child for the row or column around it to read. The child may be
    // null, which makes pure space.
    FlexElement(El child, double flex) : child_(std::move(child)), flex_(flex) {}
    QSizeF measure(const Ctx& ctx, double maxWidth) const override
    {
        return child_ ? child_->measure(ctx, maxWidth) : QSizeF(0, 0);
    }
    void paint(const Ctx& ctx, QPainter& painter, const QRectF& rect) const override
    {
        if (child_)
            child_->paint(ctx, painter, rect);
    }
    double flex() const override { return flex_; }
    void collectText(QStringList& out) const override
    {
        if (child_)
            child_->collectText(out);
    }
    const El& child() const { return child_; }

private:
    El child_;
    double flex_;
};

class SizedElement final : public Element
{
public:
    // Empty space of a set size, whatever width is offered.
    SizedElement(std::optional<double> w, double h) : w_(w), h_(h) {}
    QSizeF measure(const Ctx&, double maxWidth) const override { return {w_ ? *w_ : 0.0 * maxWidth, h_}; }
    void paint(const Ctx&, QPainter&, const QRectF&) const override {}

private:
    std::optional<double> w_;
    double h_;
};

// ---- row ----------------------------------------------------------------------------------

class RowElement final : public Element
{
public:
    RowElement(std::vector<El> children, Cross cross) : children_(std::move(children)), cross_(cross) {}

    QSizeF measure(const Ctx& ctx, double maxWidth) const override
    {
        const Placed placed = place(ctx, maxWidth);
        return {placed.width, placed.height};
    }

    void paint(const Ctx& ctx, QPainter& painter, const QRectF& rect) const override
    {
        // The widths are shared out anew for the rectangle given, which may differ from the width
        // that was measured.
        const Placed placed = place(ctx, rect.width());
        double x = rect.left();
        for (std::size_t i = 0; i < children_.size(); ++i) {
            const double w = placed.widths[i];
            const double ch = placed.heights[i];
            double y = rect.top();
            double h = ch;
            switch (cross_) {
            case Cross::start: break;
            case Cross::center: y += (rect.height() - ch) / 2; break;
            case Cross::end: y += rect.height() - ch; break;
            case Cross::stretch: h = rect.height(); break;
            }
            children_[i]->paint(ctx, painter, QRectF(x, y, w, h));
            x += w;
        }
    }

    void collectText(QStringList& out) const override
    {
        for (const El& child : children_)
            child->collectText(out);
    }

private:
    struct Placed {
        std::vector<double> widths;
        std::vector<double> heights;
        double width = 0;
        double height = 0;
    };

    // Children without flex are measured first, in order, each offered what the earlier ones left.
    // The others then divide the rest by their shares: in a width of 300 with fixed children of 60
    // and 40, flex 1 and 3 get 50 and 150. Heights of flexible children are known only after that,
    // as their text wraps at the final width.
    Placed place(const Ctx& ctx, double maxWidth) const
    {
        Placed placed;
        placed.widths.assign(children_.size(), 0);
        placed.heights.assign(children_.size(), 0);
        double fixed = 0;
        double flexSum = 0;
        for (std::size_t i = 0; i < children_.size(); ++i) {
            const double f = children_[i]->flex();
            if (f > 0) {
                flexSum += f;
                continue;
            }
            const QSizeF size = children_[i]->measure(ctx, std::max(0.0, maxWidth - fixed));
            placed.widths[i] = size.width();
            placed.heights[i] = size.height();
            fixed += size.width();
        }
        const double free = std::max(0.0, maxWidth - fixed);
        for (std::size_t i = 0; i < children_.size(); ++i) {
            const double f = children_[i]->flex();
            if (f <= 0)
                continue;
            const double w = free * f / flexSum;
            placed.widths[i] = w;
            placed.heights[i] = children_[i]->measure(ctx, w).height();
        }
        // One flexible child makes the row claim the full width; a row without any is as wide as
        // its content.
        placed.width = flexSum > 0 ? std::max(maxWidth, fixed) : fixed;
        for (double h : placed.heights)
            placed.height = std::max(placed.height, h);
        return placed;
    }

    std::vector<El> children_;
    Cross cross_;
};

// ---- column -------------------------------------------------------------------------------

class ColumnElement final : public Element
{
public:
    ColumnElement(std::vector<El> children, Cross cross) : children_(std::move(children)), cross_(cross) {}

    // A flexible child counts with its own height here; the space it may grow into is known only
    // when painting.
    QSizeF measure(const Ctx& ctx, double maxWidth) const override
    {
        double w = 0;
        double h = 0;
        for (const El& child : children_) {
            const QSizeF size = child->measure(ctx, maxWidth);
            w = std::max(w, size.width());
            h += size.height();
        }
        return {cross_ == Cross::stretch ? maxWidth : w, h};
    }

    void paint(const Ctx& ctx, QPainter& painter, const QRectF& rect) const override
    {
        std::vector<QSizeF> sizes;
        double used = 0;
        double flexSum = 0;
        for (const El& child : children_) {
            sizes.push_back(child->measure(ctx, rect.width()));
            used += sizes.back().height();
            flexSum += child->flex();
        }
        // Free height is added on top of a flexible child's own height, unlike in a row, where the
        // share is the entire width. In a height of 100 with children of 20 and 30, the second one
        // flexible, the 50 left make it 80 high.
        const double free = std::max(0.0, rect.height() - used);
        double y = rect.top();
        for (std::size_t i = 0; i < children_.size(); ++i) {
            const QSizeF size = sizes[i];
            double h = size.height();
            if (flexSum > 0 && children_[i]->flex() > 0)
                h += free * children_[i]->flex() / flexSum;
            double w = std::min(size.width(), rect.width());
            double x = rect.left();
            switch (cross_) {
            case Cross::start: break;
            case Cross::center: x += (rect.width() - w) / 2; break;
            case Cross::end: x += rect.width() - w; break;
            case Cross::stretch: w = rect.width(); break;
            }
            children_[i]->paint(ctx, painter, QRectF(x, y, w, h));
            y += h;
        }
    }

    // Finds the first child that does not fit and divides there. Three children of 40 in a height
    // of 100 leave 20 for the third: if it can be split, its parts go to either side, otherwise it
    // moves whole. None means that everything fits, or that the first child neither fits nor
    // splits, so the caller needs its own way on for content that is too tall.
    std::optional<std::pair<El, El>> split(const Ctx& ctx, double width, double height) const override
    {
        double y = 0;
        for (std::size_t i = 0; i < children_.size(); ++i) {
            const double h = children_[i]->measure(ctx, width).height();
            if (y + h <= height + 0.01) {
                y += h;
                continue;
            }
            // The parts share the child elements with this column rather than copying them.
            std::vector<El> first(children_.begin(), children_.begin() + long(i));
            std::vector<El> rest;
            if (auto parts = children_[i]->split(ctx, width, height - y)) {
                first.push_back(parts->first);
                rest.push_back(parts->second);
            } else {
                rest.push_back(children_[i]);
            }
            if (first.empty())
                return std::nullopt;
            rest.insert(rest.end(), children_.begin() + long(i) + 1, children_.end());
            return std::pair<El, El>{std::make_shared<ColumnElement>(std::move(first), cross_),
                                     std::make_shared<ColumnElement>(std::move(rest), cross_)};
        }
        return std::nullopt;
    }

    void collectText(QStringList& out) const override
    {
        for (const El& child : children_)
            child->collectText(out);
    }

private:
    std::vector<El> children_;
    Cross cross_;
};

// ---- rule, image, canvas ------------------------------------------------------------------

class RuleElement final : public Element
{
public:
    explicit RuleElement(RuleSpec spec) : spec_(std::move(spec)) {}
    QSizeF measure(const Ctx&, double maxWidth) const override
    {
        return {spec_.width ? *spec_.width : maxWidth, spec_.thickness};
    }
    void paint(const Ctx&, QPainter& painter, const QRectF& rect) const override
    {
        painter.save();
        const double w = spec_.width ? std::min(*spec_.width, rect.width()) : rect.width();
        // The line runs through the middle of the rectangle, which is higher than the thickness
        // when a row stretches it.
        const double y = rect.top() + rect.height() / 2;
        if (!spec_.dash) {
            painter.fillRect(QRectF(rect.left(), y - spec_.thickness / 2, w, spec_.thickness), spec_.color);
        } else {
            QPen pen(spec_.color, spec_.thickness);
            pen.setCapStyle(Qt::FlatCap);
            pen.setDashPattern({spec_.dash->first / spec_.thickness, spec_.dash->second / spec_.thickness});
            painter.setPen(pen);
            painter.drawLine(QPointF(rect.left(), y), QPointF(rect.left() + w, y));
        }
        painter.restore();
    }

private:
    RuleSpec spec_;
};

class ImageElement final : public Element
{
public:
    explicit ImageElement(ImageSpec spec) : spec_(std::move(spec)) {}
    QSizeF measure(const Ctx&, double maxWidth) const override
    {
        // With just one measure given, a missing width takes all that is offered, while a missing
        // height counts as 0.
        if (spec_.width || spec_.height) {
            return {spec_.width ? *spec_.width : maxWidth, spec_.height ? *spec_.height : 0.0};
        }
        // A flexible image claims no height of its own, so in a column it lives on the free space
        // alone.
        if (spec_.flex > 0 || spec_.image.isNull())
            return {maxWidth, 0};
        // Follows the image's proportions: 400 by 300 pixels at a width of 200 give a height of
        // 150.
        return {maxWidth, maxWidth * spec_.image.height() / std::max(1, spec_.image.width())};
    }
    void paint(const Ctx&, QPainter& painter, const QRectF& rect) const override
    {
        if (spec_.image.isNull() || rect.width() <= 0 || rect.height() <= 0)
            return;
        // The image is fitted whole and never distorted: 400 by 200 in a square of 100 becomes 100
        // by 50, and the alignment places the 50 left over.
        const QSizeF size = QSizeF(spec_.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        const double x = rect.left() + layoutAlignOffset(spec_.alignment.h, rect.width() - size.width());
        const double y = rect.top() + layoutVAlignOffset(spec_.alignment.v, rect.height() - size.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(x, y), size), spec_.image);
        painter.restore();
    }
    double flex() const override { return spec_.flex; }

private:
    ImageSpec spec_;
};

class CanvasElement final : public Element
{
public:
    CanvasElement(double w, double h, std::function<void(QPainter&, const QRectF&)> draw)
        : w_(w), h_(h), draw_(std::move(draw)) {}
    QSizeF measure(const Ctx&, double) const override { return {w_, h_}; }
    // The callback gets the declared size at the rectangle's top left, even when the parent gave
    // more room. Saving and restoring keeps its pens and transforms from reaching later elements.
    // It is called without a check, so an empty function would throw.
    void paint(const Ctx&, QPainter& painter, const QRectF& rect) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        draw_(painter, QRectF(rect.topLeft(), QSizeF(w_, h_)));
        painter.restore();
    }

private:
    double w_, h_;
    std::function<void(QPainter&, const QRectF&)> draw_;
};

} // namespace

El text(TextSpec spec) { return std::make_shared<TextElement>(std::move(spec)); }

El text(const QString& value, const TextStyle& style, HAlign align, int maxLines)
{
    return text(TextSpec{.runs = {TextRun{value, style}}, .align = align, .maxLines = maxLines});
}

El box(BoxSpec spec) { return std::make_shared<BoxElement>(std::move(spec)); }

// Rows and columns use their children without a null test, so no null element may be passed here;
// box and flexible do accept a null child.
El row(std::vector<El> children, Cross cross) { return std::make_shared<RowElement>(std::move(children), cross); }

El column(std::vector<El> children, Cross cross)
{
    return std::make_shared<ColumnElement>(std::move(children), cross);
}

El flexible(El child, double flex) { return std::make_shared<FlexElement>(std::move(child), flex); }

// Has no size of its own, so it takes up just its share of the free space and pushes its
// neighbours apart.
El spacer(double flex) { return std::make_shared<FlexElement>(nullptr, flex); }

// Zero width, so that the gap never widens a column; hgap likewise has no height and never raises
// a row.
El vgap(double height) { return std::make_shared<SizedElement>(0.0, height); }

El hgap(double width) { return std::make_shared<SizedElement>(width, 0.0); }

El sized(double width, double height) { return std::make_shared<SizedElement>(width, height); }

El rule(RuleSpec spec) { return std::make_shared<RuleElement>(std::move(spec)); }

El image(ImageSpec spec) { return std::make_shared<ImageElement>(std::move(spec)); }

El canvas(double width, double height, std::function<void(QPainter&, const QRectF&)> draw)
{
    return std::make_shared<CanvasElement>(width, height, std::move(draw));
}

} // namespace Pdf
