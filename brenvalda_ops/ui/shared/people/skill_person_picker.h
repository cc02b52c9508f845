#pragma once

// The chooser of whose skills and courses a page shows, for the skills and courses sections.

#include "model/person.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;

// The "held · expiring · expired" line of the people chooser, over the whole company tree.
QString skillPersonSummary(const Repo& repo, const Person& person, const QString& today);

// The chooser of whose skills a page shows; tapping it opens "Whose skills?".
class SkillPersonPicker : public QWidget {
    Q_OBJECT
public:
    SkillPersonPicker(Repo& repo, const Person& person, std::function<void(const QString& personId)> onChange, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> choose();
    Repo& repo_;
    std::function<void(const QString&)> onChange_;
};

// The people who hold skills whose name holds the search; none when cancelled.
QCoro::Task<std::optional<QString>> pickSkillPerson(QWidget* context, Repo& repo);
