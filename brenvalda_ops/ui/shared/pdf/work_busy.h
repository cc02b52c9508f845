#pragma once

// The busy state of long work the person may stop: while a WorkBusy lives, a bar along the
// bottom of the widget says what runs, shows its progress over the steps the worker reports
// and offers "Cancel", and the busy cursor is over the widget.

#include "ui/shared/pdf/pdf_worker.h"

#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

class WorkBusy {
public:
    // The text says what runs ("Printing"); a step count is added once the worker reports one.
    WorkBusy(QWidget* over, QString text);
    ~WorkBusy();
    WorkBusy(const WorkBusy&) = delete;
    WorkBusy& operator=(const WorkBusy&) = delete;

    const std::shared_ptr<WorkControl>& control() const { return control_; }
    bool cancelled() const { return control_->cancelled(); }

private:
    BusyMark mark_;
    std::shared_ptr<WorkControl> control_;
    QPointer<QWidget> bar_;
};
