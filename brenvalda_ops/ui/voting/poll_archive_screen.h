#pragma once

#include <QWidget>

class Repo;

// The archived polls, newest ended first.
class PollArchiveScreen : public QWidget {
    Q_OBJECT
public:
    explicit PollArchiveScreen(Repo& repo, QWidget* parent = nullptr);
};
