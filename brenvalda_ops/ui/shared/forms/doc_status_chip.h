#pragma once

#include "forms/doc_status.h"
#include "ui/widgets/status_chip.h"

#include <QWidget>

#include <optional>

// The chip of a form document's status (statusLook); follows the look in force.
class DocStatusChip : public StatusChip {
    Q_OBJECT
public:
    explicit DocStatusChip(std::optional<DocStatus> status, QWidget* parent = nullptr);

    std::optional<DocStatus> status() const { return status_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::optional<DocStatus> status_;
};
