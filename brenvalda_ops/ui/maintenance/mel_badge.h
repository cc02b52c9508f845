#pragma once

#include "maintenance/mel.h"

#include <QWidget>

// The badge of a MEL state: its icon and label on the state's colour.
class MelBadge : public QWidget {
    Q_OBJECT
public:
    explicit MelBadge(MelLevel level, QWidget* parent = nullptr);
    MelLevel level() const { return level_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MelLevel level_;
};
