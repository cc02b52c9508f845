#pragma once

#include <QWidget>

// The fuel pump with a heavy plus over its top right corner; 30 by 24 at size 24.
class FuelPlusIcon : public QWidget {
    Q_OBJECT
public:
    explicit FuelPlusIcon(int size = 24, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_ * 30 / 24, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int size_;
};
