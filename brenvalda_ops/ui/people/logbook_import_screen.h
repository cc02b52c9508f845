#pragma once

// Brings the lines of another electronic logbook's CSV export into a person's logbook: the
// file, its category, a preview of what is added and what is left out as already in, and the
// earlier imports by file, each removable as a whole.

#include "logbook/logbook_import.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class Repo;
class RepoBuilder;

struct LogImportOptions {
    // Asks for a file; the path, or none when cancelled. A file dialog when empty.
    std::function<std::optional<QString>(QWidget*)> pickFile = {};
};

class LogImportScreen : public QWidget {
    Q_OBJECT
public:
    LogImportScreen(Repo& repo, QString userId, LogImportOptions options = {}, QWidget* parent = nullptr);

    // Reads a chosen file as the picker would give it.
    void loadFile(const QString& path);
    void setCategory(std::optional<LogCategory> category);
    std::optional<LogCategory> category() const { return category_; }
    RepoBuilder* builder() const { return builder_; }
    // Writes every row not already in; the number written.
    int importRows();
    // Removes the entries imported under that name.
    void removeImport(const QString& imported);

Q_SIGNALS:
    void imported(int count);

private:
    QWidget* build();
    void pick();

    Repo& repo_;
    QString userId_;
    LogImportOptions options_;
    QString fileName_;
    QString text_;
    bool hasFile_ = false;
    std::optional<LogCategory> category_;
    bool busy_ = false;
    RepoBuilder* builder_;
};
