#pragma once

// The company's templates of requests to the authority, with the ready-made forms to start a
// new one from.

#include <QCoroTask>
#include <QWidget>

class BuiltPage;
class Repo;

class TemplatesScreen : public QWidget {
    Q_OBJECT
public:
    explicit TemplatesScreen(Repo& repo, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    QCoro::Task<> add();
    Repo& repo_;
};
