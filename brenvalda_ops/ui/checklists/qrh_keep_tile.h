#pragma once

// The line of the abnormal checklists that keeps the QRH on the device, or says it is kept.

#include "model/checklists.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class Repo;

// " (2.3 MB)", " (24 MB)", or empty without a size.
QString qrhSizeText(const std::optional<qint64>& bytes);

class QrhKeepTile : public QWidget {
    Q_OBJECT
public:
    QrhKeepTile(Repo& repo, const Checklist& checklist, QWidget* parent = nullptr);
    // Another checklist: checks again only when its document differs.
    void setChecklist(const Checklist& checklist);
    // nullopt while undecided.
    std::optional<bool> kept() const { return kept_; }
    bool busy() const { return busy_; }
    QPushButton* keepButton() const { return button_; }

private:
    QCoro::Task<> check();
    QCoro::Task<> keep();
    void refresh();

    Repo& repo_;
    std::optional<QString> document_;
    std::optional<qint64> size_;
    std::optional<bool> kept_;
    bool busy_ = false;
    int checks_ = 0;
    QLabel* keptLine_;
    QPushButton* button_;
};
