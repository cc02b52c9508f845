#pragma once

#include <QWidget>

class Repo;
class Session;

// The signed-in person's personal data and private details, saving as they are typed.
class PersonalSection : public QWidget {
    Q_OBJECT
public:
    explicit PersonalSection(Repo& repo, QWidget* parent = nullptr);
    // With the identity and health card sections, which keep the cards on the server.
    PersonalSection(Repo& repo, Session* session, QWidget* parent = nullptr);
};
