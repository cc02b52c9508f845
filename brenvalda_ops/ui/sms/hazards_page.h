/*
 * Declares a page widget that keeps its Repo by reference, so the Repo must outlive it.
 */
#pragma once

#include <QWidget>

class BuiltPage;
class Repo;

// The hazard risk register.
class HazardsPage : public QWidget {
    Q_OBJECT
public:
    explicit HazardsPage(Repo& repo, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
};
