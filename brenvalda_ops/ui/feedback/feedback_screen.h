#pragma once

// Bug reports and change requests to the person who looks after the application: the list of
// one's reports (every report for creators).

#include <QWidget>

class Repo;
class BuiltPage;

class FeedbackScreen : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackScreen(Repo& repo, QWidget* parent = nullptr);
    // The shell's badge: reports still waiting, for creators.
    static int attention(const Repo& repo);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
};
