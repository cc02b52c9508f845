#pragma once

// Cancelling a planned flight with its reason, so the cancellation and its cause stay on the
// tasking record; a weather cancellation keeps the weather brief that justified it.

#include "duty/flight_ops.h"
#include "duty/tasking.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QString>

#include <optional>

struct DisplayTheme;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class RecordLookup;
class Repo;

// The dialog's answer.
struct CancelFlightChoice {
    QString note;
    CancelReason reason = CancelReason::other;
};

class CancelFlightDialog : public QDialog {
    Q_OBJECT
public:
    CancelFlightDialog(QWidget* parent, const RecordLookup& lookup, const Tasking& tasking, const QString& hint = {},
                       std::optional<CancelReason> reason = std::nullopt);

    // "I-ABCD · 05/03/2026 14:30 · Base → Hospital".
    static QString titleLine(const RecordLookup& lookup, const Tasking& tasking);

    std::optional<CancelReason> reason() const { return reason_; }
    bool reasonMissing() const { return missing_; }
    // Set once the user confirmed with a reason.
    const std::optional<CancelFlightChoice>& choice() const { return choice_; }

    void choose(CancelReason reason);
    // Without a reason only flags it as missing.
    void confirm();

private:
    void addReasons(QVBoxLayout* column, QWidget* content, const DisplayTheme& theme);
    void addDetails(QVBoxLayout* column, QWidget* content);
    void addWeather(QVBoxLayout* column, QWidget* content, const DisplayTheme& theme);
    QHBoxLayout* buttonRow();
    void refresh();

    std::optional<WxBrief> brief_;
    std::optional<CancelReason> reason_;
    bool missing_ = false;
    std::optional<CancelFlightChoice> choice_;
    QLabel* missingLabel_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QWidget* weather_ = nullptr;
    QVBoxLayout* weatherLayout_ = nullptr;
};

// Opens the dialog for the tasking and, on confirmation, writes the cancellation into the
// tasking record. True when the flight was cancelled; nothing is written otherwise.
QCoro::Task<bool> cancelFlight(QWidget* context, Repo& repo, Tasking tasking, QString hint = {},
                               std::optional<CancelReason> reason = std::nullopt);

// The helicopter's planned flights, each with "Cancel flight" for those who may close it; none
// without planned flights.
QWidget* plannedFlightsBar(QWidget* parent, Repo& repo, const QString& helicopterId);
