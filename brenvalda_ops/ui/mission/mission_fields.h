/*
 * Declares a form widget whose state sits partly in its input widgets, partly in a few plain
 * strings and four lists of rows. A mission comes in through the constructor, value() gives one
 * back, and the callback takes one as its argument. The row types are only declared here, so code
 * that includes this header can hold no more than pointers to them.
 */
#pragma once

// The form of the mission editor: it changes a copy of the mission sheet and hands on each change.

#include "comms/coc_mission.h"
#include "comms/comms.h"
#include "services/life_guard.h"
#include "ui/widgets/map_tiles.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MissionMapController;
class MissionMapView;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class Repo;

struct MissionFieldsOptions {
    // A widget in the window, for the services (the form is built before its page is placed).
    const QWidget* scope = nullptr;
    MapTileLayer::Fetch tileFetch{};
};

class MissionFields : public QWidget {
    Q_OBJECT
public:
    // The form stores a reference to the repo, so the repo must outlive it. The start mission is
    // copied, and the caller's object stays untouched.
    MissionFields(Repo& repo, const CocMission& start, std::function<void(const CocMission&)> onChange,
                  MissionFieldsOptions options = {}, QWidget* parent = nullptr);
    ~MissionFields() override;

    CocMission value() const;
    // Dereferences the pointer unchecked, so it is valid only once the constructor has set map_.
    MissionMapController& map() const { return *map_; }
    // Can be null: the pointer starts that way, so test it before use.
    MissionMapView* mapView() const { return mapView_; }

    // Pure parts, for their own tests: the name of a picked place; the whole number of a text.
    static QString pickedName(const struct PickedPlace& place);
    // An empty result keeps "no number" apart from a real 0.
    static std::optional<int> wholeNumber(const QString& text);

private:
    struct StopRow;
    struct ContactRow;
    struct TextRow;

    QLineEdit* field(const QString& key, const QString& label, const QString& icon, QLineEdit* edit, QVBoxLayout* into,
                     QWidget* trailing = nullptr);
    QWidget* pickButtons(QLineEdit* edit, bool hospital);
    QWidget* many(QLineEdit* main, QList<TextRow*>& rows, const QString& label, const QString& add, const QString& icon, bool hospital);
    void addTextRow(QList<TextRow*>& rows, QVBoxLayout* into, const QString& label, const QString& icon, bool hospital, const QString& text);
    void addStopRow(const QString& label, std::optional<ChatPosition> position);
    void addContactRow(const QString& name, const QString& phone);
    QWidget* positionSection();
    void addChoiceBoxes(QVBoxLayout* v);
    QWidget* contactsSection();
    void buildDocFields();
    void changed();
    void set(const std::function<void()>& change);
    void rebuild();
    void rebuildTypes();
    void rebuildKinds();
    void rebuildPatients();
    void rebuildPriorities();
    void rebuildPositionExtras();
    void rebuildDocumentation();
    void picked(const struct PlaceHit& hit);
    void pickOnMap();
    void myPosition();
    void editOnMap();
    void editApplied();
    double tileWidth() const;

    Repo& repo_;
    CocMission start_;
    std::function<void(const CocMission&)> onChange_;
    MissionFieldsOptions options_;
    // Members die in reverse order, so this one goes before options_, onChange_ and repo_. Child
    // widgets go later still, in the QWidget destructor, and must not reach members by then.
    LifeGuard life_;

    QString type_;
    QString priority_;
    QString kind_;
    // This pointer and the line edits below it have no initial value; nothing may read them before
    // the constructor assigns them.
    MissionMapController* map_;
    QLineEdit* patients_;
    QLineEdit* town_;
    QLineEdit* place_;
    QLineEdit* landing_;
    QLineEdit* hospital_;
    QLineEdit* reference_;
    QPlainTextEdit* notes_;
    QLineEdit* scheda_;
    QLineEdit* ocDoctor_;
    // QList does not delete what its pointers refer to, so dropping an entry here frees no row.
    QList<StopRow*> stops_;
    QList<TextRow*> landings_;
    QList<TextRow*> hospitals_;
    QList<ContactRow*> contacts_;

    MissionMapView* mapView_ = nullptr;
    QWidget* typeBox_;
    QWidget* kindBox_;
    QWidget* patientBox_;
    QWidget* priorityBox_;
    QWidget* positionExtras_;
    QVBoxLayout* stopsLayout_;
    QVBoxLayout* contactsLayout_;
    QVBoxLayout* docHost_;
    QWidget* docSection_ = nullptr;
    QWidget* docFields_;
    bool docOpenFor_ = false;
};
