#pragma once

#include <QColor>
#include <QFrame>

// The rounded card of the guide: the high surface colour, radius 16, a 1-unit border in the
// given colour (the outline-variant colour when none).
class DataFlowGlass : public QFrame {
    Q_OBJECT
public:
    explicit DataFlowGlass(QColor border = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor border_;
};
