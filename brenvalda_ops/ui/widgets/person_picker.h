#pragma once

// Choosing who: a person of the company from the person sheet (a modal bottom sheet that may take
// the whole height), or a guest typed in by name and weight; and the seat chooser of the rosters.

#include "model/person.h"
#include "model/roles.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QMetaType>
#include <QWidget>

#include <optional>

class QLineEdit;
class RecordLookup;
class QPushButton;
class QVBoxLayout;
class Repo;

// The result of the person pickers.
struct PersonChoice {
    std::optional<Person> person;
    std::optional<QString> name;   // a typed guest name
    std::optional<double> weight;  // kg
    QString kind = QStringLiteral("other"); // "other", "male", "female" or "passenger"
};

Q_DECLARE_METATYPE(PersonChoice)

struct PersonPickOptions {
    std::optional<QList<UserRole>> roles; // shown until "Everybody" is switched on
    bool allowGuest = true;
    bool noOc = false; // leave out the operation centre
};

// Closes with the choice, or gives none when dismissed.
QCoro::Task<std::optional<PersonChoice>> pickPersonOrGuest(QWidget* context, Repo& repo, const QString& title,
                                                            PersonPickOptions options = {});
// pickPersonOrGuest without the guest choice.
QCoro::Task<std::optional<Person>> pickPerson(QWidget* context, Repo& repo, const QString& title,
                                              std::optional<QList<UserRole>> roles = std::nullopt, bool noOc = false);
// Who fills a seat: a person with the app (of the given roles, the operation centre left out), a
// standard man or woman (the company's standard masses), a weighed passenger or somebody else by
// name; none when dismissed or abandoned.
QCoro::Task<std::optional<PersonChoice>> pickRosterPerson(QWidget* context, Repo& repo, const QString& title,
                                                           std::optional<QList<UserRole>> roles = std::nullopt);

// The company's standard masses for a man and a woman (settings "paxStandardMasses" adultKg and
// femaleKg; 96 and 78 when absent or not a number from 0 to below 400).
struct StandardMasses {
    double male = 96;
    double female = 78;
};
StandardMasses standardMasses(const RecordLookup& lookup);

// The list of the person sheet.
class PersonSheet : public QWidget {
    Q_OBJECT
public:
    PersonSheet(Repo& repo, const QString& title, PersonPickOptions options, QWidget* parent = nullptr);

    void setQuery(const QString& text);
    void setEverybody(bool on);
    // The people shown now, in order.
    QList<Person> shown() const { return shown_; }
    // Roles then weight, as the row's second line shows them.
    static QString subtitle(const Person& person);

private:
    void refresh();
    void choose(const PersonChoice& choice);
    QCoro::Task<> askGuest();

    Repo& repo_;
    PersonPickOptions options_;
    QString query_;
    bool everybody_ = false;
    QLineEdit* search_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QList<Person> shown_;
};
