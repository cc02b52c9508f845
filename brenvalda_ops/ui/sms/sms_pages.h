#pragma once

// The screens of the safety management system: the home screen with its pillars and
// follow-ups, the section pages, the reports with their list, page and export, the hazard
// register, the risk matrix, the follow-up actions, the document entries and the analysis.
// Every page reads the store on each rebuild; only safety managers change anything.

#include "model/field_changes.h"
#include "safety/safety_pages.h"

#include <QCoroTask>
#include <QColor>
#include <QWidget>

#include <functional>

#include <optional>

class AutoField;
class BuiltPage;
class Repo;
class RecordLookup;
class SyncRecord;
struct AutoFieldOptions;

namespace SmsTexts {
// The line under a page's title on its section page.
QString hint(const SmsPage& page, int count);
// The sum of the section's page counts.
int sectionCount(const RecordLookup& store, SmsSection section);
QString icon(SmsSection section);
QColor colour(SmsSection section);
} // namespace SmsTexts

// The shell's home of the safety module.
class SmsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SmsScreen(Repo& repo, QWidget* parent = nullptr);
    // The badge: what waits for the signed-in safety manager today.
    static int attention(const Repo& repo);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
};

class SmsSectionPage : public QWidget {
    Q_OBJECT
public:
    SmsSectionPage(Repo& repo, SmsSection section, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
    SmsSection section_;
};

// Pushes the screen of the page's kind.
void openSmsPage(QWidget* from, Repo& repo, const SmsPage& page);

class OccurrencesPage : public QWidget {
    Q_OBJECT
public:
    OccurrencesPage(Repo& repo, SmsPage page, QWidget* parent = nullptr);
    // The reports listed for the query, in list order.
    static QList<Occurrence> listed(const RecordLookup& store, const SmsPage& page, const QString& query);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
    SmsPage page_;
    QString query_;
};

class OccurrencePage : public QWidget {
    Q_OBJECT
public:
    OccurrencePage(Repo& repo, const QString& reportId, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    QWidget* reportHeader(const Occurrence& report);
    QWidget* whatHappenedCard(const Occurrence& report, bool manager);
    QWidget* reviewCard(const Occurrence& report, bool manager);
    // A text field of the record, open to safety managers only.
    AutoField* textField(const SyncRecord& r, bool manager, const char* key, const QString& objectName, AutoFieldOptions options);
    void write(const FieldChanges& changes);
    void addToRegister();
    QCoro::Task<> remove();
    Repo& repo_;
    QString id_;
};

// A report's list row; opens its page.
QWidget* smsOccurrenceRow(Repo& repo, const Occurrence& report, bool showCategory);
// Creates a report (after the category sheet when none is given) and opens it; nothing for
// anyone but a safety manager.
QCoro::Task<> newSafetyReport(QWidget* from, Repo& repo, std::optional<OccurrenceCategory> category = std::nullopt);
// The reports as CSV through the save dialog.
QCoro::Task<> exportSafetyReports(QWidget* from, Repo& repo, QList<Occurrence> reports);
// The file's bytes: the byte order mark and the CSV text in UTF-8.
QByteArray smsCsvBytes(const RecordLookup& store, const QList<Occurrence>& reports);

class HazardsPage : public QWidget {
    Q_OBJECT
public:
    explicit HazardsPage(Repo& repo, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
};

class HazardPage : public QWidget {
    Q_OBJECT
public:
    HazardPage(Repo& repo, const QString& hazardId, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    QWidget* hazardCard(const Hazard& hazard, bool manager);
    QWidget* riskCard(const Hazard& hazard, bool manager);
    QWidget* followThroughCard(const Hazard& hazard, bool manager);
    // A text field of the record, open to safety managers only.
    AutoField* textField(const SyncRecord& r, bool manager, const char* key, const QString& objectName, AutoFieldOptions options);
    void write(const FieldChanges& changes);
    QCoro::Task<> remove();
    Repo& repo_;
    QString id_;
};

QWidget* smsHazardRow(Repo& repo, const Hazard& hazard, const QString& today);

// The 5 × 5 matrix of likelihood against severity with a count per cell; cells are tapped
// only when a handler is given.
class RiskMatrix : public QWidget {
    Q_OBJECT
public:
    using Tap = std::function<void(RiskIndex)>;
    RiskMatrix(const QList<std::pair<QString, int>>& counts, std::optional<QString> selected, Tap onTap, QWidget* parent = nullptr);
    bool isCompact() const { return compact_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCompact(bool compact);
    bool compact_ = false;
    QList<class QLabel*> severityLabels_;
    QList<class QLabel*> likelihoodLabels_;
    class QGridLayout* grid_;
};

QWidget* smsRiskLegend();

class RiskAssessmentPage : public QWidget {
    Q_OBJECT
public:
    explicit RiskAssessmentPage(Repo& repo, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
    std::optional<QString> selected_;
};

class SmsActionsPage : public QWidget {
    Q_OBJECT
public:
    // followUps chooses the title only.
    SmsActionsPage(Repo& repo, bool followUps, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
};

class SmsActionPage : public QWidget {
    Q_OBJECT
public:
    SmsActionPage(Repo& repo, const QString& actionId, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    QWidget* actionCard(const SmsAction& action, bool manager, const QString& today);
    QWidget* dueRow(const SmsAction& action, bool manager, const QString& today);
    QWidget* doneSection(const SmsAction& action, bool manager, const QString& today, const QString& meId);
    void write(const FieldChanges& changes);
    QCoro::Task<> remove();
    Repo& repo_;
    QString id_;
};

QWidget* smsActionRow(Repo& repo, const SmsAction& action, const QString& today, bool showSource);
// The card of a report's or hazard's actions.
QWidget* smsActionsCard(Repo& repo, const QString& sourceId, const QList<SmsAction>& actions);
void newSmsAction(QWidget* from, Repo& repo, std::optional<QString> sourceId = std::nullopt);

class SmsEntriesPage : public QWidget {
    Q_OBJECT
public:
    SmsEntriesPage(Repo& repo, SmsPage page, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
    SmsPage page_;
};

class SmsEntryPage : public QWidget {
    Q_OBJECT
public:
    SmsEntryPage(Repo& repo, const QString& entryId, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    void write(const FieldChanges& changes);
    QCoro::Task<> remove();
    Repo& repo_;
    QString id_;
};

class SmsAnalysisPage : public QWidget {
    Q_OBJECT
public:
    SmsAnalysisPage(Repo& repo, SmsPage page, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
    SmsPage page_;
};
