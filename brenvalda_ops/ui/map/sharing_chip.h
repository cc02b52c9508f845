#pragma once

#include <QFrame>

class MyLocation;
class QLabel;

// The banner while this user shares their position: until when, and "Stop" without a question.
// It has no size while nothing is shared.
class SharingChip : public QFrame {
    Q_OBJECT
public:
    explicit SharingChip(MyLocation& location, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void refresh();

private:
    MyLocation& location_;
    QLabel* text_;
};
