#pragma once

// The fuel tanks of the bases, a card of tank rows for each base.

#include <QWidget>

class BuiltPage;
class Repo;

class BaseTanksScreen : public QWidget {
    Q_OBJECT
public:
    explicit BaseTanksScreen(Repo& repo, QWidget* parent = nullptr);
    BuiltPage* page() const { return page_; }

private:
    BuiltPage* page_;
};
