#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

// Lays its children out in a grid whose column count follows its own width: each step gives
// the columns from that width on.
class SmsFlowGrid : public QWidget {
    Q_OBJECT
public:
    struct Step {
        int fromWidth;
        int columns;
    };
    SmsFlowGrid(QList<Step> steps, int hSpacing, int vSpacing, QWidget* parent = nullptr);
    void addWidget(QWidget* child);
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int width);
    QList<Step> steps_;
    QList<QWidget*> children_;
    QGridLayout* grid_;
    int columns_ = 0;
};
