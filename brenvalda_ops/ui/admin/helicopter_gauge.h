#pragma once

// The 270° empty-mass gauge of a helicopter card: the share of the MTOM the empty helicopter
// takes, none where it is not known.

#include <QColor>
#include <QWidget>

#include <optional>

class HelicopterGauge : public QWidget {
    Q_OBJECT
public:
    HelicopterGauge(std::optional<double> fraction, QColor colour, QWidget* parent = nullptr);
    const std::optional<double>& fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<double> fraction_;
    QColor colour_;
};
