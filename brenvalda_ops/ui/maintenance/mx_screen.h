#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class PageScaffold;
class QPushButton;
class QVBoxLayout;
class Repo;
class RepoBuilder;

// A maintenance section: the title bar, the page rebuilt from the store on every change, and
// a floating button in the lower right corner that each build may set or take away.
class MxScreen : public QWidget {
    Q_OBJECT
public:
    // The builder fills the column of a scrolling page body.
    MxScreen(Repo& repo, const QString& title, std::function<void(MxScreen*, QVBoxLayout*)> build, QWidget* parent = nullptr);
    Repo& repo() const { return repo_; }
    PageScaffold* scaffold() const { return scaffold_; }
    RepoBuilder* builder() const { return builder_; }
    QPushButton* fab() const { return fab_; }
    // An extended floating button; none (empty label) removes it.
    void setFab(const QString& icon, const QString& label, const QString& key, std::function<void()> onPressed);
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFab();
    Repo& repo_;
    PageScaffold* scaffold_;
    RepoBuilder* builder_;
    QPushButton* fab_ = nullptr;
};
