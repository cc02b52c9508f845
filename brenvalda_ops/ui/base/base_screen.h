#pragma once

// The shell's "base" section: every base and passenger terminal as a picture tile; a base's tile
// opens its day view (base_detail.h).

#include <QList>
#include <QWidget>

class Base;
class LineTerminal;
class PageBody;
class Repo;
class RepoBuilder;
struct BaseRights;

class BaseScreen : public QWidget {
    Q_OBJECT
public:
    explicit BaseScreen(Repo& repo, QWidget* parent = nullptr);

    // Columns of the tile grid for the width available to it.
    static int columnsFor(int width);
    RepoBuilder* builder() const { return builder_; }

private:
    QWidget* build();
    QWidget* titleBar(QWidget* page);
    QWidget* globalLidsTile();
    QWidget* baseGrid(const QList<Base>& bases, const BaseRights& rights);
    void addTerminals(PageBody* body, const QList<LineTerminal>& terminals, const BaseRights& rights);
    QWidget* stationLogins(bool terminals);

    Repo& repo_;
    RepoBuilder* builder_;
    // The station logins lists stay open across the page's rebuilds.
    bool baseLoginsOpen_ = false;
    bool terminalLoginsOpen_ = false;
};
