#pragma once

// The photograph of the paper patient sheet that ends a mission sheet's PDF: what to
// photograph, the stored photo, taking it (again) and removing it.

#include "forms/form_context.h"

#include <QWidget>

class Repo;

class SchedaPhotoCard : public QWidget {
    Q_OBJECT
public:
    SchedaPhotoCard(Repo& repo, const FormContext& context, QWidget* parent = nullptr);
};
