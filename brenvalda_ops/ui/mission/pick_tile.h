#pragma once

#include <QColor>
#include <QToolButton>

#include <functional>
#include <optional>

// A selectable tile: icon over a label, coloured when selected.
class PickTile : public QToolButton {
    Q_OBJECT
public:
    PickTile(const QString& icon, const QString& label, bool selected, std::function<void()> onTap, double width,
             std::optional<QColor> colour = std::nullopt, QWidget* parent = nullptr);
};
