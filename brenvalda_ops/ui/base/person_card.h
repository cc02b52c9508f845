#pragma once

#include "model/person.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class Repo;

// The card: avatar, name with short code, roles, aircraft types and the mark's lines.
class PersonCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 280;

    PersonCard(Repo& repo, const Person& person, const QStringList& lines, QWidget* parent = nullptr);

    // The roles shown: the person's role labels without creator and softwareSpecialist.
    static QString rolesText(const Person& person);
};
