#pragma once

#include "flight/cargo_items.h"

#include <QFrame>
#include <QPoint>
#include <QString>

#include <functional>

class QMouseEvent;
class QTimer;
class Repo;

// One draggable piece: a press held 150 ms starts the drag.
class CargoPieceRow : public QFrame {
    Q_OBJECT
public:
    static constexpr int holdMillis = 150;
    // The store's drag runner carries the drag.
    CargoPieceRow(const Repo& store, const CargoLine& piece, const QString& where, std::function<void()> onRemove,
                  QWidget* parent = nullptr);
    const QString& cargoKey() const { return key_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startDrag();
    const Repo& store_;
    QString key_;
    QString chip_;
    QPoint grabAt_;
    QTimer* hold_;
};
