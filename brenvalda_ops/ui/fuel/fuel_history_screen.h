#pragma once

// The list of all fuel uplifts, newest first.

#include <QWidget>

class BuiltPage;
class Repo;

class FuelHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit FuelHistoryScreen(Repo& repo, QWidget* parent = nullptr);
    BuiltPage* page() const { return page_; }

private:
    BuiltPage* page_;
};
