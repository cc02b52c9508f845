#pragma once

// The page of one request to the authority: the cycle strip, what still blocks it, the
// requirements, the fields by section with their provenance, the attachments in PDF order, the
// person's confirmation, the link to the check flight and, for the office, marking it ready,
// sending it and recording the authority's reply.

#include "util/json.h"

#include <QCoroTask>
#include <QWidget>

#include <cstdint>
#include <optional>

class AuthorityDoc;
class AuthorityEvaluation;
class BuiltPage;
class Duty;
class PageBody;
class Repo;
class SectionCard;
struct FilledAttachment;
struct FilledField;

class RequestScreen : public QWidget {
    Q_OBJECT
public:
    RequestScreen(Repo& repo, QString requestId, QWidget* parent = nullptr);
    const QString& requestId() const { return id_; }

    // The reply dialog and, on Save, the reply and the renewed Skills holding.
    static QCoro::Task<> recordReceived(QWidget* context, Repo& repo, QString requestId);

private:
    struct Rights;

    QWidget* build(BuiltPage* page);
    void setActions(BuiltPage* page, const Rights& rights);
    void addBlockers(PageBody* body, const AuthorityEvaluation& fill);
    void addCheckFlight(PageBody* body, const AuthorityDoc& doc);
    QWidget* trainingMenu(const AuthorityDoc& doc, const std::optional<Duty>& linked);
    void addRequirements(PageBody* body, const AuthorityEvaluation& fill);
    void addFieldCards(PageBody* body, const AuthorityEvaluation& fill, const Rights& rights);
    QWidget* fieldEntry(const FilledField& f, const AuthorityDoc& doc, const Rights& rights);
    void addAttachments(PageBody* body, const AuthorityEvaluation& fill, const Rights& rights);
    QWidget* attachmentEntry(const FilledAttachment& a, const AuthorityEvaluation& fill, const Rights& rights);
    QWidget* attachmentButtons(const QString& attachmentId, bool hasOwn);
    void addConfirmation(PageBody* body, const AuthorityEvaluation& fill, const Rights& rights);
    QWidget* confirmButton();
    void addOffice(PageBody* body, const AuthorityEvaluation& fill);
    void addOfficeButtons(SectionCard* office, const AuthorityEvaluation& fill);
    QWidget* replyEntry(const AuthorityEvaluation& fill);
    QCoro::Task<> editField(QString fieldId);
    QCoro::Task<> addFiles(QString attachmentId);
    QCoro::Task<> deleteRequest();
    QCoro::Task<> refreshPec();
    QCoro::Task<> send();
    void write(const QString& key, const Json& value);

    Repo& repo_;
    QString id_;
    BuiltPage* page_ = nullptr;
    // The server's answer about certified mail; asked again on each build of a ready request.
    bool pecReady_ = false;
    std::uint64_t pecAsked_ = 0;
    std::uint64_t pecAnswered_ = 0;
};
