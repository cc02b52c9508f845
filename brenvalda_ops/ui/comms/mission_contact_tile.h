#pragma once

#include "comms/comms.h"

#include <QWidget>

// One contact of a mission; the phone number shows only after "Show number".
class MissionContactTile : public QWidget {
    Q_OBJECT
public:
    MissionContactTile(const MissionContact& contact, bool large, QWidget* parent = nullptr);
    bool revealed() const { return revealed_; }

private:
    void reveal();

    MissionContact contact_;
    bool revealed_ = false;
    QWidget* phoneRow_ = nullptr;
};
