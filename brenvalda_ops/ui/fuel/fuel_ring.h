#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// The ring of one node: the track, and the level as an arc from the top, clockwise.
class FuelRing : public QWidget {
    Q_OBJECT
public:
    FuelRing(std::optional<double> level, const QColor& track, const QColor& fill, QWidget* parent = nullptr);
    std::optional<double> level() const { return level_; }
    QColor track() const { return track_; }
    QColor fillColour() const { return fill_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<double> level_;
    QColor track_, fill_;
};
