#pragma once

// Brings the lines of another electronic logbook's CSV export into a person's logbook: the
// file, its category, a preview of what is added and what is left out as already in, and the
// earlier imports by file, each removable as a whole. The file is read and compared with the
// logbook on a worker thread, and the rows are written a slice per pass of the event loop, so
// that the window stays live through a file of tens of thousands of lines.

#include "logbook/logbook_import.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PageBody;
class QPushButton;
class Repo;
class RepoBuilder;

struct LogImportOptions {
    // Asks for a file; the path, or none when cancelled. A file dialog when empty.
    std::function<std::optional<QString>(QWidget*)> pickFile = {};
};

// The preview of a file under a category, worked out away from the window: the rows read, which
// of them are in the logbook already and the totals of the others.
struct LogImportPreview {
    std::shared_ptr<const LogbookCsvImport> import;
    QSet<int> already;
    LogTotals totals;
    QString firstDate;
    QString lastDate;
    int simulators = 0;

    int toAdd() const { return import ? int(import->rows.size()) - int(already.size()) : 0; }
    // Reads the text when import is null; the store's part comes as present.
    static LogImportPreview make(std::shared_ptr<const LogbookCsvImport> import, const QString& text, LogCategory category,
                                 const QString& fileName, const QString& userId, const LogbookCsvImport::Present& present);
};

class LogImportScreen : public QWidget {
    Q_OBJECT
public:
    // Time given to writing rows in one pass of the event loop.
    static constexpr int kWriteSliceMillis = 12;

    LogImportScreen(Repo& repo, QString userId, LogImportOptions options = {}, QWidget* parent = nullptr);
    ~LogImportScreen() override;

    // Reads a chosen file as the picker would give it.
    void loadFile(const QString& path);
    void setCategory(std::optional<LogCategory> category);
    std::optional<LogCategory> category() const { return category_; }
    RepoBuilder* builder() const { return builder_; }
    // Writes every row not already in, a slice of them per pass of the event loop, with the
    // progress shown; imported() follows, also after a cancel with the rows written by then.
    void startImport();
    void cancelImport();
    // The preview is being worked out.
    bool isPreparing() const { return preparing_; }
    bool isImporting() const { return busy_; }
    // Removes the entries imported under that name, a slice of them per pass of the event loop.
    void removeImport(const QString& imported);
    bool isRemoving() const { return !removing_.isEmpty(); }

Q_SIGNALS:
    void imported(int count);
    void previewReady();

private:
    QWidget* build();
    QWidget* categorySwitch();
    QWidget* progressCard();
    void addPreview(PageBody* body);
    QWidget* earlierCard();
    void pick();
    // Works the preview out again (the file, the category or the store changed).
    void refreshPreview();
    void startPreview();
    // The add button refuses while the preview is worked out again.
    void holdGo();
    void storeChanged();
    void writeSlice();
    void removeSlice();
    void finishImport(bool cancelled);

    Repo& repo_;
    QString userId_;
    LogImportOptions options_;
    QString fileName_;
    QString text_;
    bool hasFile_ = false;
    std::optional<LogCategory> category_;
    bool busy_ = false;
    RepoBuilder* builder_;

    std::optional<LogImportPreview> preview_;
    bool preparing_ = false;
    bool refreshPending_ = false;
    bool previewQueued_ = false;
    class QFutureWatcherBase* previewWatcher_ = nullptr;
    // The import under way: the positions of the rows to write in writing_, in file order.
    QList<qsizetype> queue_;
    std::shared_ptr<const LogbookCsvImport> writing_;
    int written_ = 0;
    int total_ = 0;
    bool cancelRequested_ = false;
    // The entries still to remove of imports the person removed, in order.
    QStringList removing_;
};
