/*
 * Paints two figures fixed at construction; there is no setter, so changed figures need a new
 * widget.
 */
#pragma once

#include <QWidget>

// Booked against offered seats, as a ring.
class BookingSeatGauge : public QWidget {
    Q_OBJECT
public:
    BookingSeatGauge(int booked, int seats, QWidget* parent = nullptr);
    // A flight offering no seats is not full.
    bool full() const { return seats_ >= 1 && booked_ >= seats_; }
    QSize sizeHint() const override { return {46, 46}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int booked_;
    int seats_;
};
