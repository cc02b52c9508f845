#pragma once

// A student's licence application to the aviation authority: what its widgets share (the
// colours, the links, the package PDF, a status line, adding a document and the certified mail).
// The card in the course sheet, the screen of what is still missing and the screen that helps
// fill in the blank form have their own files, as have the pill, the section and the bar.

#include "personnel/ato_licence.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class Repo;
class WorkControl;
class QWidget;

namespace AtoColours {
// In the look in force.
QColor present();
QColor missing();
QColor neutral();
} // namespace AtoColours

namespace AtoLinks {
// The platform's share-or-save of a PDF under a name; an error text, empty on success.
using SavePdf = std::function<QString(QWidget* from, const QByteArray& bytes, const QString& fileName)>;
SavePdf& saver(const Repo& store);
// The bytes of the blank form of the licence; none without one or when it cannot be read.
std::optional<QByteArray> blankForm(AtoLicence licence);
// "ENAC <title> <name>.pdf", the name cleaned of characters a path could use.
QString packageFileName(AtoLicence licence, const QString& fullName);
// "mailto:<address>?subject=<Domanda <title> - <name>, encoded>".
QUrl mailLink(AtoLicence licence, const QString& fullName);
} // namespace AtoLinks

// Whole hours, a colon, two-digit minutes: 125 gives "2:05".
QString atoHm(qint64 minutes);

// The application PDF: the blank form unless a signed one was added, then every added file in
// document order (PDF pages rasterised at 150 dpi), one A4 page per image.
// With a control, each file drawn steps it; WorkCancelled once it is cancelled.
QCoro::Task<QByteArray> buildAtoPackage(Repo& repo, QString personId, AtoLicence licence, std::shared_ptr<WorkControl> control = {});

// A status line: icon and text in the colour, an optional note and action.
QWidget* atoLine(const QString& icon, const QString& text, const QColor& colour, const QString& note = {}, QWidget* action = nullptr);

QCoro::Task<> addAtoDocument(QWidget* context, Repo& repo, QString personId, AtoLicence licence);
QCoro::Task<> sendAtoPec(QWidget* context, Repo& repo, QString personId, AtoLicence licence);
