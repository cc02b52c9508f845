#pragma once

#include "ui/widgets/hint_icon.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

// textStyle names a text style of the theme ("bodySmall", "labelLarge"; empty for the body).
class HintLabel : public QWidget {
    Q_OBJECT
public:
    HintLabel(const QString& icon, const QString& text, const QString& textStyle, const QColor& colour, double iconSize,
              const std::optional<QString>& hint = std::nullopt, QWidget* parent = nullptr);

    // Only the icon with its "?" mark shows, as the text does not fit.
    bool isCompact() const;
    HintIcon* compactIcon() const { return compact_; }
    QLabel* textLabel() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void choose();

    QString text_;
    double iconSize_;
    QWidget* full_;
    QLabel* label_;
    HintIcon* compact_;
};
