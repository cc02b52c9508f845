/*
 * Declares the sheet that picks a helicopter and the widget that shows its checklists. The widget
 * keeps two sorts of state: what the user chose, which the public actions write, and what is
 * really on screen, which build() works out and the getters return. An action changes a choice and
 * asks for a rebuild, so a getter called straight after it may still give the old value.
 */
#pragma once

// Where the crew works through the checklists of their helicopter together: it follows the
// helicopter of the person's duty, filters by discipline, kind, crew and search, switches the
// run's options and opens one section at a time.

#include "duty/duty_helicopter.h"
#include "model/checklists.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;
class Repo;
class RepoBuilder;

// The helicopter sheet; none when dismissed.
QCoro::Task<std::optional<QString>> pickChecklistHelicopter(QWidget* context, Repo& repo,
                                                            std::optional<QString> currentId,
                                                            std::optional<QString> dutyId);

class ChecklistsScreen : public QWidget {
    Q_OBJECT
public:
    // At this width and above, a section stands beside the panel; 899 is still narrow.
    static constexpr int wideWidth = 900;
    static inline const QString lastHeliKey = QStringLiteral("checklists.lastHeli");

    explicit ChecklistsScreen(Repo& repo, QWidget* parent = nullptr);

    // Empty before the first build and when the fleet is empty.
    std::optional<QString> shownHelicopterId() const { return currentHeli_; }
    std::optional<QString> shownChecklistId() const { return shownChecklist_; }
    // Empty on a narrow screen, where a section is a page of its own.
    std::optional<QString> openSectionId() const { return shownSection_; }
    RepoBuilder* builder() const { return builder_; }

    // The actions the parts of the screen hand to it.
    QCoro::Task<> chooseHeli();
    void backToDuty();
    void chooseKind(ChecklistKind kind);
    // The id comes by value because the coroutine uses it after the caution dialog, when the
    // caller's string may be gone.
    QCoro::Task<> chooseChecklist(QString id);
    void setSearch(const QString& text);
    void chooseCrew(ChecklistCrew crew);
    void chooseSection(const QString& id);
    void chooseDiscipline(ChecklistDiscipline discipline);
    void pickHelicopter(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The checklists shown, and whether the crew switch shows with the crew chosen.
    struct ShownList {
        QList<Checklist> list;
        // When false, the list has not been narrowed by crew.
        bool crewFilter = false;
        ChecklistCrew crew = ChecklistCrew::multi;
    };

    QWidget* build();
    std::optional<Helicopter> shownHelicopter(ChecklistDiscipline discipline);
    ShownList shownList(const std::optional<Helicopter>& heli, ChecklistDiscipline discipline);
    void noteOpened(const Helicopter& heli, const std::optional<Checklist>& checklist);
    QHBoxLayout* sideHead(const std::optional<Helicopter>& heli, const QList<ChecklistDiscipline>& disciplines, ChecklistDiscipline discipline,
                          bool mayEdit);
    void addHeliCard(QVBoxLayout* column, const std::optional<Helicopter>& heli);
    void addFilters(QVBoxLayout* column, const QList<Checklist>& list, const std::optional<Checklist>& checklist, bool crewFilter,
                    ChecklistCrew crew);
    void addSections(QVBoxLayout* column, const Helicopter& heli, const Checklist& checklist, bool wide);
    QHBoxLayout* sectionsHeading(const Helicopter& heli, const Checklist& checklist, const std::optional<ChecklistRun>& run);
    QWidget* sidePanel(const std::optional<Helicopter>& heli, const QList<Checklist>& list,
                       const std::optional<Checklist>& checklist, const QList<ChecklistDiscipline>& disciplines,
                       ChecklistDiscipline discipline, bool crewFilter, ChecklistCrew crew, bool wide);
    QWidget* maintenanceBody(const std::optional<Helicopter>& heli, const QList<Checklist>& list,
                             const std::optional<Checklist>& checklist, const QList<ChecklistDiscipline>& disciplines,
                             ChecklistDiscipline discipline);
    QWidget* disciplineSwitch(const QList<ChecklistDiscipline>& disciplines, ChecklistDiscipline discipline);
    void rebuild();

    // Held by reference, so the repo has to outlive the screen.
    Repo& repo_;
    RepoBuilder* builder_;
    FollowChoice<QString> heliChoice_;
    // The last helicopter picked by hand, read from the meta entry at the start.
    std::optional<QString> remembered_;
    std::optional<QString> currentHeli_;
    ChecklistKind kind_ = ChecklistKind::normal;
    // Empty until the user switches; build() then prefers pilot.
    std::optional<ChecklistDiscipline> chosenDiscipline_;
    std::optional<QString> chosenChecklist_;
    // The helicopter and checklist noteOpened() saw last.
    std::optional<std::pair<QString, QString>> openedPair_;
    std::optional<QString> chosenSection_;
    QString search_;
    FollowChoice<ChecklistCrew> crewChoice_;
    // Whether the configuration fold is open, by checklist id; kept here because a rebuild makes
    // new folds.
    QHash<QString, bool> foldsOpen_;
    std::optional<QString> shownChecklist_;
    std::optional<QString> shownSection_;
    // The layout of the last build, which resizeEvent() compares with the new width.
    bool lastWide_ = false;
};
