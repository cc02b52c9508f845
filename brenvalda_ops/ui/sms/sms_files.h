#pragma once

// The attachment list of the safety pages and the file handling behind it: choosing a photo
// or a PDF, storing it as a blob and opening it again.

#include "safety/safety_records.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;

// The attachments of a record, each opened by a tap; attaching and removing hand the new list on.
class SmsFiles : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<void(const QList<SmsFile>&)>;
    SmsFiles(Repo& repo, const QList<SmsFile>& files, bool editable, Change onChange, QWidget* parent = nullptr);

private:
    QCoro::Task<> remove(int index);
    QCoro::Task<> attach();
    Repo& repo_;
    QList<SmsFile> files_;
    Change onChange_;
};

namespace SmsFileRules {
constexpr qint64 maxPdfBytes = 20'971'520;
// The name alone decides.
bool isPdf(const QString& name);
// The file's own name, ".pdf" appended unless it ends so.
QString pdfName(const QString& fileName);
} // namespace SmsFileRules

// The sheet "Photo" / "PDF document", then the chosen file stored as a blob.
QCoro::Task<std::optional<SmsFile>> pickSmsFile(QWidget* context, Repo& repo);
// A PDF chosen by path: refused above the limit before it is read, else stored as a blob.
std::optional<SmsFile> storeSmsPdf(QWidget* context, Repo& repo, const QString& path);
QCoro::Task<> openSmsFile(QWidget* context, Repo& repo, SmsFile file);
