#pragma once

// The medical sheet of one patient: created and prefilled from the duty, filled section by
// section, signed, then read-only. It checks access itself before it shows or writes anything.

#include "ui/widgets/page_stack.h"
#include "medical/med_sheet_fields.h"
#include "util/json.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class Repo;
class QVBoxLayout;
class QLabel;
class QToolButton;

class MedicalSheetScreen : public PageScaffold {
    Q_OBJECT
public:
    MedicalSheetScreen(Repo& repo, const QString& scope, const QString& dutyId, int patientNo, QWidget* parent = nullptr);

    ~MedicalSheetScreen() override;

    QString sheetId() const { return id_; }
    // The signed-in person may open this sheet (as it is stored now).
    bool accessAllowed() const;
    // Writes one field; ignored without access or while read-only.
    void set(const QString& key, const Json& value);
    // Pending text edits are written now.
    void commitEdits();

private:
    void create();
    void rebuild();
    bool readOnly() const;
    bool maySign() const;
    void shareSummary();
    void fillFromPatient();
    void followCentre();
    QCoro::Task<> openPdf();
    void sign();
    QWidget* sectionView(const MedSection& section, const MedicalSheet& sheet, bool locked);

    Repo& repo_;
    QString scope_;
    QString dutyId_;
    int patientNo_;
    QString id_;
    QWidget* host_;
    QVBoxLayout* hostLayout_;
    QTimer giveUp_;
    QToolButton* pdf_ = nullptr;
    bool gaveUp_ = false;
    bool rebuildQueued_ = false;
    std::vector<std::function<void()>> commits_;
};
