#pragma once

#include <QWidget>

#include <functional>

class Repo;

// The flights on sale as the public website shows them.
class PassengerView : public QWidget {
    Q_OBJECT
public:
    PassengerView(Repo& repo, std::function<void()> switchBack, QWidget* parent = nullptr);
};
