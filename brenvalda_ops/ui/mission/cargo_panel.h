#pragma once

// The panel of pieces beside the cabin from which a piece is dragged onto a seat or a bay.

#include "mb/mb_definition.h"

#include <QFrame>
#include <QString>

#include <optional>

class Repo;
class QVBoxLayout;

class CargoPanel : public QFrame {
    Q_OBJECT
public:
    CargoPanel(Repo& repo, QString dutyId, std::optional<MbDefinition> definition, QWidget* parent = nullptr);
    void rebuild();

private:
    Repo& repo_;
    QString dutyId_;
    std::optional<MbDefinition> definition_;
    QVBoxLayout* layout_;
};
