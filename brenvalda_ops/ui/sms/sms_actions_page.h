#pragma once

#include <QWidget>

class BuiltPage;
class Repo;

// The follow-up actions: the signed-in person's, the other open ones and those done.
class SmsActionsPage : public QWidget {
    Q_OBJECT
public:
    // followUps chooses the title only.
    SmsActionsPage(Repo& repo, bool followUps, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
};
