#pragma once

// Asks for a body weight in whole kilograms on a turning wheel of 0 to 300 kg.

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

// The wheel: one entry of 40 a kilogram, snapping to whole entries; the entry that stops in the
// middle is the value.
class WeightWheel : public QWidget {
    Q_OBJECT
public:
    explicit WeightWheel(int value, QWidget* parent = nullptr);

    int value() const { return value_; }
    // Turns the wheel to an entry, kept within 0 to 300.
    void setValue(int value);
    static constexpr int kEntryHeight = 40;

    // The start value: initial or 80, rounded half away from zero, within 0 to 300.
    static int startValue(std::optional<double> initial);

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void settle();

    int value_;
    // The turn in pixels while dragged, 40 an entry.
    double offset_;
    std::optional<double> dragFrom_;
    double dragStartOffset_ = 0;
    int wheelRest_ = 0;
};

// The dialog: the title, the wheel, "Cancel" (none) and "OK" (the value on the wheel).
QCoro::Task<std::optional<int>> askWeightWheel(QWidget* context, std::optional<double> initial, const QString& title);
