#pragma once

// The day view of one base: its picture, its phone and who holds it, who else is rostered there
// that day, and for managers its activities.

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Activity;
class Base;
class PageBody;
class Person;
class Repo;
class RepoBuilder;
class SectionCard;
struct BaseRights;

class BaseDetail : public QWidget {
    Q_OBJECT
public:
    BaseDetail(Repo& repo, QString baseId, std::function<QDateTime()> now = {}, QWidget* parent = nullptr);

    const QString& day() const { return day_; }
    void setDay(const QString& day);
    // The ISO day n calendar days after day (before for negative n).
    static QString shiftDay(const QString& day, int n);
    RepoBuilder* builder() const { return builder_; }

private:
    struct DayPeople;

    QWidget* build();
    QString today() const;

    void addPicture(PageBody* body, const Base& base);
    void addHeading(PageBody* body, const Base& base);
    void addBuildingButtons(PageBody* body, const Base& base, const BaseRights& rights);
    void addDateBar(PageBody* body);
    QWidget* dayChip(QWidget* parent);
    void addPhoneCard(PageBody* body, const Base& base);
    DayPeople peopleOfDay(const Base& base) const;
    QWidget* phoneRow(QWidget* parent, const Base& base);
    QWidget* holderRow(QWidget* parent, const std::optional<Person>& holder);
    void addAlsoAtBase(SectionCard* card, const DayPeople& people);
    void addActivitiesCard(PageBody* body, const Base& base, const BaseRights& rights);
    QWidget* activityRow(QWidget* parent, const Activity& activity);
    QWidget* addActivityButton(const Base& base);

    Repo& repo_;
    QString baseId_;
    std::function<QDateTime()> now_;
    QString day_;
    RepoBuilder* builder_;
};
