#pragma once

// The dialogs of the check-in desk: the full check-in of a passenger, the ID question before a
// quick check-in, the passenger who is not booked (also the office's booking of a passenger) and
// a piece of cargo. They only answer; the pages send or store what they answer.

#include "line/terminal_desk.h"
#include "model/person.h"
#include "services/life_guard.h"

#include <QDate>

#include <QCoroTask>
#include <QDialog>

#include <memory>
#include <optional>

class ApiClient;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Repo;

namespace TerminalDialogs {

// None when cancelled; {"remove": true}, {"seat": null} or the check-in change set.
QCoro::Task<std::optional<JsonObject>> checkIn(QWidget* context, ManifestPax passenger, QList<LineStopTime> stops);
// None when cancelled; else the number typed, trimmed and in capitals (possibly empty).
QCoro::Task<std::optional<QString>> askId(QWidget* context, QString name);
QCoro::Task<std::optional<CargoItem>> cargo(QWidget* context, QList<LineStopTime> stops);
QCoro::Task<std::optional<QDate>> pickDay(QWidget* context, QDate first, QDate initial, QDate last);

} // namespace TerminalDialogs

// A passenger to put on a line flight: new, registered on the website, or of the company.
class PassengerDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { fresh, registered, company };

    PassengerDialog(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, QList<ManifestPax> adults, QString flightId,
                    bool booking);
    static QCoro::Task<std::optional<JsonObject>> ask(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client,
                                                     QList<ManifestPax> adults, QString flightId, bool booking);

    JsonObject result() const;
    bool canAdd() const;
    void setKind(Kind kind);
    // Runs the traveller search for the text; only the newest answer is used.
    void find(const QString& text);
    int searchNumber() const { return search_; }
    const QList<JsonObject>& results() const { return results_; }

private:
    void redraw();
    void addFreshPart(QVBoxLayout* l);
    void addChosenTraveller(QVBoxLayout* l);
    void addTravellerSearch(QVBoxLayout* l);
    void addCompanyPart(QVBoxLayout* l);
    QCoro::Task<> pickCompanyPerson();

    Repo& repo_;
    std::shared_ptr<ApiClient> client_;
    QList<ManifestPax> adults_;
    QString flightId_;
    bool booking_;
    Kind kind_ = Kind::fresh;
    PaxCategory category_ = PaxCategory::adult;
    std::optional<QString> lapAdult_;
    QString searchText_;
    QList<JsonObject> results_;
    std::optional<JsonObject> traveller_;
    int search_ = 0;
    std::optional<Person> person_;
    bool special_ = false;
    QLineEdit* name_ = nullptr;
    QLineEdit* weight_ = nullptr;
    QLineEdit* bag_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* kindPart_ = nullptr;
    QPushButton* add_ = nullptr;
    LifeGuard life_;

public:
    ~PassengerDialog() override { life_.end(); }
};
