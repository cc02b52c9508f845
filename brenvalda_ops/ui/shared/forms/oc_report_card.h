#pragma once

// The flight's report to the operations centre: its state on the flight plan form, and the
// sheet in which the commander confirms what the server will mail.

#include "forms/form_context.h"
#include "forms/oc_report.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class Repo;

namespace OcReportText {
// The local "dd/mm/yyyy hh:mm" of an ISO time; "" when unreadable.
QString when(const QString& iso);
// The report's body as it will be mailed now, with the typed note after the flight time line.
QString previewBody(const OcReport& report, const QString& confirmer, const QString& note, const QDateTime& now);
// "key=value&…" with every part percent-encoded, spaces as %20.
QString mailQuery(const QList<std::pair<QString, QString>>& entries);
} // namespace OcReportText

// The signed-in person may confirm: an administrator, or the duty's commander.
bool mayConfirmOcReport(const Repo& repo, const OcReport& report);

// Finishes when the sheet closes; on "Confirm and send" writes the confirmation and asks for a
// synchronisation.
QCoro::Task<> reviewOcReport(QPointer<QWidget> screen, Repo& repo, QString formId);

class OcReportCard : public QWidget {
    Q_OBJECT
public:
    OcReportCard(Repo& repo, const FormContext& context, QWidget* parent = nullptr);
};
