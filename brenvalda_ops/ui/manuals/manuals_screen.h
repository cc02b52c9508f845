#pragma once

// The company's operations manual: one column per part (OM-A to OM-D) with a tile per point and
// the state of its PDF. Everybody opens the current PDF; people managers upload versions, set
// the revision and the authority's approval, look at earlier versions and remove a manual.
// Every change is a call to the server followed by a synchronisation that brings the record back.

#include "comms/manuals.h"
#include "util/json.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class QToolButton;
class BuiltPage;
class OfflineCache;
class RecordLookup;
class Repo;

// What the manuals screens ask of the platform, kept with the store; tests replace them in the
// store they build.
namespace ManualsPlatform {

struct PickedFile {
    QString name;
    QByteArray bytes;
};
// A PDF picked in a file-open dialog with the title; none when cancelled.
using PickFile = std::function<std::optional<PickedFile>(QWidget*, const QString& title)>;
PickFile& pickFile(const Repo& store);
// The server client of the window's session; none while no server is set.
using ClientOf = std::function<std::shared_ptr<ApiClient>(QWidget*)>;
ClientOf& clientOf(const Repo& store);
// The synchronisation run after every change.
using SyncNow = std::function<QCoro::Task<>(QWidget*)>;
SyncNow& syncNow(const Repo& store);
// The device's copies of server files; none without one.
using CacheOf = std::function<OfflineCache*(QWidget*)>;
CacheOf& cacheOf(const Repo& store);

} // namespace ManualsPlatform

namespace ManualsScreens {

QColor approvalColor(std::optional<ManualApproval> state);
// "<n> KB" (rounded up) below 1 MiB, else "<n.n> MB".
QString sizeText(qint64 bytes);
// "OM-A HEMS" for a point, "OM-A" for a part.
QString fullName(const ManualPoint& point, const RecordLookup& store);
// The last path component, runs of anything but letters and digits as "-", so a name from a
// record cannot point a save dialog elsewhere.
QString safeFileName(const QString& name);
// "/api/manuals/<point id as one path component>".
QString manualPath(const QString& pointId);

// The server's manual calls.
QCoro::Task<> uploadManual(std::shared_ptr<ApiClient> client, QString pointId, QByteArray bytes, QString fileName,
                           QString revision);
QCoro::Task<> deleteManual(std::shared_ptr<ApiClient> client, QString pointId);
QCoro::Task<> manualSettings(std::shared_ptr<ApiClient> client, QString pointId, JsonObject body);
QCoro::Task<> manualApproval(std::shared_ptr<ApiClient> client, QString pointId, ManualApproval status,
                             std::optional<QString> note);
QCoro::Task<QByteArray> downloadManual(std::shared_ptr<ApiClient> client, QString pointId, int version);

} // namespace ManualsScreens

class ManualsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ManualsScreen(Repo& repo, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The layout a width asks for: narrow app bar, side by side, and the column width.
    int layoutFor(int width) const;
    QWidget* build(BuiltPage* page);
    QWidget* partColumn(const ManualPoint& part, bool manager);
    QWidget* tile(const ManualPoint& point, const QString& label, bool manager, bool highlighted);
    QToolButton* tileMenuButton(const ManualPoint& point, const std::optional<ManualFile>& info, bool has);
    QCoro::Task<> manage(ManualPoint point, QString choice);
    QCoro::Task<> upload(ManualPoint point);
    QCoro::Task<> remove(ManualPoint point);
    QCoro::Task<> showVersions(ManualPoint point);
    QCoro::Task<> open(ManualPoint point, std::optional<int> version, std::optional<QString> fileName);
    // Runs a server call, synchronises, then shows the message; failures as errors.
    QCoro::Task<> run(std::function<QCoro::Task<>()> call, QString message);

    Repo& repo_;
    BuiltPage* page_ = nullptr;
    int builtLayout_ = -1;
};
