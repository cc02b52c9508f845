#pragma once

// "New people": the office creates a new person's account on the server from a review form,
// warned about people of the same name, and sees the first login once.

#include "model/person.h"
#include "model/record_lookup.h"
#include "personnel/id_card.h"
#include "ui/widgets/people_services.h"
#include "util/json.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class IcaoAccessKey;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Repo;

// Lower case, the accented letters of the table plain, white space runs as one blank, trimmed.
QString comparableName(const QString& text);
// People (inactive included, deleted left out) whose comparable first and last names both equal.
QList<Person> peopleNamed(const RecordLookup& lookup, const QString& firstName, const QString& lastName);
// A day/month/four-digit-year date with ".", "/" or "-" as the ISO date; nullopt otherwise.
std::optional<QString> birthDateIso(const QString& typed);

// The eight texts of the review form.
struct NewPersonForm {
    QString firstName, lastName, birthDate, birthPlace, taxCode, privateEmail, phone, weight = QStringLiteral("80");
};
// The body of POST /api/admin/users.
JsonObject accountRequest(const NewPersonForm& form);
// The form's texts from what a card gave: the dates day/month/year, the weight "80".
NewPersonForm newPersonFormOf(const IdCardData& data);

// The review form "New person".
class NewPersonDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewPersonDialog(const NewPersonForm& initial, QWidget* parent = nullptr);
    // The form filled from a card's chip, with the chip's face photo (JPEG or PNG) above it.
    NewPersonDialog(const NewPersonForm& initial, const std::optional<QByteArray>& chipPhoto, QWidget* parent = nullptr);
    NewPersonForm form() const;
    QLineEdit* field(const QString& key) const;
    // A line above the fields: where the values came from, or (error) what went wrong.
    void showReadNote(const QString& text, bool error);

private:
    QList<std::pair<QString, QLineEdit*>> fields_;
};

// The one-time login: "Username: …" and "Password: …", Copy, Send by e-mail (for an e-mail
// address only), Give roles.
class LoginCreatedDialog : public QDialog {
    Q_OBJECT
public:
    // The result code of "Give roles".
    static constexpr int giveRoles = 2;

    LoginCreatedDialog(const QString& username, const QString& password, QWidget* parent = nullptr);
    LoginCreatedDialog(const QString& username, const QString& password, const QString& email, QWidget* parent = nullptr);
    QString loginText() const { return text_; }

Q_SIGNALS:
    // "Send by e-mail" was pressed; the dialog stays open until the sender closes it.
    void sendRequested();

private:
    QString text_;
};

enum class NfcAvailability;

// How the chip is opened: the card access number, or the card number with the two dates.
enum class ChipKeyMode { can, dates };

// "Scan identity card": the key that opens the chip, its fields started from what the camera read.
class ChipKeyDialog : public QDialog {
    Q_OBJECT
public:
    ChipKeyDialog(const IdCardData& camera, const std::optional<QString>& hint, ChipKeyMode mode, QWidget* parent = nullptr);

    ChipKeyMode mode() const { return mode_; }
    void setMode(ChipKeyMode mode);
    // The key made by "Scan"; none until then.
    std::shared_ptr<const IcaoAccessKey> key() const { return key_; }
    QString message() const;

private:
    void buildModeSwitch(QVBoxLayout* col);
    QWidget* buildCanPage(const IdCardData& camera);
    QWidget* buildDatesPage(const IdCardData& camera);
    void buildButtons(QVBoxLayout* col);
    void scan();

    ChipKeyMode mode_;
    std::shared_ptr<const IcaoAccessKey> key_;
    QWidget* canPage_;
    QWidget* datesPage_;
    QLineEdit* can_;
    QLineEdit* number_;
    QLineEdit* birth_;
    QLineEdit* expiry_;
    QPushButton* canMode_;
    QPushButton* datesMode_;
    QLabel* message_;
};

// "The card could not be read": what went wrong, its technical details to copy, and the ways on.
class ChipProblemDialog : public QDialog {
    Q_OBJECT
public:
    ChipProblemDialog(std::exception_ptr error, bool usedDates, QWidget* parent = nullptr);
    // The mode to try next; none for "Close".
    std::optional<ChipKeyMode> answer() const { return answer_; }
    QString technicalDetails() const { return details_; }
    // "Use card number and dates" is offered after a card access number the chip refused.
    static bool offersDates(std::exception_ptr error, bool usedDates);

private:
    std::optional<ChipKeyMode> answer_;
    QString details_;
};

class NewPersonCard : public QWidget {
    Q_OBJECT
public:
    explicit NewPersonCard(PeopleServices services, QWidget* parent = nullptr);

    // The review form from an empty card, the creation and the login dialog.
    QCoro::Task<> withoutIdCard();
    // Creates the account from a filled form (the steps after "Create account"); a photo read
    // from the card's chip becomes the new person's profile picture.
    QCoro::Task<> create(NewPersonForm form, std::optional<QByteArray> photo = std::nullopt);
    // The review form filled from what a card gave, with the chip's face photo when there is one
    // and the problem of the reading when there was one.
    QCoro::Task<> review(IdCardData data, std::optional<QByteArray> photo, std::optional<QString> problem = std::nullopt);
    // "Picture of the identity card": the server reads the chosen picture, then the review.
    QCoro::Task<> fromIdCardPicture();
    static constexpr std::int64_t idCardReadMillis = 90'000;
    // "Scan identity card": the camera scan, the key, the chip read, then the review.
    QCoro::Task<> fromChip();
    NfcAvailability nfcAvailability() const { return nfc_; }

Q_SIGNALS:
    // After the account was made: its user id.
    void created(const QString& userId);
    // Whenever a flow ends, with or without an account.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> askNfc();
    void applyNfc();

    PeopleServices services_;
    NfcAvailability nfc_;
    bool nfcAsked_ = false;
    QLabel* explanation_;
    QLabel* nfcNote_;
    QPushButton* chipButton_;
};
