#pragma once

#include "personnel/ato_licence.h"

#include <QFrame>
#include <QString>

class Repo;

// The licence application's card in the course sheet: what is missing, the flight-experience
// bars, adding a document and preparing the certified mail.
class AtoLicenceCard : public QFrame {
    Q_OBJECT
public:
    AtoLicenceCard(Repo& repo, QString personId, AtoLicence licence, QWidget* parent = nullptr);

private:
    bool canEdit() const;
    Repo& repo_;
    QString personId_;
    AtoLicence licence_;
};
