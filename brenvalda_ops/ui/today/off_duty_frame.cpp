/*
 * Lays a page out at full size and puts a pulsing dashed border over it. Turning it on starts a
 * timer; each beat turns the animation towards the other opacity, and each animated value goes to
 * the border widget, which repaints. The layout holds the page alone, so the border can overlap it
 * and takes its geometry from resizeEvent instead.
 */
#include "ui/today/off_duty_frame.h"

#include "ui/theme/screen_colours.h"

#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

class OffDutyFrame::DashedFrame : public QWidget {
public:
    explicit DashedFrame(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("off-duty-frame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOpacityValue(double value)
    {
        opacity = value;
        update();
    }
    double opacity = 1.0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor c = ScreenColours::now().red;
        c.setAlphaF(opacity);
        QPen pen(c, 3);
        // Dashes of 9 every 16, in units of the pen width.
        pen.setDashPattern({9.0 / 3, 7.0 / 3});
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        // Inset by half the 3-wide pen, so the stroke stays inside the widget instead of being cut
        // at its edges.
        p.drawRect(QRectF(1.5, 1.5, width() - 3, height() - 3));
    }
};

OffDutyFrame::OffDutyFrame(QWidget* child, QWidget* parent) : QWidget(parent), child_(child), frame_(new DashedFrame(this))
{
    child_->setParent(this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child_);
    frame_->hide();
    pulse_.setInterval(1800);
    fade_.setDuration(1800);
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&fade_, &QVariantAnimation::valueChanged, frame_, [this](const QVariant& v) { frame_->setOpacityValue(v.toDouble()); });
    connect(&pulse_, &QTimer::timeout, this, [this] {
        // Each beat fades from where the last one got to towards the other end.
        opacity_ = opacity_ > 0.5 ? 0.2 : 1.0;
        fade_.stop();
        // Interval and duration are both 1800 ms, so a beat may come just before the fade ends;
        // starting from the drawn opacity avoids a jump.
        fade_.setStartValue(frame_->opacity);
        fade_.setEndValue(opacity_);
        fade_.start();
    });
}

void OffDutyFrame::setOn(bool on)
{
    // A repeated call must not restart the pulse or throw the frame back to full opacity.
    if (on == on_) return;
    on_ = on;
    frame_->setVisible(on);
    if (on) {
        opacity_ = 1.0;
        frame_->setOpacityValue(opacity_);
        frame_->raise();
        pulse_.start();
    } else {
        pulse_.stop();
        fade_.stop();
    }
}

void OffDutyFrame::resizeEvent(QResizeEvent*) { frame_->setGeometry(rect()); }
