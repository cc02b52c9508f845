#pragma once

// The company's list of services a person ticks on a paycheck day besides the roster's.

#include <QWidget>

class Repo;

class ServiceTypesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ServiceTypesScreen(Repo& repo, QWidget* parent = nullptr);
    // One more than the highest order, 0 when none is 0 or above.
    static int nextOrder(Repo& repo);
};
