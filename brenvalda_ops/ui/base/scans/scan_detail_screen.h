#pragma once

// One building scan: where it stands on its way from photos to a 3D model with rooms, what can
// be done next, and once the model exists its 3D view and room plan. The scan is read again
// every 5 s while photos come in or a build runs; room edits are saved 800 ms after the last.
// Base managers get the status card, the actions and the room editor; others see the model.

#include "scan/building_scan.h"
#include "scan/room_edit_controller.h"
#include "scan/scan_model.h"
#include "services/life_guard.h"

#include <QCoroTask>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class FlowLayout;
class PageScaffold;
class Repo;
class ScanApi;
class ServiceTimer;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

// What this computer could build with; the local build sets it where it exists.
struct ScanLocalEngine {
    enum class Kind { none, docker, native } kind = Kind::none;
    QString reason;
    bool canInstall = false;
};

template <typename T>
class ModalResult;
class QDialog;

// What the scan screens share of dialogs and failures.
namespace ScanUi {
// A question with a cancelling and a filled confirming button; true only for the latter.
QCoro::Task<bool> ask(QWidget* context, QString title, QString text, QString cancelLabel, QString actionLabel);
// Opens the dialog; whether it was accepted (a destroyed dialog counts as not).
ModalResult<bool> dialogResult(QDialog* dialog);
// The line under a build's progress: where it is built, and whether this computer builds it now.
QString builderLine(const QString& builder, bool runningHere);
} // namespace ScanUi

namespace ScanProcessing {
// What this computer can build with, for the store's program; the local build's own detection
// while empty.
using EngineCheck = std::function<QCoro::Task<ScanLocalEngine>()>;
EngineCheck& engineCheck(const Repo& store);
} // namespace ScanProcessing

class ScanDetailScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t pollMillis = 5'000;
    static constexpr std::int64_t saveDelayMillis = 800;

    ScanDetailScreen(std::shared_ptr<ScanApi> api, BuildingScan scan, bool canManage, QWidget* parent = nullptr);
    ~ScanDetailScreen() override;

    const BuildingScan& scan() const { return scan_; }
    const QString& errorText() const { return error_; }
    const QString& saveState() const { return saveState_; }
    RoomEditController& rooms() { return rooms_; }
    const std::optional<ScanModel>& model() const { return model_; }
    bool canManage() const { return canManage_; }
    const std::shared_ptr<ScanApi>& api() const { return api_; }
    // Called once when the screen goes away: true when the scan was deleted.
    std::function<void(bool)> onClosed;

    QCoro::Task<> refresh();
    QCoro::Task<> run(std::function<QCoro::Task<BuildingScan>()> action);
    QCoro::Task<> loadModel();
    void scheduleSave();
    QCoro::Task<> saveNow();

    QCoro::Task<> takePhotos();
    QCoro::Task<> process(bool again = false);
    // True once the photogrammetry program is installed here.
    QCoro::Task<bool> installColmap();
    QCoro::Task<> cancelBuild();
    QCoro::Task<> buildHere();
    QCoro::Task<> confirmScan();
    QCoro::Task<> discardPhotos();
    QCoro::Task<> renameScan();
    QCoro::Task<> deleteScan();
    QCoro::Task<> findRooms();

    void setError(const QString& text);

private:
    void rebuild();
    QWidget* statusCard();
    // The status card's steps, one status each; the actions go into row.
    void statusButton(FlowLayout* row, const QString& name, const QString& icon, const QString& text, bool filled,
                      const std::function<void()>& action);
    void photosStatus(QVBoxLayout* column, FlowLayout* row);
    void buildingStatus(QVBoxLayout* column, FlowLayout* row);
    void failedStatus(QVBoxLayout* column, FlowLayout* row);
    void readyStatus(QVBoxLayout* column, FlowLayout* row);
    void confirmedStatus(QVBoxLayout* column, FlowLayout* row);
    void fillMenu();

    std::shared_ptr<ScanApi> api_;
    BuildingScan scan_;
    bool canManage_;
    std::optional<ScanModel> model_;
    QString error_;
    QString saveState_;
    // The latest step a build on this computer reported to this screen.
    QString localStage_;
    std::unique_ptr<ServiceTimer> pollTimer_;
    std::unique_ptr<ServiceTimer> saveTimer_;
    RoomEditController rooms_;
    bool loading_ = false;
    // Each call to the server takes the next number; a read older than the answer shown is dropped.
    int asked_ = 0;
    int shown_ = 0;
    LifeGuard life_;
    bool deleted_ = false;

    PageScaffold* scaffold_;
    QVBoxLayout* column_;
    QWidget* card_ = nullptr;
    QWidget* content_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* photosButton_ = nullptr;
    QWidget* downloadButton_ = nullptr;
    QToolButton* menuButton_ = nullptr;
};
