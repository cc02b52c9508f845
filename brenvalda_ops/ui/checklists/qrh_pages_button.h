#pragma once

// The button of a section that opens its QRH pages.

#include "model/checklists.h"

#include <QPushButton>

class Repo;

class QrhPagesButton : public QPushButton {
    Q_OBJECT
public:
    QrhPagesButton(Repo& repo, const Checklist& checklist, const ChecklistSection& section, QWidget* parent = nullptr);
};
