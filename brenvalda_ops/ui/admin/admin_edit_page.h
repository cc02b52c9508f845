#pragma once

// What the base, terminal and activity editors share: the pushed page whose body its builder
// makes again on every store change (shown read-only to people who may not change it), and
// the folder name that stays one folder on the server.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class PageBody;
class Repo;
class PageScaffold;
class RepoBuilder;

class AdminEditPage : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<QWidget*(PageScaffold* scaffold)>;
    using MayEdit = std::function<bool(const Repo& repo)>;
    AdminEditPage(Repo& repo, const QString& objectName, Build build, MayEdit mayEdit = {}, QWidget* parent = nullptr);

    RepoBuilder* builder() const { return builder_; }
    PageScaffold* scaffold() const { return scaffold_; }

private:
    RepoBuilder* builder_;
    PageScaffold* scaffold_;
};

namespace AdminEdit {

// The signed-in person may manage bases (and so their activities and terminals).
bool managesBases(const Repo& repo);
// A typed folder name made safe to be one path part: trimmed, "/" and "\" become "-", runs of
// dots shrink to one dot.
QString folderName(const QString& typed);
// The page is shown by a page stack and still exists: close it.
void closePage(QWidget* from);
// Asks with "Remove" as the action; runs `then` on yes while the asking widget is still shown.
QCoro::Task<> confirmRemoval(QPointer<QWidget> from, QString title, QString message, std::function<void()> then);
// The page's last row: the removal button of the record, which asks first and closes the page.
void addRemoveButton(PageBody* body, const QString& key, const QString& label, const QString& title, const QString& message,
                     Repo& repo, const QString& type, const QString& id);

} // namespace AdminEdit
