#pragma once

// The daily maintenance release of one helicopter and day: the sheet where the release is
// read, signed and withdrawn.

#include <QString>
#include <QWidget>

class Repo;
class BottomSheet;
class Person;
class QVBoxLayout;
struct MxReleaseDefect;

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
