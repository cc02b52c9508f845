#pragma once

#include "personnel/ato_licence.h"

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

class Repo;
class RepoBuilder;

// The help to fill in the blank form: its first page beside what goes in each of its sections.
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
    RepoBuilder* builder_ = nullptr;
    bool wide_ = true;
};
