#pragma once

// The procedure editor: the form, the map pane with the fixes and the approach picture; the
// fix dialog and the 3D view have their own files.

#include "model/procedures.h"
#include "ui/procedures/procedure_draft.h"
#include "ui/widgets/page_openers.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <optional>

class MapTileLayer;
class MapView;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Repo;
class RepoBuilder;

// A procedure edited: opened by id, or new at a landing site; alone or embedded in a page.
class ProcedureEditor : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> procedureId{};
        QString siteId{};
        bool embedded = false;
        std::function<void()> onClose{};
    };
    ProcedureEditor(Repo& repo, Options options, QWidget* parent = nullptr);
    // The longer side of a stored approach picture at most.
    static constexpr int imageMaxSide = 2600;

    const ProcedureDraft& draft() const { return draft_; }
    std::optional<int> selected() const { return selected_; }
    MapView* map() const { return map_; }
    void editFix(std::optional<int> index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The fields a picked landing site fills.
    struct ProcedureSiteFields {
        QLineEdit* ident = nullptr;
        QLineEdit* site = nullptr;
        QComboBox* sites = nullptr;
        QLineEdit* coords = nullptr;
        QLineEdit* elev = nullptr;
        std::function<void()> coordsState;
    };
    QWidget* buildForm();
    void addProcedureNameFields(QVBoxLayout* column);
    ProcedureSiteFields addProcedureSiteFields(QVBoxLayout* column);
    void addProcedureCourseFields(QVBoxLayout* column);
    void addProcedureHeliType(QVBoxLayout* column);
    RepoBuilder* addProcedureCatA(QVBoxLayout* column);
    void connectProcedureSiteFill(const ProcedureSiteFields& f, RepoBuilder* catA);
    void addProcedureProfileBox(QVBoxLayout* column);
    void addProcedureTextBoxes(QVBoxLayout* column);
    void addProcedureVisionBox(QVBoxLayout* column);
    void addProcedureFixesHead(QVBoxLayout* column);
    void addProcedureUnreadable(QVBoxLayout* column);
    QWidget* buildMapPane();
    // The server's tiles under the 2D map, once a server client is known.
    void attachTiles();
    // The selected fix moved to a place picked on the map.
    QCoro::Task<> placeSelectedFix();
    // The 3D body: the terrain view of the unsaved procedure, or the profile view.
    void refresh3d();
    JsonObject draftGeoJson() const;
    QLineEdit* field(const QString& key, const QString& label, QString ProcedureDraft::*member, QVBoxLayout* into);
    void changed();
    void refreshFixes();
    QPushButton* fixCard(int i, int count);
    void refreshMap();
    void fit();
    void rebuildPath();
    void save();
    void leave();
    // The approach picture and its buttons, from the draft.
    void refreshImage();
    // Chooses an image, shrinks it off the UI thread and keeps its blob in the draft.
    QCoro::Task<> pickImage();

    Repo& repo_;
    Options options_;
    ProcedureDraft draft_;
    // The draft's fields as the editor opened them.
    FieldChanges opened_;
    std::optional<int> selected_;
    bool threeD_ = false;
    QBoxLayout* split_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* pane_ = nullptr;
    QLabel* coordsError_ = nullptr;
    QVBoxLayout* fixList_ = nullptr;
    QStackedWidget* views_ = nullptr;
    MapView* map_ = nullptr;
    MapTileLayer* tiles_ = nullptr;
    QLabel* noMap_ = nullptr;
    QWidget* profileHolder_ = nullptr;
    ProcedureTerrain terrain_;
    bool terrainFailed_ = false;
    QPushButton* pick_ = nullptr;
    QVBoxLayout* imageBox_ = nullptr;
};
