#pragma once

// A new operation-centre mission: the base whose crew on duty takes it, and the mission sheet
// (the form of the mission editor). Sending writes one mission message into the chat of the
// region that holds the base, addressed to that crew. While a page is open the map offers no
// "Mission here".

#include "comms/coc_mission.h"
#include "model/person.h"
#include "ui/mission/mission_fields.h"
#include "ui/widgets/page_scaffold.h"

#include <QPointer>

#include <optional>

class QVBoxLayout;
class Repo;

class NewMissionPage : public PageScaffold {
    Q_OBJECT
public:
    // onBehalfOf: the operation centre whose view is taken, none for the signed-in person.
    NewMissionPage(Repo& repo, std::optional<QString> onBehalfOf, std::optional<ChatPosition> position,
                   MissionFieldsOptions options = {}, QWidget* parent = nullptr);
    ~NewMissionPage() override;

    // Pushes a page that starts at the position left for a new mission (and takes it); nullptr
    // when there is no page stack.
    static NewMissionPage* open(QWidget* from, Repo& repo, std::optional<QString> onBehalfOf);

    MissionFields* fields() const { return fields_; }
    const std::optional<QString>& baseId() const { return baseId_; }
    void chooseBase(const QString& baseId);
    // Writes the mission and closes the page; false, with the reason shown, when nothing was sent.
    bool send();

Q_SIGNALS:
    // The chat the mission went into, after the page has closed.
    void sent(const QString& chatId);

private:
    std::optional<Person> sender() const;
    void buildBases();

    Repo& repo_;
    // The store may go before its window's pages.
    QPointer<Repo> store_;
    std::optional<QString> onBehalfOf_;
    std::optional<QString> baseId_;
    QWidget* baseBox_ = nullptr;
    QVBoxLayout* baseHost_ = nullptr;
    MissionFields* fields_ = nullptr;
};
