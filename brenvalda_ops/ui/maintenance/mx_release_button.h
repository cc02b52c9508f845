#pragma once

// The daily maintenance release's button on the daily checks card: signed or not, and the
// sheet on a click.

#include <QPushButton>
#include <QString>

class Repo;

class MxReleaseButton : public QPushButton {
    Q_OBJECT
public:
    MxReleaseButton(Repo& repo, const QString& helicopterId, const QString& date, QWidget* parent = nullptr);
};
