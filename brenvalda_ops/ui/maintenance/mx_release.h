#pragma once

// The daily maintenance release of one helicopter and day: the button on the daily checks
// card and the sheet where the release is read, signed and withdrawn.

#include <QPushButton>
#include <QWidget>

class Repo;
class BottomSheet;
class Person;
class QVBoxLayout;
struct MxReleaseDefect;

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

private:
    void addSignSection(QVBoxLayout* column, Repo& repo, const QString& helicopterId, const QString& date,
                        const QList<MxReleaseDefect>& defects, const QString& code, const Person& me, int openDefects);
    void addWithdrawButton(QVBoxLayout* column, Repo& repo, const QString& helicopterId, const QString& date);
};
