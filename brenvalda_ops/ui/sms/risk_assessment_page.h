#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class BuiltPage;
class Repo;

// The risk matrix of hazards and reports; a tapped cell lists what is in it.
class RiskAssessmentPage : public QWidget {
    Q_OBJECT
public:
    explicit RiskAssessmentPage(Repo& repo, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
    std::optional<QString> selected_;
};
