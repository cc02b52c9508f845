#pragma once

// The two ways a form's PDF is opened: the official one stored on the server (with the copy
// on the device when offline, and the device-built preview when neither can be had), and the
// preview built on the device from the form's current data.

#include <QCoroTask>
#include <QString>

class DocumentRec;
class QWidget;
class Repo;
class Session;

inline const QString previewNotice =
    QStringLiteral("Preview - the document is not complete yet, the official PDF is created when it is.");

// Finishes once the viewer is pushed (or nothing could be shown).
QCoro::Task<> openServerPdf(QWidget* page, Repo& repo, Session* session, DocumentRec document);
QCoro::Task<> previewLocal(QWidget* page, Repo& repo, QString formId);
