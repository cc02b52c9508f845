#pragma once

#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>

class IconLabel;
class Repo;

// The countdown or end line; ticks every second by itself.
class PollTimeLabel : public QWidget {
    Q_OBJECT
public:
    PollTimeLabel(Repo& repo, const QString& pollId, bool large, QWidget* parent = nullptr);
    QString text() const;

private:
    void refresh();

    Repo& repo_;
    QString pollId_;
    IconLabel* icon_;
    QLabel* text_;
    QTimer tick_;
};
