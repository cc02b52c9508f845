#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// The fuel plan card's bar of the figures' shares: one segment per amount above 0, in figure order.
class FuelPlanBar : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QRgb colour;
        qint64 parts;
        QString tip;
    };
    explicit FuelPlanBar(QList<Segment> segments, QWidget* parent = nullptr);
    const QList<Segment>& segments() const { return segments_; }
    // The amount × 1000 to the nearest whole number, at least 1 and at most 2^30.
    static qint64 partsOf(double amount);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<Segment> segments_;
};
