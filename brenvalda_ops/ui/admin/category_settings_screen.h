#pragma once

// The company settings that apply to all activities of a category (line, offshore, HEMS):
// one card per category with a switch per setting. Only people managers change them.

#include <QWidget>

class Repo;
class RepoBuilder;

class CategorySettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit CategorySettingsScreen(Repo& repo, QWidget* parent = nullptr);
    RepoBuilder* builder() const { return builder_; }

private:
    QWidget* build();

    Repo& repo_;
    RepoBuilder* builder_;
};
