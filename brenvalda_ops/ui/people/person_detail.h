#pragma once

#include "model/person.h"
#include "ui/widgets/people_services.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class PageBody;

// The phone number as the viewer may see it: everybody when public, else the person and office
// persons; nullopt when hidden or empty.
std::optional<QString> visiblePhone(const Person& person, const std::optional<Person>& viewer);
// The private e-mail, trimmed, when it is public or the viewer is the person or an office person.
std::optional<QString> visiblePrivateEmail(const Person& person, const std::optional<Person>& viewer);
// Opens "tel:" with the number's digits and "+" only.
bool callNumber(const Repo& store, const QString& number);

// The page of one person: the picture, what others may see of the person's data, and the
// office's actions on the account.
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
