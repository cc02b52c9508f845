/*
 * Declares the row and its options, which are read once in the constructor, so changing them later
 * has no effect on a row.
 */
#pragma once

// A card-like list row with a dot, a leading and a trailing view.

#include "ui/widgets/tap_area.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

struct GearRowOptions {
    QString subtitle = {};
    std::optional<QColor> dot = std::nullopt;
    // The row's layout reparents this view and the trailing one, so the row then owns them.
    QWidget* leading = nullptr;
    QWidget* trailing = nullptr;
    std::function<void()> onTap = {};
};

class GearRow : public TapArea {
    Q_OBJECT
public:
    GearRow(const QString& title, GearRowOptions options = {}, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    bool hasDot() const { return dot_.has_value(); }
    std::optional<QColor> dotColour() const { return dot_; }
    bool hasChevron() const { return chevron_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    // Stays null for an empty subtitle, so users of subtitleLabel() must check it.
    QLabel* subtitle_ = nullptr;
    QWidget* chevron_ = nullptr;
    std::optional<QColor> dot_;
};
