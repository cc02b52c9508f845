#pragma once

// The expiries of every helicopter in service, judged against the company's thresholds, with
// the airframe hours, the timeline and the dialogs that add and edit maintenance items, record
// the hours and set the thresholds.

#include "maintenance/maintenance_plan.h"

#include <QWidget>

#include <optional>

class Repo;
class MxScreen;

class MxExpiriesScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxExpiriesScreen(Repo& repo, QWidget* parent = nullptr);
    // Open expiries of helicopters in service that are due soon or critical today.
    static int attention(const Repo& repo);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
};

struct MxItemDialogOptions {
    std::optional<MxItem> item;
    QString kind = QStringLiteral("expiry");
    MxSource source = MxSource::technician;
};
void showMxItemDialog(QWidget* context, Repo& repo, const QString& helicopterId, const MxItemDialogOptions& options = {});
void showMxThresholdsDialog(QWidget* context, Repo& repo);
void showMxHoursDialog(QWidget* context, Repo& repo, const QString& helicopterId);
