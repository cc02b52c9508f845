#pragma once

// The procedures section: the overview map of sites with procedures, the read-only view of one
// procedure, the editor (form, map pane, fix dialog) and the self-drawn profile of its path.

#include "model/procedures.h"
#include "ui/procedures/procedure_draft.h"
#include "ui/widgets/page_openers.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Repo;
class SyncRecord;
class MapTileLayer;
class MapView;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class RepoBuilder;

// One fix: name, role, position, altitude with its rule, course, speed, missed flag, note.
class ProcedureFixDialog : public QDialog {
    Q_OBJECT
public:
    ProcedureFixDialog(Repo& repo, std::optional<ProcFix> edited, QWidget* parent = nullptr);
    // The finished fix after OK.
    const std::optional<ProcFix>& fix() const { return result_; }

private:
    void refresh();
    void finish();

    Repo& repo_;
    std::optional<ProcFix> result_;
    QLineEdit* name_;
    QComboBox* role_;
    QLineEdit* coords_;
    QLabel* coordsError_;
    QLineEdit* alt_;
    QComboBox* rule_;
    QLineEdit* course_;
    QLineEdit* speed_;
    QCheckBox* missed_;
    QLineEdit* note_;
    QPushButton* ok_;
};

// The path of fixes in perspective over the ground, turned and tilted by dragging.
class Procedure3dView : public QWidget {
    Q_OBJECT
public:
    explicit Procedure3dView(QList<ProcFix> fixes, double groundFt = 0, QWidget* parent = nullptr);
    double yaw() const { return yaw_; }
    double pitch() const { return pitch_; }
    // Vertical exaggeration of the fixes: horizontal over vertical extent, 1 to 6.
    static double exaggeration(const QList<ProcFix>& fixes, double groundFt);
    // "Altitude x2.5, ground 0 ft"; empty without a positioned fix.
    static QString caption(const QList<ProcFix>& fixes, double groundFt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QList<ProcFix> fixes_;
    double ground_;
    double yaw_ = -0.6;
    double pitch_ = 0.9;
    QPointF last_{};
};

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

// One procedure, read only; editors get Edit and Delete.
class ProcedureView : public QWidget {
    Q_OBJECT
public:
    // A procedure derived for the map is shown from the record given.
    ProcedureView(Repo& repo, std::shared_ptr<const SyncRecord> record, QWidget* parent = nullptr);

private:
    QWidget* build();
    QWidget* actions();

    Repo& repo_;
    std::shared_ptr<const SyncRecord> given_;
};

// Pushes the view of the procedure on the page stack of from's window.
void showProcedure(QWidget* from, Repo& repo, const Procedure& procedure);

class ProceduresScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProceduresScreen(Repo& repo, QWidget* parent = nullptr);

    // Absent (overview), "*new" or a procedure id.
    const std::optional<QString>& openId() const { return openId_; }
    static bool isEditor(const Repo& repo);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildOverview();
    void addNewProcedureButton(MapView* map);
    // The editor while one is open and may stay open, else the overview.
    void refresh();
    void openGroup(const QList<Procedure>& group);
    void openProcedure(const Procedure& procedure);

    Repo& repo_;
    RepoBuilder* overview_;
    ProcedureEditor* editor_ = nullptr;
    std::optional<QString> openId_;
};
