#pragma once

// Documents the office adds by hand to a day folder on the server: an existing PDF, a photo made
// into a one-page PDF, or a text written here, which carries its own text and can be opened
// again, edited and saved over itself. Each operation opens its dialogs and messages on the
// calling page and answers true when the folder changed.

#include "pdf/manual_doc.h"
#include "ui/widgets/people_services.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace ManualDocs {

inline constexpr qsizetype maxBytes = 26'214'400;
inline constexpr std::int64_t uploadMillis = 120'000;
inline constexpr std::int64_t downloadMillis = 60'000;

// The file dialog over PDFs and photos: the chosen path, empty when cancelled. Replaceable.
using ChooseFile = std::function<QCoro::Task<QString>(QWidget* context)>;
ChooseFile& fileChooser(const Repo& store);

// The name a chosen file stands for: its name without the last extension (a name whose only
// dot is its first character stays whole).
QString documentName(const QString& fileName);

} // namespace ManualDocs

QCoro::Task<bool> addManualDocument(QWidget* context, PeopleServices services, QString folder, QString folderLabel);
QCoro::Task<bool> uploadManualDocument(QWidget* context, PeopleServices services, QString folder);
QCoro::Task<bool> editManualFile(QWidget* context, PeopleServices services, QString folder, QString folderLabel, QString fileName);
QCoro::Task<bool> deleteManualFile(QWidget* context, PeopleServices services, QString folder, QString fileName);

class ManualDocEditorScreen : public PageScaffold {
    Q_OBJECT
public:
    // With a note and its file name the existing text document is edited; without, a new one.
    ManualDocEditorScreen(PeopleServices services, QString folder, QString folderLabel, std::optional<ManualNote> note = std::nullopt,
                          std::optional<QString> fileName = std::nullopt, QWidget* parent = nullptr);
    ~ManualDocEditorScreen() override;

    // True after a save; none when the page is left without one.
    ModalResult<bool> result() const { return result_; }
    bool isBusy() const { return busy_; }
    QLineEdit* titleInput() const { return title_; }
    QPlainTextEdit* textInput() const { return body_; }
    QPushButton* saveButton() const { return save_; }

private:
    QCoro::Task<> save();
    void setBusy(bool busy);
    void fitText();

    PeopleServices services_;
    QString folder_;
    QString folderLabel_;
    std::optional<ManualNote> note_;
    std::optional<QString> fileName_;
    ModalResult<bool> result_;
    QLineEdit* title_;
    QPlainTextEdit* body_;
    QPushButton* save_;
    QWidget* spinner_;
    bool busy_ = false;
};
