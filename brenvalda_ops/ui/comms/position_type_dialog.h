/*
 * Keeps the point read from the current text apart from the position handed over by Use; callers
 * read result() once the dialog has closed.
 */
#pragma once

// The typed-coordinates dialog of a position.

#include "comms/coc_mission.h"
#include "model/geo_point.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class Repo;

class PositionTypeDialog : public QDialog {
    Q_OBJECT
public:
    PositionTypeDialog(Repo& repo, QWidget* parent = nullptr);
    std::optional<ChatPosition> result() const { return result_; }
    const std::optional<GeoPoint>& recognised() const { return recognised_; }

private:
    void parse();

    // Held by reference: the store must outlive the dialog.
    Repo& repo_;
    QLineEdit* coordinates_;
    QLineEdit* label_;
    QLabel* status_;
    QPushButton* use_;
    std::optional<GeoPoint> recognised_;
    std::optional<ChatPosition> result_;
};
