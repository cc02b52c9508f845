#pragma once

#include "personnel/ato_licence.h"

#include <QString>
#include <QWidget>

class Repo;

// What the application still misses, section by section.
class AtoMissingScreen : public QWidget {
    Q_OBJECT
public:
    AtoMissingScreen(Repo& repo, QString personId, AtoLicence licence, QWidget* parent = nullptr);

private:
    QWidget* build();
    Repo& repo_;
    QString personId_;
    AtoLicence licence_;
};
