#pragma once

// "Documentation editor": for every document the program makes, where its data comes from. A
// form type shows its blank template (every value the program fills printed as its [label])
// with the list of those fields and their sources; a request form shows its working panel;
// the other documents their data-flow diagram. A PDF put in the first box selects the form type
// it carries; "Fill with AI" is offered but not connected. Nothing here is stored.

#include "forms/form_type.h"
#include "ui/widgets/people_services.h"
#include "ui/widgets/page_scaffold.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class PannablePdf;
class RequestFormPanel;
class QVBoxLayout;

// The blank template PDF of a form type. Throws when it cannot be built.
QCoro::Task<QByteArray> templatePdf(const FormType* formType);
// Where the value of a form field comes from, in one sentence.
QString fieldSource(const FormType& formType, const FieldDef& field);

class DocumentationEditorScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit DocumentationEditorScreen(PeopleServices services, QWidget* parent = nullptr);
    ~DocumentationEditorScreen() override;

    // The file dialog for "Put a PDF here": the chosen path, empty when cancelled. Replaceable
    // in the store's program.
    using ChoosePdf = std::function<QCoro::Task<QString>(QWidget*)>;
    static ChoosePdf& pdfChooser(const Repo& store);

    enum class Chosen { form, other, request };
    Chosen chosen() const { return chosen_; }
    QString chosenId() const { return chosenId_; }
    bool showsFields() const { return showFields_; }
    const QString& heldPdfName() const { return pdfName_; }
    QString outputTitle() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* boxes(bool wide);
    QWidget* listCard();
    QWidget* documentCard(bool wide);
    QWidget* fieldsCard();
    void pick(Chosen kind, const QString& id);
    void startPreview();
    QCoro::Task<> putPdf();
    void magic();
    QCoro::Task<> openOutput();

    PeopleServices services_;
    Chosen chosen_ = Chosen::form;
    QString chosenId_;
    bool showFields_ = false;
    QByteArray pdf_;
    QString pdfName_;
    bool pdfHeld_ = false;
    // The template preview of the chosen form type: none, building, built or failed.
    enum class Preview { none, building, built, failed };
    Preview preview_ = Preview::none;
    QByteArray previewBytes_;
    QString previewError_;
    int previewRun_ = 0;
    // Kept across redraws while their choice stays.
    QPointer<RequestFormPanel> panel_;
    QPointer<PannablePdf> pdfView_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::optional<bool> builtWide_;
};
