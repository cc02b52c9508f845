#pragma once

// The medical sheet of one patient: created and prefilled from the duty, filled section by
// section, signed, then read-only. It checks access itself before it shows or writes anything.

#include "ui/widgets/page_scaffold.h"
#include "medical/med_sheet_fields.h"
#include "util/json.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class PageBody;
class SectionCard;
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
    // Writes one field; ignored without access, while read-only, and for a date, time or number
    // that cannot be used (the field says why).
    void set(const QString& key, const Json& value);
    // The labels of the fields whose stored value is a date, time or number that cannot be
    // used, in sheet order; the sheet is not signed while any is left.
    QStringList unusableFields() const;
    // Pending text edits are written now.
    void commitEdits();

private:
    void create();
    struct Typing;
    void rebuild();
    void afterFrame();
    Typing takeTyping();
    void giveBackTyping(const Typing& kept);
    void clearHost(bool sheetShown);
    QWidget* noSheetView(const QString& shape);
    QWidget* infoCard(const MedicalSheet& sheet);
    // What decides which controls the page holds: while it stays, a change of the store only
    // updates their values, so the page neither jumps nor loses the control under the pointer.
    QString shapeOf() const;
    void refresh(const MedicalSheet& sheet);
    bool readOnly() const;
    bool maySign() const;
    void shareSummary();
    void fillFromPatient();
    void followCentre();
    QCoro::Task<> openPdf();
    void sign();
    QWidget* sectionView(const MedSection& section, const MedicalSheet& sheet, bool locked);
    void addBodyMap(SectionCard* card, const MedicalSheet& sheet, bool locked);
    QList<JsonObject> storedMonitoring() const;
    void writeMonitoring(const QList<JsonObject>& next);
    void addMonitoring(SectionCard* card, const MedicalSheet& sheet, bool locked);
    QWidget* monitoringRow(const QList<JsonObject>& rows, qsizetype i, bool locked);
    QWidget* checkChips(const QList<MedField>& checks, const MedicalSheet& sheet, bool locked);
    QWidget* choiceView(const MedField& f, const MedicalSheet& sheet, bool fromPatient, bool locked);
    void addScoreTotals(SectionCard* card, const MedicalSheet& sheet);

    Repo& repo_;
    QString scope_;
    QString dutyId_;
    int patientNo_;
    QString id_;
    QWidget* host_;
    QVBoxLayout* hostLayout_;
    PageBody* page_ = nullptr;
    QString shape_;
    std::vector<std::function<void(const MedicalSheet&)>> refreshers_;
    QTimer giveUp_;
    QToolButton* pdf_ = nullptr;
    bool gaveUp_ = false;
    std::vector<std::function<void()>> commits_;
};
