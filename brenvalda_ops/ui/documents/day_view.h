#pragma once

// One activity's day (or one duty of it): every expected document with its state, what lies
// in the day's folder on the server, and the office's actions on the day.

#include "forms/doc_status.h"
#include "forms/form_catalog.h"
#include "ui/documents/documents_page.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QMenu;
struct DisplayLook;

// The look of a document row: the leading icon and its colour.
struct DayRowLook {
    QString icon;
    std::optional<QColor> colour;
    std::optional<DocStatus> status;
};
DayRowLook dayRowLook(const ExpectedDoc& doc, const DisplayLook& look);
// The second line of a row.
QString dayRowSubtitle(const ExpectedDoc& doc);

// The web address of a day folder on the server: every segment of the path URI-encoded, the
// sign-in token as "t".
QUrl dayFolderBrowseUrl(const QString& baseUrl, const QString& folder, const QString& token);

class DayView : public DocumentsPage {
    Q_OBJECT
public:
    DayView(PeopleServices services, QString activityId, QString date, std::optional<QString> dutyId = std::nullopt,
            std::optional<QString> title = std::nullopt, QWidget* parent = nullptr);

    QString folder() const;
    // The file list of the day folder: pending, failed, or its entries.
    enum class FilesState { none, pending, failed, loaded };
    FilesState filesState() const { return filesState_; }
    const QList<JsonObject>& files() const { return files_; }
    void reloadFiles();
    // The desktop's pull to refresh: a synchronisation, then the file list again.
    QCoro::Task<> refresh();
    // "<activity name> · <dd/mm/yyyy>", printed on the documents added by hand.
    QString folderLabel() const;

    // Office staff signed in on a configured server.
    bool canManage() const;
    bool isOffice() const;

Q_SIGNALS:
    void filesLoaded();

protected:
    void started() override;

private:
    QWidget* build();
    QWidget* checkRow(const ExpectedDoc& doc);
    QWidget* folderSection(const QList<ExpectedDoc>& shown);
    void refreshActions();
    QCoro::Task<> loadFiles();
    QCoro::Task<> runPurge();
    void addDocument();
    void openInBrowser();
    // Runs an operation on the folder's files and reloads the list when it changed.
    QCoro::Task<> runManual(std::function<QCoro::Task<bool>()> operation);

    QString activityId_;
    QString date_;
    std::optional<QString> dutyId_;
    FilesState filesState_ = FilesState::none;
    QList<JsonObject> files_;
    int request_ = 0;
    QList<QWidget*> actions_;
    struct ActionState {
        bool canManage = false;
        bool office = false;
        bool server = false;
        bool operator==(const ActionState&) const = default;
    };
    std::optional<ActionState> actionState_;
    // The rows the person unfolded, by form record id or label.
    QSet<QString> unfolded_;
};
