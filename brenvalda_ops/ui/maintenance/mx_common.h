#pragma once

// What the maintenance screens share: the signed-in person's rights and the company's
// thresholds read from the store, the store's clock, the meaning colours, the leading dot,
// the date picker, and the small dialog frame their editors use.

#include "maintenance/maintenance_plan.h"
#include "maintenance/mel.h"
#include "model/person.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_banner.h"

#include <QColor>
#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;
class AskDialog;
class ScopeBanner;

namespace MxColours {
// The status colours of the look in force: good, needs attention, bad.
QColor ok();
QColor soon();
QColor critical();
QColor of(MxLevel level);
QColor of(MelLevel level);
QString icon(MelLevel level);
} // namespace MxColours

namespace MxRepo {
bool mxCanEdit(const Repo& repo);
bool mxCanConfigure(const Repo& repo);
MxThresholds mxThresholds(const Repo& repo);
// The store's clock: UTC now, and the local day of it.
QDateTime now(const Repo& repo);
QString today(const Repo& repo);
// A count of the store's records worked out once per store revision and day: the shell asks
// for its marks on every build.
int cachedCount(const Repo& repo, const QString& name, const std::function<int()>& count);
} // namespace MxRepo

// The scope banner of the maintenance lists: editing with the text for editors, else read only.
ScopeBanner* mxBanner(const Repo& repo, const QString& text);

// A round mark in a status colour, leading a list row.
class MxDot : public QWidget {
public:
    explicit MxDot(const QColor& colour, int size = 12);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
};

// Opens a calendar on current (today when it does not begin with a date), days 2020-01-01 to
// last; the chosen day goes to onPicked, a cancelled picker calls nothing.
void pickIsoDate(QWidget* context, const std::optional<QString>& current, std::function<void(const QString&)> onPicked,
                 const QDate& last = QDate(2100, 1, 1));

// Opens a modal dialog with the body; onAccept runs only on the action button.
AskDialog* openMxDialog(QWidget* context, const QString& title, const QString& action, QWidget* body,
                        std::function<void()> onAccept);
// A confirmation dialog; onYes only on the action.
void askMx(QWidget* context, const QString& title, const QString& message, const QString& action,
           std::function<void()> onYes);
// "Remove <what>?" / "This cannot be undone here." / "Remove".
void askRemove(QWidget* context, const QString& what, std::function<void()> onYes);

// A small muted label.
QLabel* mxSmall(const QString& text, QWidget* parent = nullptr);
// A text of a meaning colour, semi-bold when asked.
QLabel* mxColoured(const QString& text, const QColor& colour, bool bold = false, QWidget* parent = nullptr);
