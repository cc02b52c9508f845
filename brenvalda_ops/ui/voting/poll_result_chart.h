#pragma once

// The final result of an ended poll: how many voted, a pie of the answers' shares of all
// answers picked, and a legend with each answer's count and share.

#include "safety/poll.h"

#include <QColor>
#include <QList>
#include <QWidget>

class PollPie;
class QBoxLayout;

// Answer n's colour, the eight repeating.
QColor pollAnswerColour(int index);
class PollResultChart : public QWidget {
    Q_OBJECT
public:
    // From this content width on, the legend stands beside the pie.
    static constexpr int sideBySideFrom = 480;

    explicit PollResultChart(const Poll& poll, QWidget* parent = nullptr);
    bool sideBySide() const { return sideBySide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    PollPie* pie_ = nullptr;
    QWidget* legend_ = nullptr;
    QBoxLayout* body_ = nullptr;
    bool sideBySide_ = false;
};
