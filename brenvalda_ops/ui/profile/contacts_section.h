#pragma once

#include <QWidget>

class Repo;

// The contacts of the signed-in person.
class ContactsSection : public QWidget {
    Q_OBJECT
public:
    explicit ContactsSection(Repo& repo, QWidget* parent = nullptr);
};
