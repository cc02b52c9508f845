#pragma once

// The daily maintenance release of one helicopter and day: the button on the daily checks
// card and the sheet where the release is read, signed and withdrawn.

#include <QPushButton>
#include <QWidget>

class Repo;
class BottomSheet;

class MxReleaseButton : public QPushButton {
    Q_OBJECT
public:
    MxReleaseButton(Repo& repo, const QString& helicopterId, const QString& date, QWidget* parent = nullptr);
};

class MxReleaseSheet : public QWidget {
    Q_OBJECT
public:
    MxReleaseSheet(Repo& repo, const QString& helicopterId, const QString& date, QWidget* parent = nullptr);
    static BottomSheet* open(QWidget* from, Repo& repo, const QString& helicopterId, const QString& date);
};
