#pragma once

// A student's licence application to the aviation authority: the card in the course sheet
// (what is missing, the flight-experience bars, adding a document, preparing the certified
// mail), the screen of what is still missing and the screen that helps fill in the blank form.

#include "personnel/ato_licence.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QUrl>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Repo;
class WorkControl;
class QLabel;
class QVBoxLayout;

namespace AtoColours {
// In the look in force.
QColor present();
QColor missing();
QColor neutral();
} // namespace AtoColours

namespace AtoLinks {
// The platform's share-or-save of a PDF under a name; an error text, empty on success.
using SavePdf = std::function<QString(QWidget* from, const QByteArray& bytes, const QString& fileName)>;
SavePdf& saver();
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

class AtoPill : public QLabel {
    Q_OBJECT
public:
    AtoPill(const QString& text, const QColor& colour, QWidget* parent = nullptr);
};

// An expandable panel with a count badge.
class AtoSection : public QFrame {
    Q_OBJECT
public:
    AtoSection(const QString& icon, const QString& title, int count, bool expanded, QWidget* parent = nullptr);
    void addLine(QWidget* line);
    bool isExpanded() const;
    int count() const { return count_; }
    void setExpanded(bool expanded);

private:
    QWidget* body_;
    QVBoxLayout* lines_;
    int count_;
};

// A status line: icon and text in the colour, an optional note and action.
QWidget* atoLine(const QString& icon, const QString& text, const QColor& colour, const QString& note = {}, QWidget* action = nullptr);

class AtoExperienceBar : public QWidget {
    Q_OBJECT
public:
    explicit AtoExperienceBar(const AtoExperienceState& state, QWidget* parent = nullptr);
};

class AtoLicenceCard : public QFrame {
    Q_OBJECT
public:
    AtoLicenceCard(Repo& repo, QString personId, AtoLicence licence, QWidget* parent = nullptr);

private:
    bool canEdit() const;
    Repo& repo_;
    QString personId_;
    AtoLicence licence_;
};

QCoro::Task<> addAtoDocument(QWidget* context, Repo& repo, QString personId, AtoLicence licence);
QCoro::Task<> sendAtoPec(QWidget* context, Repo& repo, QString personId, AtoLicence licence);

class AtoMissingScreen : public QWidget {
    Q_OBJECT
public:
    AtoMissingScreen(Repo& repo, QString personId, AtoLicence licence, QWidget* parent = nullptr);

private:
    QWidget* build();
    Repo& repo_;
    QString personId_;
    AtoLicence licence_;
};

class AtoPdfScreen : public QWidget {
    Q_OBJECT
public:
    AtoPdfScreen(Repo& repo, QString personId, AtoLicence licence, QWidget* parent = nullptr);
    bool previewLoaded() const { return !preview_.isEmpty(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build();
    QWidget* buildPreview();
    // The blank form's first page, drawn on a worker.
    void load();
    static QCoro::Task<> drawPreview(QPointer<AtoPdfScreen> self, QByteArray form);
    Repo& repo_;
    QString personId_;
    AtoLicence licence_;
    QByteArray preview_;
    QByteArray formPdf_;
    class RepoBuilder* builder_ = nullptr;
    bool wide_ = true;
};
