#pragma once

#include <QFrame>

// The card "Mission editing" with its line and the two buttons that end the edit.
class MissionEditHeader : public QFrame {
    Q_OBJECT
public:
    explicit MissionEditHeader(QWidget* parent = nullptr);
};
