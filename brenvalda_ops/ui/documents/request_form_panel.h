#pragma once

// A company request form filled from the person's profile, vehicles and ID card number, with a
// live preview of its PDF; it makes, prints or hands it to the person's mail program. Nothing
// of a request is stored.

#include "personnel/request_forms.h"
#include "ui/widgets/people_services.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPrinter;
class QTimer;
class QVBoxLayout;
class PannablePdf;
class Repo;

class RequestFormPanel : public QWidget {
    Q_OBJECT
public:
    RequestFormPanel(PeopleServices services, RequestForm form, QWidget* parent = nullptr);
    ~RequestFormPanel() override;

    // Another form drops what was typed; the same one keeps it.
    void setForm(const RequestForm& form);
    const RequestForm& form() const { return form_; }
    RequestFill currentFill() const;
    const QString& idCardNumber() const { return idCardNumber_; }
    // The held preview's bytes; empty while none is built.
    const QByteArray& previewBytes() const { return previewBytes_; }

    // The platform's parts, replaceable by tests. Sharing answers an error text, empty when
    // done or cancelled; the printer chooser none when cancelled; the mail opener whether a
    // mail program took the link.
    std::function<std::shared_ptr<QPrinter>(QWidget*, const QString&)> choosePrinter;
    std::function<QString(QWidget*, const QByteArray&, const QString&)> share;
    std::function<bool(const QUrl&)> openMail;
    // The recipient asked for; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QWidget*, QString)> askAddress;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct FieldRow {
        QWidget* row = nullptr;
        QLineEdit* input = nullptr;
        class QHBoxLayout* marks = nullptr;
        class QLabel* helper = nullptr;
    };
    void redraw();
    void makeRows();
    void decorate(const RequestField& field, const RequestFill& fill);
    void pickDate(const QString& fieldId);
    void typed(const QString& fieldId, const QString& text);
    void changed();
    void buildPreview();
    static QCoro::Task<> makePreview(QPointer<RequestFormPanel> self, int generation, RequestFill fill);
    void loadIdCard();
    QCoro::Task<> createPdf();
    QCoro::Task<> printNow();
    QCoro::Task<> send();

    PeopleServices services_;
    RequestForm form_;
    QHash<QString, QString> typed_;
    // The inputs are made once per form and kept while it is shown, so typing keeps them.
    QHash<QString, FieldRow> rows_;
    class SectionCard* card_ = nullptr;
    QString idCardNumber_;
    QTimer* debounce_;
    QVBoxLayout* fieldsLayout_;
    PannablePdf* preview_;
    class QLabel* previewState_;
    class QProgressBar* previewProgress_;
    QByteArray previewBytes_;
    bool previewHeld_ = false;
    int previewGeneration_ = 0;
};

// The address dialog of "Send by e-mail": the trimmed address, none when cancelled.
QCoro::Task<std::optional<QString>> askRequestAddress(QWidget* from, QString formTitle);
