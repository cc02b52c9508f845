#pragma once

// The company directory: everybody in the company, a search by name, the new-person card for
// people managers; and the page of one person.

#include "model/person.h"
#include "ui/people/new_person.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <optional>

class PageBody;
class PeopleChart;
class QLineEdit;
class QVBoxLayout;
class RepoBuilder;

// The phone number as the viewer may see it: everybody when public, else the person and office
// persons; nullopt when hidden or empty.
std::optional<QString> visiblePhone(const Person& person, const std::optional<Person>& viewer);
// The private e-mail, trimmed, when it is public or the viewer is the person or an office person.
std::optional<QString> visiblePrivateEmail(const Person& person, const std::optional<Person>& viewer);
// Opens "tel:" with the number's digits and "+" only.
bool callNumber(const QString& number);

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
    class QHBoxLayout* searchRow_;
    QWidget* skillsButton_ = nullptr;
    PeopleChart* chart_ = nullptr;
    RepoBuilder* builder_;
};

class PersonDetail : public QWidget {
    Q_OBJECT
public:
    PersonDetail(PeopleServices services, QString userId, QWidget* parent = nullptr);

private:
    QWidget* build();
    void addHeader(PageBody* body, const Person& person, const std::optional<Person>& viewer);
    QWidget* signInCard(const Person& person, const std::optional<Person>& viewer);
    // Today's base, home base, weight, helicopter types and the contact details.
    QWidget* informationTiles(const Person& person, const std::optional<Person>& viewer);
    QCoro::Task<> askWeight(std::optional<double> current);
    // The nicknames as chips, with the button that edits them for the person and people managers.
    QWidget* akaTags(const Person& person, bool editable);
    QCoro::Task<> editAka();
    QWidget* privateDetails(const Person& person);
    // The newest five duties the person is on; nullptr when there are none.
    QWidget* recentDuties(const Person& person);

    PeopleServices services_;
    QString userId_;
};
