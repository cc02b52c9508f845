#pragma once

#include <QWidget>

#include <memory>

class Procedure;
class Repo;
class SyncRecord;

// One procedure, read only; editors get Edit and Delete.
class ProcedureView : public QWidget {
    Q_OBJECT
public:
    // A procedure derived for the map is shown from the record given.
    ProcedureView(Repo& repo, std::shared_ptr<const SyncRecord> record, QWidget* parent = nullptr);

private:
    QWidget* build();
    QWidget* actions();

    Repo& repo_;
    std::shared_ptr<const SyncRecord> given_;
};

// Pushes the view of the procedure on the page stack of from's window.
void showProcedure(QWidget* from, Repo& repo, const Procedure& procedure);
