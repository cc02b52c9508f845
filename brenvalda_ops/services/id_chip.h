#pragma once

// The application's entry to identity-document chips: whether reading is possible, the key
// from what was read off the card or typed, the read with progress (over a link that logs the
// header and sizes of each command and can retry with plainer commands), the mapping to the
// identity-card data and the messages for failures.

#include "id_chip_card.h"

#include "card_channel.h"
#include "nfc_transport.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class IcaoAccessKey;
class IcaoChipAccess;
class IcaoDocument;
class IcaoMrzKey;

struct ChipRead
{
    IdCardData data;
    std::optional<QByteArray> photo; // JPEG or PNG of the face
};

// Every failed read: the error that ended it and the link's log at that moment.
class ChipReadException : public EidError
{
public:
    ChipReadException(std::exception_ptr cause, QStringList log);
    std::exception_ptr cause() const { return _cause; }
    const QStringList& log() const { return _log; }

private:
    std::exception_ptr _cause;
    QStringList _log;
};

// The transport the reader talks through: one log line per command, never its data.
class ChipLink : public CardTransport
{
public:
    explicit ChipLink(CardTransport* transport) : _transport(transport) {}

    QCoro::Task<QByteArray> transmit(QByteArray command) override;

    // MSE:SET AT without its domain-parameter reference (object 84); other commands unchanged.
    static QByteArray withoutDomainReference(const QByteArray& command);

    bool plain = false;
    QStringList log;

private:
    QCoro::Task<QByteArray> send(const QByteArray& command);

    CardTransport* _transport;
};

namespace IdChip {

using Progress = std::function<void(double)>;

// What the platform's tag reader says; notSupported where no platform layer installed one.
QCoro::Task<NfcAvailability> availability();
// Connects through NFC, reads and ends the session with the outcome's text.
QCoro::Task<ChipRead> read(std::shared_ptr<const IcaoAccessKey> key, Progress onProgress);
// The read over a given transport, retried with plain commands when the chip refused a step.
QCoro::Task<ChipRead> readFrom(CardTransport* transport, std::shared_ptr<const IcaoAccessKey> key, Progress onProgress,
                               IcaoChipAccess* access = nullptr);

IdCardData dataOf(const IcaoDocument& document);
// The card number when it is six digits, else number and dates; nullptr when neither works.
std::shared_ptr<const IcaoAccessKey> keyFrom(const IdCardData& data);
// FormatError with the message to show for a number or date that cannot be used.
IcaoMrzKey datesKey(const QString& number, const QString& birth, const QString& expiry);
IdCardData withPhoto(const IdCardData& chip, const IdCardData& photo);
// The message shown to the user after a failed read.
QString explain(std::exception_ptr error);

// Each word with a capital after every apostrophe ("O'Neill"); the rest lower case.
QString titleCase(const QString& text);

} // namespace IdChip
