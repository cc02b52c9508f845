#pragma once

// The pages screen that shows a section's QRH pages as images, zoomed and panned.

#include "model/checklists.h"

#include <QByteArray>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class Repo;
class ZoomPanController;

// The listed pages (counted from 1) of the PDF as PNG images, in list order, repeats kept;
// pages beyond the end are left out. Throws std::runtime_error for a PDF that cannot be read.
QList<QByteArray> rasteriseQrhPages(const QByteArray& pdf, const QList<int>& pages, int dpi = 170);

class QrhPagesScreen : public QWidget {
    Q_OBJECT
public:
    QrhPagesScreen(Repo& repo, const Checklist& checklist, const ChecklistSection& section, QWidget* parent = nullptr);
    ~QrhPagesScreen() override;

    bool isReady() const { return ready_; }
    // The PNG images shown, one per listed page.
    const QList<QByteArray>& pages() const { return pages_; }
    // The failure shown, empty otherwise.
    QString failure() const { return failure_; }
    ZoomPanController* controller() const { return controller_; }

private:
    QCoro::Task<> open();
    void showPages();
    void showFailure(const QString& message);

    Repo& repo_;
    std::optional<QString> document_;
    ChecklistSection section_;
    ZoomPanController* controller_;
    QWidget* body_;
    QList<QByteArray> pages_;
    QString failure_;
    bool ready_ = false;
};
