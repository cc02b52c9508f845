#pragma once

// An icon with its marks: the count badge, the attention dot and the pulsing red glow.

#include "ui/widgets/picture_clock.h"

#include <QColor>
#include <QWidget>

#include <vector>

// An icon with its marks: a count badge at its top-right corner when badge >= 1, the attention
// dot (10 logical pixels, 3 above and 4 right of the corner) with dot, and with flash the icon
// turns red inside a red glow pulsing back and forth over 900 ms.
class DecoratedIcon : public QWidget {
    Q_OBJECT
public:
    struct Marks {
        int badge = 0;
        bool dot = false;
        bool flash = false;
        bool operator==(const Marks&) const = default;
    };

    DecoratedIcon(const QString& icon, int size, const QColor& colour, Marks marks, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    void setColour(const QColor& colour);
    void setMarks(Marks marks);

    QString icon() const { return icon_; }
    QColor colour() const { return colour_; }
    Marks marks() const { return marks_; }
    static constexpr int glowMillis = 1800;
    static constexpr int dotMillis = 2800;
    // The glow's time while flashing (created at first use), else nullptr.
    const PictureClock* glow() const { return glow_; }
    // The attention dot's time while it shows (created at first use), else nullptr.
    const PictureClock* pulse() const { return pulse_; }
    // The dot's opacity at a phase t in [0, 1) of its 2800 ms cycle: 0.25 up to 1 and back, eased.
    static double dotOpacity(double t);
    // Where in its cycle the dot's opacity moves on by a step: the dot is drawn anew only there.
    static const std::vector<double>& dotSteps();
    // The attention dot's box.
    QRectF dotRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void updateGlow();
    QRect iconRect() const;

    QString icon_;
    int size_;
    QColor colour_;
    Marks marks_;
    PictureClock* glow_ = nullptr;
    PictureClock* pulse_ = nullptr;
};

// Glow parameters at a phase t in [0, 1]: opacity 0.35 to 0.90, spread 1 to 4, blur 4 to 14.
struct GlowLook {
    double opacity, spread, blur;
    static GlowLook at(double t);
};
