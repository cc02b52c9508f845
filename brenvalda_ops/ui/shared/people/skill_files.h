#pragma once

// What the skills, course and licence pages share: the status colours, the dialogs that set
// the dates of a holding, a name and an audience, and adding and opening certificate files (a
// PDF or a photo stored as a blob).

#include "skills/skills.h"
#include "ui/widgets/dialogs.h"

#include <QCoro/QCoroTask>
#include <QColor>

#include <functional>
#include <optional>

class Repo;
class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;

namespace SkillColours {
// The look's colours of a skill's state.
QColor valid();
QColor expiring();
QColor critical();
QColor none();
QColor of(SkillStatus status);
} // namespace SkillColours

// Valid, expiring or critical.
bool isHeld(SkillStatus status);
// Today on the store's clock.
QString skillsToday(const Repo& repo);
// The same month and day a year later; a day the year lacks rolls into the next month.
QString plusOneYear(const QString& isoDay);

namespace SkillFiles {
// The largest certificate PDF: 20 MiB.
inline constexpr qsizetype maxPdfBytes = 20 * 1024 * 1024;
// Asks for a PDF ("Choose the certificate"); the path, empty when cancelled. Tests replace it
// in the store they build.
using ChoosePdf = std::function<QCoro::Task<QString>(QWidget* from)>;
ChoosePdf& pdfChooser(const Repo& store);
// Asks for a day between 1970-01-01 and 2100-01-01 starting at an ISO date; none when cancelled.
using PickDay = std::function<QCoro::Task<std::optional<QString>>(QWidget* from, QString initial)>;
PickDay& dayPicker(const Repo& store);
} // namespace SkillFiles

// The dates of a holding: taken, expiry (unless the node never expires) and, for the company
// certification "ca", the person's code. Writes nothing.
class SkillDatesDialog : public AskDialog {
    Q_OBJECT
public:
    SkillDatesDialog(QWidget* context, const Repo& store, const SkillNode& node, const std::optional<SkillHolding>& holding,
                     const QString& today);

    const QString& taken() const { return taken_; }
    const std::optional<QString>& expires() const { return expires_; }
    bool datesValid() const;
    SkillHolding result() const;
    void setTaken(const QString& day);
    void setExpires(const std::optional<QString>& day);

private:
    void refresh();
    QCoro::Task<> pick(bool expiry);

    const Repo& store_;
    SkillNode node_;
    QList<SkillFile> files_;
    QString taken_;
    std::optional<QString> expires_;
    QLineEdit* code_ = nullptr;
    QPushButton* takenButton_;
    QCheckBox* expiresSwitch_ = nullptr;
    QPushButton* expiresButton_;
    QLabel* error_;
};

// Opens the dialog; the new holding, none when cancelled.
QCoro::Task<std::optional<SkillHolding>> editCourseDates(QWidget* context, const Repo& store, SkillNode node,
                                                         std::optional<SkillHolding> holding, QString today);
// "PDF file" or "Photo"; the stored file, none when cancelled or refused.
QCoro::Task<std::optional<SkillFile>> pickSkillFile(QWidget* context, Repo& repo);
// A PDF in the viewer, a photo in the photo viewer.
QCoro::Task<> openSkillFile(QWidget* context, Repo& repo, SkillFile file);

// Opens an AskDialog and completes with whether it was accepted.
QCoro::Task<bool> runSkillDialog(AskDialog* dialog);

// "Name" dialog; the trimmed name, none when cancelled or blank.
QCoro::Task<std::optional<QString>> askSkillName(QWidget* context, QString title, QString initial);
// The audience of a node: the picked keys in the order of the choices, none when cancelled.
QCoro::Task<std::optional<QStringList>> pickSkillGroups(QWidget* context, Repo& repo, SkillNode node);
