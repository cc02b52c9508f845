#pragma once

// The procedures section: the overview map of sites with procedures. The read-only view of one
// procedure, the editor (form, map pane, fix dialog) and the self-drawn profile of its path have
// their own files.

#include "model/procedures.h"

#include <QWidget>

#include <optional>

class MapView;
class ProcedureEditor;
class Repo;
class RepoBuilder;

// The overview map of the sites with procedures; a tapped site opens its procedure or a list of them.
class ProceduresScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProceduresScreen(Repo& repo, QWidget* parent = nullptr);

    // Absent (overview), "*new" or a procedure id.
    const std::optional<QString>& openId() const { return openId_; }
    static bool isEditor(const Repo& repo);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildOverview();
    void addNewProcedureButton(MapView* map);
    // The editor while one is open and may stay open, else the overview.
    void refresh();
    void openGroup(const QList<Procedure>& group);
    void openProcedure(const Procedure& procedure);

    Repo& repo_;
    RepoBuilder* overview_;
    ProcedureEditor* editor_ = nullptr;
    std::optional<QString> openId_;
};
