#pragma once

// A person's photo large in a dialog: the stored picture, zoomable, or the avatar while there is
// none (or it is still loading); under it the name and roles with a close button.

#include <QCoro/QCoroTask>

class Person;
class QWidget;
class Repo;

// Completes when the dialog is closed.
QCoro::Task<> showPersonPhoto(QWidget* context, Repo& repo, const Person& person);
