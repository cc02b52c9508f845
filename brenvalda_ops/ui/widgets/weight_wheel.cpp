/*
 * Shows whole-number entries on a drum that turns by mouse wheel, drag or keys, and asks for one
 * of them in a dialog. offset_ is the position painted and value_ the entry last settled on. A
 * drag moves only offset_ until its release; wheel steps, keys and that release go through
 * setValue(), which brings the two together and emits valueChanged when the entry differs.
 * askWeightWheel() waits for the dialog to end and returns the value or none.
 */
#include "ui/widgets/weight_wheel.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/paint_kit.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int kMax = 300;
// The drum's diameter over the view's height, and how strongly far entries shrink.
constexpr double kDiameterRatio = 1.8;
constexpr double kPerspective = 0.004;

} // namespace

int WeightWheel::startValue(std::optional<double> initial)
{
    const double v = initial.value_or(80);
    // Caught before the cast, since converting NaN to int is undefined.
    if (!std::isfinite(v)) return 80;
    // 72.5 gives 73, -3 gives 0 and 412 gives 300.
    return static_cast<int>(std::clamp<double>(std::round(v), 0, kMax));
}

// offset_ is worked out from the clamped value_, which relies on value_ being declared first.
WeightWheel::WeightWheel(int value, QWidget* parent)
    : QWidget(parent), value_(std::clamp(value, 0, kMax)), offset_(value_ * double(kEntryHeight))
{
    setObjectName(QStringLiteral("weight-wheel"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(160, 180);
    setCursor(Qt::OpenHandCursor);
}

void WeightWheel::setValue(int value)
{
    const int v = std::clamp(value, 0, kMax);
    // Set before the check for an equal value: a drag from 3200 to 3210 settles on 80 again and
    // must still snap back to 3200.
    offset_ = v * double(kEntryHeight);
    update();
    if (v == value_) return;
    value_ = v;
    Q_EMIT valueChanged(v);
}

// An offset of 3225 is 80.6 entries and settles on 81.
void WeightWheel::settle() { setValue(static_cast<int>(std::lround(offset_ / kEntryHeight))); }

void WeightWheel::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    // The band behind the middle entry.
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(s.onSurface, 0.08));
    p.drawRoundedRect(QRectF(4, mid - kEntryHeight / 2.0, width() - 8, kEntryHeight), 8, 8);

    const double radius = height() * kDiameterRatio / 2;
    const QFont f = sizedFont(font(), 22, 700);
    // With a height of 180 the radius is 162, so at offset 3200 the loop runs from 75 to 85; the
    // limits keep it within 0 to 300.
    const int first = std::max(0, static_cast<int>(std::floor((offset_ - radius) / kEntryHeight)));
    const int last = std::min(kMax, static_cast<int>(std::ceil((offset_ + radius) / kEntryHeight)));
    for (int i = first; i <= last; ++i) {
        // Entries lie on a drum seen from the front: further ones come closer together, smaller
        // and fainter.
        const double along = i * double(kEntryHeight) - offset_;
        const double angle = along / radius;
        // A quarter turn or more away lies on the back of the drum.
        if (std::abs(angle) >= M_PI / 2) continue;
        // The entry next to the middle has an angle of 40 / 162, about 0.25, and sits 39.6 from
        // the middle instead of 40.
        const double y = mid + radius * std::sin(angle);
        const double shrink = std::cos(angle) / (1 + kPerspective * radius * (1 - std::cos(angle)));
        p.save();
        p.translate(width() / 2.0, y);
        p.scale(1.0, shrink);
        p.setFont(f);
        p.setPen(withOpacity(s.onSurface, 0.35 + 0.65 * std::cos(angle)));
        paintLabel(p, QRectF(-width() / 2.0, -kEntryHeight / 2.0, width(), kEntryHeight), Qt::AlignCenter,
                   QString::number(i) + QStringLiteral(" kg"));
        p.restore();
    }
}

void WeightWheel::wheelEvent(QWheelEvent* e)
{
    // A notch of the wheel turns one entry; scrolling down goes to heavier weights.
    wheelRest_ += e->angleDelta().y();
    // Fine scrolling sends parts of a notch, so the rest is carried over: a first 60 gives no
    // step, a second 60 gives one.
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    if (steps) setValue(value_ - steps);
    e->accept();
}

void WeightWheel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    dragFrom_ = e->position().y();
    dragStartOffset_ = offset_;
    setCursor(Qt::ClosedHandCursor);
}

void WeightWheel::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragFrom_) return;
    // Measured from where the drag began, so the entries follow the pointer: moving up by 50 adds
    // 50 to the offset, up to 12000 at most.
    offset_ = std::clamp(dragStartOffset_ - (e->position().y() - *dragFrom_), 0.0, kMax * double(kEntryHeight));
    update();
}

void WeightWheel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !dragFrom_) return;
    dragFrom_.reset();
    setCursor(Qt::OpenHandCursor);
    settle();
}

void WeightWheel::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    // Lighter entries lie above the middle, so Up lowers the value.
    case Qt::Key_Up: setValue(value_ - 1); break;
    case Qt::Key_Down: setValue(value_ + 1); break;
    case Qt::Key_PageUp: setValue(value_ - 10); break;
    case Qt::Key_PageDown: setValue(value_ + 10); break;
    // Returns without accepting, so keys the wheel does not use can still reach the dialog.
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

QCoro::Task<std::optional<int>> askWeightWheel(QWidget* context, std::optional<double> initial, const QString& title)
{
    auto* dialog = new AskDialog(context, title, QStringLiteral("OK"));
    auto* wheel = new WeightWheel(WeightWheel::startValue(initial), dialog);
    dialog->setBody(wheel);
    dialog->layout()->setAlignment(wheel, Qt::AlignHCenter);
    // Lets the keys turn the wheel as soon as the dialog opens.
    wheel->setFocus();
    ModalResult<int> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result, wheel](int code) {
        if (code == QDialog::Accepted) result.complete(wheel->value());
        else result.complete(std::nullopt);
    });
    // Ends the wait when the dialog is destroyed without finishing. After a normal finish it
    // completes the same result a second time, so the first completion has to be the one that
    // counts.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    co_return co_await result;
}
