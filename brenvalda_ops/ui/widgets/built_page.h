#pragma once

#include <QWidget>

#include <functional>

class PageScaffold;
class QPushButton;
class Repo;
class RepoBuilder;

// A page of its own: title bar, a body built again on every store change, a floating button.
class BuiltPage : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<QWidget*(BuiltPage*)>;
    BuiltPage(Repo& repo, const QString& title, Build build, QWidget* parent = nullptr);
    Repo& repo() const { return repo_; }
    PageScaffold* scaffold() const { return scaffold_; }
    RepoBuilder* builder() const { return builder_; }
    QPushButton* fab() const { return fab_; }
    // An extended floating button; an empty label takes it away.
    void setFab(const QWidget* icon, const QString& label, const QString& key, std::function<void()> onPressed);
    void setFab(const QString& icon, const QString& label, const QString& key, std::function<void()> onPressed);
    // Title bar actions set by the builds, replaced on each.
    void setActions(const QList<QWidget*>& actions);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFab();
    Repo& repo_;
    PageScaffold* scaffold_;
    RepoBuilder* builder_;
    QPushButton* fab_ = nullptr;
    QList<QWidget*> actions_;
};
