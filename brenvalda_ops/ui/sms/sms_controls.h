#pragma once

// The controls the safety pages build their forms from: the risk chip and picker, a labelled
// frame, an optional date field and the attachment list. None writes a record; each hands its
// new value to the page that owns it.

#include "safety/risk_matrix.h"
#include "safety/safety_records.h"

#include <QCoroTask>
#include <QColor>
#include <QDate>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QGridLayout;
class Repo;

namespace SmsColours {
// The safety screens' colours in the look in force.
QColor intolerable();
QColor tolerable();
QColor acceptable();
QColor hint();
QColor cyan();
QColor green();
QColor light();
QColor of(RiskTolerability tolerability);
// The hint colour when not assessed.
QColor of(const std::optional<RiskIndex>& risk);
QColor of(OccurrenceStatus status);
QColor of(HazardStatus status);
} // namespace SmsColours

// The platform's dialogs the safety pages ask, replaceable by tests.
namespace SmsPlatform {
// (first, initial, last) → the picked date; none when dismissed.
using DatePicker = std::function<std::optional<QDate>(QWidget* from, QDate first, QDate initial, QDate last)>;
// (title, suggested name) → the chosen path; empty when cancelled.
using SavePath = std::function<QString(QWidget* from, const QString& title, const QString& suggestedName)>;
// The chosen PDF's path; empty when cancelled.
using OpenPdfPath = std::function<QString(QWidget* from)>;
// An empty function restores the platform's dialog.
void setDatePicker(DatePicker picker);
void setSavePath(SavePath chooser);
void setOpenPdfPath(OpenPdfPath chooser);
std::optional<QDate> pickDate(QWidget* from, QDate first, QDate initial, QDate last);
QString savePath(QWidget* from, const QString& title, const QString& suggestedName);
QString openPdfPath(QWidget* from);
} // namespace SmsPlatform

// A risk code in the colour of its tolerability, or "Not assessed".
class RiskChip : public QLabel {
    Q_OBJECT
public:
    explicit RiskChip(const std::optional<RiskIndex>& risk, QWidget* parent = nullptr);
    QColor colour() const { return colour_; }
    bool filled() const { return filled_; }

private:
    QColor colour_;
    bool filled_;
};

// The label above its content.
QWidget* smsLabelled(const QString& label, QWidget* content);

// Lays its children out in a grid whose column count follows its own width: each step gives
// the columns from that width on.
class SmsFlowGrid : public QWidget {
    Q_OBJECT
public:
    struct Step {
        int fromWidth;
        int columns;
    };
    SmsFlowGrid(QList<Step> steps, int hSpacing, int vSpacing, QWidget* parent = nullptr);
    void addWidget(QWidget* child);
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int width);
    QList<Step> steps_;
    QList<QWidget*> children_;
    QGridLayout* grid_;
    int columns_ = 0;
};

class SmsDateField : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<void(std::optional<QString>)>;
    SmsDateField(const QString& label, const QString& value, bool editable, Change onChange, const QString& key = {},
                 QWidget* parent = nullptr);
    // The selectable range: 20 years back and 10 ahead of the current year.
    static QDate firstPickable(QDate today) { return QDate(today.year() - 20, 1, 1); }
    static QDate lastPickable(QDate today) { return QDate(today.year() + 10, 1, 1); }

private:
    void choose();
    QString value_;
    Change onChange_;
};

class RiskPicker : public QWidget {
    Q_OBJECT
public:
    using LikelihoodChange = std::function<void(std::optional<RiskLikelihood>)>;
    using SeverityChange = std::function<void(std::optional<RiskSeverity>)>;
    RiskPicker(const QString& label, std::optional<RiskLikelihood> likelihood, std::optional<RiskSeverity> severity, bool editable,
               LikelihoodChange onLikelihood, SeverityChange onSeverity, const QString& keyPrefix, QWidget* parent = nullptr);
    // "Tolerable: remote, major", or "Set likelihood and severity" while a part is missing.
    static QString sentence(std::optional<RiskLikelihood> likelihood, std::optional<RiskSeverity> severity);
};

class SmsFiles : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<void(const QList<SmsFile>&)>;
    SmsFiles(Repo& repo, const QList<SmsFile>& files, bool editable, Change onChange, QWidget* parent = nullptr);

private:
    QCoro::Task<> remove(int index);
    QCoro::Task<> attach();
    Repo& repo_;
    QList<SmsFile> files_;
    Change onChange_;
};

namespace SmsFileRules {
constexpr qint64 maxPdfBytes = 20'971'520;
// The name alone decides.
bool isPdf(const QString& name);
// The file's own name, ".pdf" appended unless it ends so.
QString pdfName(const QString& fileName);
} // namespace SmsFileRules

// The sheet "Photo" / "PDF document", then the chosen file stored as a blob.
QCoro::Task<std::optional<SmsFile>> pickSmsFile(QWidget* context, Repo& repo);
// A PDF chosen by path: refused above the limit before it is read, else stored as a blob.
std::optional<SmsFile> storeSmsPdf(QWidget* context, Repo& repo, const QString& path);
QCoro::Task<> openSmsFile(QWidget* context, Repo& repo, SmsFile file);
