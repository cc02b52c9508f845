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

class BuiltPage;
class Repo;

class RequestScreen : public QWidget {
    Q_OBJECT
public:
    RequestScreen(Repo& repo, QString requestId, QWidget* parent = nullptr);
    const QString& requestId() const { return id_; }

    // The reply dialog and, on Save, the reply and the renewed Skills holding.
    static QCoro::Task<> recordReceived(QWidget* context, Repo& repo, QString requestId);

private:
    QWidget* build(BuiltPage* page);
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
