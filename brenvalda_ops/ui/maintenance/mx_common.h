#pragma once

// What the maintenance screens share: the signed-in person's rights and the company's
// thresholds read from the store, the store's clock, the meaning colours, the pill label,
// the helicopter chips, the responsive grid, the date field and picker, and the small
// dialog frame their editors use.

#include "maintenance/maintenance_plan.h"
#include "maintenance/mel.h"
#include "model/person.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_marks.h"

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
std::optional<Person> me(const Repo& repo);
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

// A small rounded label filled with the colour, its text black or white to read on it.
class MxPill : public QLabel {
    Q_OBJECT
public:
    MxPill(const QColor& colour, const QString& text, QWidget* parent = nullptr);
    QColor colour() const { return colour_; }

private:
    QColor colour_;
};

// One chip per helicopter in service; the owner keeps the selection.
class HeliChips : public QWidget {
    Q_OBJECT
public:
    HeliChips(const Repo& repo, const std::optional<QString>& selected, std::function<void(const QString&)> onSelected,
              QWidget* parent = nullptr);
};

// Children of equal width in as many columns as fit (1..6).
class WrapGridBox : public QLayout {
public:
    WrapGridBox(QWidget* parent, int minWidth, int spacing);
    ~WrapGridBox() override;
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override { return {minWidth_ / 2, 0}; }
    void setGeometry(const QRect& rect) override;
    int columnsAt(int width) const;

private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int minWidth_;
    int spacing_;
};

class WrapGrid : public QWidget {
    Q_OBJECT
public:
    WrapGrid(int minWidth, int spacing, const QList<QWidget*>& children, QWidget* parent = nullptr);
    int columns() const;

private:
    WrapGridBox* layout_;
};

// Opens a calendar on current (today when it does not begin with a date), days 2020-01-01 to
// last; the chosen day goes to onPicked, a cancelled picker calls nothing.
void pickIsoDate(QWidget* context, const std::optional<QString>& current, std::function<void(const QString&)> onPicked,
                 const QDate& last = QDate(2100, 1, 1));

// A label and a day (or "Not set"); a tap picks a day, "Clear" reports none.
class DateField : public QWidget {
    Q_OBJECT
public:
    DateField(const QString& label, const std::optional<QString>& value,
              std::function<void(const std::optional<QString>&)> onChanged, QWidget* parent = nullptr);
    void setValue(const std::optional<QString>& value);
    std::optional<QString> value() const { return value_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    std::optional<QString> value_;
    std::function<void(const std::optional<QString>&)> onChanged_;
    QLabel* valueLabel_;
    QWidget* trailing_;
};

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

class PageScaffold;
class RepoBuilder;
class QPushButton;
class QVBoxLayout;

// A maintenance section: the title bar, the page rebuilt from the store on every change, and
// a floating button in the lower right corner that each build may set or take away.
class MxScreen : public QWidget {
    Q_OBJECT
public:
    // The builder fills the column of a scrolling page body.
    MxScreen(Repo& repo, const QString& title, std::function<void(MxScreen*, QVBoxLayout*)> build, QWidget* parent = nullptr);
    Repo& repo() const { return repo_; }
    PageScaffold* scaffold() const { return scaffold_; }
    RepoBuilder* builder() const { return builder_; }
    QPushButton* fab() const { return fab_; }
    // An extended floating button; none (empty label) removes it.
    void setFab(const QString& icon, const QString& label, const QString& key, std::function<void()> onPressed);
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFab();
    Repo& repo_;
    PageScaffold* scaffold_;
    RepoBuilder* builder_;
    QPushButton* fab_ = nullptr;
};
