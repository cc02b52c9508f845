#pragma once

#include <QWidget>

class BuiltPage;
class Repo;

// Shows and edits one uplift; every value is written as it is typed.
class FuelUpliftScreen : public QWidget {
    Q_OBJECT
public:
    FuelUpliftScreen(Repo& repo, const QString& id, QWidget* parent = nullptr);
    BuiltPage* page() const { return page_; }

private:
    BuiltPage* page_;
};
