#pragma once

// The company polls: the Voting section (open, starting soon, recent results), the archive,
// one poll with its vote and results, and the time texts they share. The counts come from
// the server with the poll record; a device holds only its own person's vote.

#include <QTimer>
#include <QWidget>

class Repo;
class BuiltPage;

class VotingScreen : public QWidget {
    Q_OBJECT
public:
    explicit VotingScreen(Repo& repo, QWidget* parent = nullptr);
    static bool attentionDot(const Repo& repo);

private:
    QWidget* build(BuiltPage* page);

    Repo& repo_;
    BuiltPage* page_;
    QTimer tick_;
};
