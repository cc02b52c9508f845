#pragma once

// The company directory: everybody in the company, a search by name, the new-person card for
// people managers. The page of one person has its own file.

#include "ui/widgets/people_services.h"

#include <QSet>
#include <QString>
#include <QWidget>

class PeopleChart;
class QHBoxLayout;
class QLineEdit;
class RepoBuilder;

// Everybody in the company, searched by name and filtered by skill.
class PeopleScreen : public QWidget {
    Q_OBJECT
public:
    explicit PeopleScreen(PeopleServices services, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    PeopleChart* chart() const { return chart_; }
    const QSet<QString>& selectedSkills() const { return skills_; }
    // Opens the new-person card in a sheet (people managers).
    void openNewPerson();

private:
    QWidget* buildResults();
    void openPerson(const QString& userId);
    void setSkills(const QSet<QString>& skills);

    PeopleServices services_;
    QString query_;
    QSet<QString> skills_;
    QLineEdit* search_;
    QHBoxLayout* searchRow_;
    QWidget* skillsButton_ = nullptr;
    PeopleChart* chart_ = nullptr;
    RepoBuilder* builder_;
};
