#pragma once

// What the fleet pages share: the page frame that rebuilds from the store, who may change
// fleet records (administrators; the creator alone for kits and valid combinations), and the
// removal in which the user types the name of what goes.

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class Repo;
class PageScaffold;
class RepoBuilder;

namespace Fleet {

// The signed-in person is an administrator.
bool canEdit(const Repo& repo);
// The signed-in person holds the role creator.
bool isCreator(const Repo& repo);
// Upper-cased with everything but A-Z and 0-9 removed.
QString normName(const QString& text);
// The typed text matches the name: not empty once normalised, and equal to the normalised name.
bool nameMatches(const QString& typed, const QString& name);

} // namespace Fleet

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

// Asks twice: "Remove <label>?" and then for the name typed; true only when both agree.
QCoro::Task<bool> confirmHangarRemoval(QWidget* context, QString name, QString label, QString detail);
