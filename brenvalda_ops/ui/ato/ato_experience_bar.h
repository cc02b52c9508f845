#pragma once

#include "personnel/ato_licence.h"

#include <QWidget>

// One flight-experience requirement: done against required, as text and bar.
class AtoExperienceBar : public QWidget {
    Q_OBJECT
public:
    explicit AtoExperienceBar(const AtoExperienceState& state, QWidget* parent = nullptr);
};
