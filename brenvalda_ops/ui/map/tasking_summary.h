#pragma once

#include <QFrame>

class Repo;
class Tasking;

// The amber box of a helicopter's current tasking on its aircraft card.
class TaskingSummary : public QFrame {
    Q_OBJECT
public:
    TaskingSummary(Repo& repo, const Tasking& tasking, bool mayClose, bool mayTask, QWidget* parent = nullptr);
};
