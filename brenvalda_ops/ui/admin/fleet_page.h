#pragma once

#include <QWidget>

#include <functional>

class PageScaffold;
class Repo;
class RepoBuilder;

// A pushed page: a title bar over a body that its builder makes again on every store change.
// Fleet records can only be changed by administrators: for anybody else the body is read-only.
class FleetPage : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<QWidget*(PageScaffold* scaffold)>;
    FleetPage(Repo& repo, const QString& objectName, Build build, QWidget* parent = nullptr);

    RepoBuilder* builder() const { return builder_; }

private:
    RepoBuilder* builder_;
};
