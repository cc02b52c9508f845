#pragma once

#include <QWidget>

class Repo;
class RepoBuilder;

// The presets of the settings record, written whole on every change.
class GlobalLidsBody : public QWidget {
    Q_OBJECT
public:
    explicit GlobalLidsBody(Repo& repo, QWidget* parent = nullptr);
    RepoBuilder* builder() const { return builder_; }

private:
    QWidget* build();

    Repo& repo_;
    RepoBuilder* builder_;
};

// The page "Global LIDs" around that body.
QWidget* makeGlobalLidsPage(Repo& repo);
