#pragma once

#include <QFrame>

class MissionEdit;

// The card "Mission editing" with its line and the two buttons that end the edit.
class MissionEditHeader : public QFrame {
    Q_OBJECT
public:
    explicit MissionEditHeader(MissionEdit& edits, QWidget* parent = nullptr);
};
