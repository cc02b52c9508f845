#pragma once

// Small helpers of the painted views: colours at an opacity, one colour laid over another,
// and fonts of a size in logical pixels (fractions allowed) and a weight.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

// The colour with its alpha replaced.
QColor withOpacity(QColor colour, double opacity);
// top drawn over bottom.
QColor blendOver(const QColor& top, const QColor& bottom);
// base at a size of logical pixels (9.5 and the like) and a weight of 100 to 900.
QFont sizedFont(QFont base, double pixels, int weight = 400);
// The same font with a private of its own, holding no glyph engines yet. A font copy shares its
// engines with the original, and engines belong to the thread that loaded them: a font shared
// across threads (the application's font, which a painter off the interface thread starts
// with, or a label drawn there and shown here) lets one thread free another's font faces, and
// the next text of that thread crashes. What paints off the interface thread starts from this.
QFont fontOfItsOwn(const QFont& font);
// A pill (corners of radius 20, or round ends when lower) filled and bordered 1 wide, inside rect.
void paintPill(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border);

// A label's text drawn in rect as QPainter::drawText draws it, in the painter's pen and font.
// A painted label (a pill, a badge) goes through here so that the checks of the screens can
// measure it as they measure a label widget. A ground, when given, is what a person reads the
// text against where that is not what lies under its rectangle: the halo around each letter of
// a text over a map.
void paintLabel(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QColor& ground = {});
// The same for a text drawn from a point on its baseline, as QPainter::drawText(QPointF) does.
void paintLabel(QPainter& painter, const QPointF& baseline, const QString& text, const QColor& ground = {});
// A label over a picture of its own (a map's tiles) that stands on a halo: the text drawn a
// pixel out in the eight directions in the halo's colour, then in the pen's.
void paintHaloLabel(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QColor& halo);

namespace PaintedLabels {
struct Label {
    QPointer<QWidget> widget; // the widget painted on
    QRectF rect;              // in the widget's coordinates
    int flags = 0;
    QString text;
    QFont font;
    QColor colour;
    QColor ground; // invalid: what is painted under the rectangle
};
// While one lives, each label painted on a widget of its thread is told to its listener (the
// innermost one's); a scope like a recording, so nothing of it outlives the caller.
class Listening {
public:
    explicit Listening(std::function<void(const Label&)> listener);
    ~Listening();
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    void tell(const Label& label) const { listener_(label); }

private:
    std::function<void(const Label&)> listener_;
    Listening* outer_;
};

// Labels painted into a picture kept for later (a cached sprite) while a recording lives: the
// picture keeps them and tells them again each time it is drawn on a widget, at its place.
class Recording {
public:
    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    // The labels so far, in the coordinates of the picture's painter.
    const QList<Label>& labels() const { return labels_; }
    void add(const Label& label) { labels_ << label; }

private:
    QList<Label> labels_;
    Recording* outer_;
};
// Tells the labels of a picture drawn with its origin at `at`, in the painter's coordinates.
void replay(QPainter& painter, const QList<Label>& labels, const QPointF& at);
} // namespace PaintedLabels
