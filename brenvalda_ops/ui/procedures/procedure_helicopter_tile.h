/*
 * Declares a settings row widget that keeps the store by reference, so the store has to outlive
 * the row, and takes the duty through a callback, so that it can be asked for afresh instead of
 * being fixed at construction.
 */
#pragma once

#include "model/duty.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;

// The settings row (key "map-procedure-helicopter") and its sheet.
class ProcedureHelicopterTile : public QWidget {
    Q_OBJECT
public:
    using CurrentDuty = std::function<std::optional<Duty>()>;
    ProcedureHelicopterTile(Repo& repo, CurrentDuty currentDuty, std::function<void()> onChanged, QWidget* parent = nullptr);
    // The row's second line.
    static QString subtitle(const std::optional<QString>& chosen, const std::optional<QString>& effective);
    void rebuild();
    void openSheet();

private:
    Repo& repo_;
    CurrentDuty currentDuty_;
    std::function<void()> onChanged_;
    QWidget* content_ = nullptr;
};
