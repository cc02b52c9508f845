#pragma once

// The pie of an ended poll: each answer's share of all answers picked, in the answer's colour.

#include <QList>
#include <QWidget>

class PollPie : public QWidget {
    Q_OBJECT
public:
    explicit PollPie(QList<qint64> counts, QWidget* parent = nullptr);
    const QList<qint64>& counts() const { return counts_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<qint64> counts_;
};
