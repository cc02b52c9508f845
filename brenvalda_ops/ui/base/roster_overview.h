#pragma once

// The roster board: the rosters of every base at once as lines against a window of days, read by
// everybody and edited by base managers while roster editing is staged (painting with the brush,
// dragging people between lines and days, sliding and resizing runs).

#include "ui/base/person_tip_popup.h"
#include "ui/base/roster_board_edit.h"
#include "ui/base/roster_board_model.h"
#include "ui/base/roster_draft.h"
#include "ui/base/roster_grid.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BrushBar;
struct BrushBarCallbacks;
struct BrushBarValues;
class PersonTipPopup;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class Repo;
class SyncService;

class RosterOverview : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> start = {};
        bool review = false;
        // The clock of "today" and the back limit; the wall clock when empty.
        std::function<QDateTime()> now = {};
        // What the automatic roster needs; the window's application services when empty.
        std::function<RosterPlanServices()> planServices = {};
    };

    explicit RosterOverview(Repo& repo, QWidget* parent = nullptr);
    RosterOverview(Repo& repo, Options options, QWidget* parent = nullptr);
    ~RosterOverview() override;

    RosterBoardModel& model() { return *model_; }
    RosterBoardEditor& editor() { return *editor_; }
    RosterGrid* grid() const { return grid_; }
    // The open person tip, or null.
    PersonTipPopup* personTip() const { return tip_; }
    // The auto-roster decision for the entries, titled as the dialog.
    QCoro::Task<> decide(QString title, QList<DraftEntry> entries);
    RosterPart tab() const { return tab_; }
    const RosterView& view() const { return view_; }

    // Builds now (store changes rebuild in the next pass of the event loop).
    void rebuild();
    // What the 600 ms rule-warning timer does when it fires.
    void flushRuleWarnings();
    const QTimer& ruleTimer() const { return breakTimer_; }
    void setTab(RosterPart part);
    void setView(const RosterView& view);
    void toggleSection(const QString& key);
    void goToday();
    void goTo(QDate day);
    void unlock();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeChangeView();
    // The constructor's steps, top to bottom.
    // The title and the tool buttons beside it.
    void buildTitleBar(QVBoxLayout* layout);
    // The filter chips, the offline note and the auto-roster banner under the title.
    void buildNotes(QVBoxLayout* layout);
    // The month shown, the back lock and the way to today.
    void buildMonthRow(QVBoxLayout* layout);
    // One tab for each part of the roster.
    void buildTabs(QVBoxLayout* layout);
    // The slot the brush bar reserves and the bar itself, placed over it.
    void buildBrushBar(QVBoxLayout* layout);
    // The grid, the hint shown without bases, and what the grid's taps open.
    void buildGrid(QVBoxLayout* layout);
    // The hint line, the review bar and the note that nothing is left to review.
    void buildFoot(QVBoxLayout* layout);
    void scheduleRebuild();
    // The bar floats over its slot, which keeps the height of the bar's first content, so the
    // board below keeps its place when the bar grows.
    void placeBrushBar();
    // The strip that says the roster shown is this device's copy while the server is out of reach.
    void refreshOfflineNote();
    void scrolled();
    void refreshFrame();
    void refreshTitleTools(const BoardInputs& in);
    void refreshFilterRow(const BoardInputs& in);
    void refreshDraftBanner(const BoardInputs& in);
    void refreshNothingToReview(const BoardInputs& in);
    void refreshBrushBar();
    BrushBarCallbacks brushSelectionCallbacks();
    void addBrushPaintCallbacks(BrushBarCallbacks& cb);
    std::optional<Person> brushPerson(const QString& id);
    void addBrushPeople(BrushBarValues& v);
    void addBrushEventKinds(BrushBarValues& v) const;
    QCoro::Task<> addToBrush();
    QCoro::Task<> pickSlot(TeamSlot slot);
    // The month of the left-most visible day.
    QDate shownMonth() const;
    QCoro::Task<> editLabel(std::optional<QString> labelId);
    QCoro::Task<> openCell(int line, int day);
    QCoro::Task<> editEvent(QString kind, QString day);
    QCoro::Task<> pickView();
    void showBreaksDialog();
    void showMovesDialog();
    void showGapsDialog();
    QCoro::Task<> reviewByPerson();
    // Asks the server for an automatic roster and opens its review.
    QCoro::Task<> autoRoster();
    void openTip(int line, int day, const QString& seatKey, QPoint global);
    // The menu that removes one of the extra duties of a cell, while editing.
    void removeMenu(int line, int day, QPoint global);
    QCoro::Task<> removeExtra(QString rosterId);
    void closeTip();
    void refreshReviewBar();
    QDateTime now() const;
    BoardInputs inputs() const;

    Repo& repo_;
    Options options_;
    std::unique_ptr<RosterBoardModel> model_;
    std::unique_ptr<RosterBoardEditor> editor_;
    RosterPart tab_ = RosterPart::overview;
    RosterView view_;
    QStringList closed_;
    // The store's notices since the board was last built.
    RecordChanges unbuilt_;
    bool pending_ = false;
    // Once shown, a board the shell keeps hidden (the person went to another page) builds only
    // when shown again; the changes meanwhile wait in unbuilt_.
    bool shown_ = false;
    bool growing_ = false;
    bool atBackLimit_ = false;
    QTimer breakTimer_;

    QLabel* title_ = nullptr;
    QToolButton* filter_ = nullptr;
    QToolButton* warnings_ = nullptr;
    QPushButton* wholeMonth_ = nullptr;
    QToolButton* rules_ = nullptr;
    QToolButton* autoRoster_ = nullptr;
    QPushButton* changeView_ = nullptr;
    QWidget* filterRow_ = nullptr;
    QHBoxLayout* filterLayout_ = nullptr;
    QLabel* month_ = nullptr;
    QToolButton* lock_ = nullptr;
    QPushButton* moves_ = nullptr;
    QWidget* tabs_ = nullptr;
    QList<QToolButton*> tabButtons_;
    QWidget* brushSlot_ = nullptr;
    QWidget* brushBar_ = nullptr;
    QHBoxLayout* brushLayout_ = nullptr;
    BrushBar* bar_ = nullptr;
    // The persons made from the brush's guests, alive while the bar shows them.
    std::vector<std::unique_ptr<SyncRecord>> guestPeople_;
    RosterGrid* grid_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* hint_ = nullptr;
    QPointer<PersonTipPopup> tip_;
    QWidget* reviewBar_ = nullptr;
    QHBoxLayout* reviewLayout_ = nullptr;
    QToolButton* byPerson_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* nothingLeft_ = nullptr;
    QFrame* banner_ = nullptr;
    QFrame* offlineNote_ = nullptr;
    QLabel* offlineText_ = nullptr;
    // The window's synchronisation, found when the board is first shown.
    QPointer<SyncService> sync_;
    QLabel* bannerTitle_ = nullptr;
    QLabel* bannerText_ = nullptr;
};
