#pragma once

#include <QWidget>

class Person;
class Poll;
class Repo;

// One poll in a list: its picture, question, state chips, time and vote count; a tap opens it.
class PollCard : public QWidget {
    Q_OBJECT
public:
    PollCard(Repo& repo, const Poll& poll, const Person& person, QWidget* parent = nullptr);
};
