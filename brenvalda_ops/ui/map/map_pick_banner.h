#pragma once

#include <QFrame>

class MapPickState;

// The question, what has been picked and the two buttons.
class MapPickBanner : public QFrame {
    Q_OBJECT
public:
    MapPickBanner(MapPickState& state, QWidget* parent = nullptr);
};
