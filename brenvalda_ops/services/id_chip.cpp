/*
 * Reads an identity card's chip and turns the result into form fields. keyFrom or datesKey makes
 * the access key; read connects over NFC and hands over to readFrom, which runs the chip reader
 * through a ChipLink that logs each command. An attempt that access control refuses for a reason
 * other than a wrong key is repeated once with simpler commands. A failed attempt leaves readFrom
 * as a ChipReadException with the log, and explain turns it into a sentence for the user.
 */
#include "id_chip.h"

#include "icao_access_key.h"
#include "icao_reader.h"
#include "util/dates.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// ChipLink::transmit compares the whole command with this one, so a SELECT that differs in a
// single byte does not get the bare second try.
const QByteArray idChipSelectMf = QByteArray::fromHex("00A4000C023F00");
const QByteArray idChipSelectMfBare = QByteArray::fromHex("00A4000C");

// The type name in an error's text form ("CardTransportException").
QString idChipTypeName(std::exception_ptr error)
{
    const QString text = eidErrorText(error);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Only the part before the colon is kept, so the error's message stays out of the log. A text
    // without a colon, or with one at its very start, gives "Error".
    return colon > 0 ? text.left(colon) : QStringLiteral("Error");
}

// For the log: the first four bytes and a count of the rest, never the rest itself. A 7-byte
// command shows its header and "+3".
QString idChipHead(const QByteArray& command)
{
    QString head = hexString(command.left(4));
    if (command.size() > 4) head += QStringLiteral(" +") + QString::number(command.size() - 4);
    return head;
}

// "<" as blanks, runs of whitespace as one blank, trimmed.
QString idChipClean(const QString& text)
{
    return QString(text).replace(QLatin1Char('<'), QLatin1Char(' ')).simplified();
}

std::optional<QString> idChipIsoDate(const std::optional<PartialDate>& date)
{
    // An incomplete date counts as none, which lets dataOf fall back to the date in the
    // machine-readable zone.
    if (!date || !date->isComplete()) return std::nullopt;
    return date->toString();
}

std::optional<QDate> idChipTypedDate(const QString& typed)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{4})$"));
    const auto m = form.match(typed.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    // Day first: "3/4/2030" is 3 April. The pattern only checks the digits, so a date such as
    // 31/02/2030 is turned away by isValid.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid()) return std::nullopt;
    return date;
}

// Takes the first part that is not blank, cuts it at the slash, then drops the bracketed piece:
// "ROMA<(RM)/ITALIA" becomes "ROMA<(RM)", then "ROMA<", then "Roma". Empty when there is no usable
// part.
QString idChipBirthPlace(const std::optional<QStringList>& parts)
{
    if (!parts) return {};
    QStringList kept;
    for (const QString& p : *parts)
        if (!p.trimmed().isEmpty()) kept.append(p);
    if (kept.isEmpty()) return {};
    QString place = kept.first();
    const qsizetype slash = place.indexOf(QLatin1Char('/'));
    if (slash >= 0) place.truncate(slash);
    const qsizetype open = place.indexOf(QLatin1Char('(')), close = place.lastIndexOf(QLatin1Char(')'));
    if (open >= 0 && close >= open) place.remove(open, close - open + 1);
    return IdChip::titleCase(idChipClean(place).toLower());
}

// One whole attempt over the link. The link and the access object are held by reference, so the
// caller must keep both alive until the task ends.
QCoro::Task<ChipRead> idChipReadOver(ChipLink& link, const IcaoAccessKey& key, IdChip::Progress onProgress, IcaoChipAccess& access)
{
    IcaoReader reader(&link, access);
    const IcaoDocument document = co_await reader.read(key, std::move(onProgress));
    ChipRead out;
    out.data = IdChip::dataOf(document);
    const std::optional<IcaoImage> face = document.face();
    if (face) out.photo = face->displayBytes();
    co_return out;
}

} // namespace

ChipReadException::ChipReadException(std::exception_ptr cause, QStringList log) : _cause(cause), _log(std::move(log))
{
    setText(eidErrorText(cause));
}

// Drops the objects with tag 0x84 from a command that starts with 0022C1A4 and writes the length
// anew. With objects 0x80 (10 bytes), 0x83 (1 byte) and 0x84 (1 byte), the length goes from 18 to
// 15. Whatever follows the data is kept, and a command that does not parse cleanly is returned
// unchanged.
QByteArray ChipLink::withoutDomainReference(const QByteArray& command)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(command[i]); };
    if (command.size() <= 4 || !command.startsWith(QByteArray::fromHex("0022C1A4"))) return command;
    const int lc = at(4);
    if (lc == 0 || command.size() < 5 + lc) return command;
    const QByteArray data = command.mid(5, lc);
    QByteArray kept;
    bool dropped = false;
    for (qsizetype i = 0; i < data.size();) {
        if (i + 1 >= data.size()) return command;
        const int tag = static_cast<unsigned char>(data[i]);
        const int length = static_cast<unsigned char>(data[i + 1]);
        // Only one-byte lengths are read here; a longer form, or an object that runs past the
        // data, leaves the command as it was.
        if (length >= 0x80 || i + 2 + length > data.size()) return command;
        if (tag == 0x84) dropped = true;
        else kept.append(data.mid(i, 2 + length));
        i += 2 + length;
    }
    if (!dropped) return command;
    return command.left(4) + QByteArray(1, char(kept.size())) + kept + command.mid(5 + lc);
}

QCoro::Task<QByteArray> ChipLink::send(const QByteArray& command)
{
    const QString head = idChipHead(command);
    QByteArray answer;
    try {
        answer = co_await _transport->transmit(command);
    } catch (...) {
        // The failed command is logged before the exception goes on, so the log that readFrom
        // attaches ends with the exchange that broke.
        log.append(head + QStringLiteral(" -> ") + idChipTypeName(std::current_exception()));
        throw;
    }
    // Only the last two bytes, the status word, are logged, with the size of the data before them;
    // the card's data stays out of the log.
    QString line = head + QStringLiteral(" -> ") + hexString(answer.right(2));
    if (answer.size() > 2) line += QStringLiteral(" (%1 bytes)").arg(answer.size() - 2);
    log.append(line);
    co_return answer;
}

QCoro::Task<QByteArray> ChipLink::transmit(QByteArray command)
{
    const QByteArray bytes = plain ? withoutDomainReference(command) : command;
    const QByteArray answer = co_await send(bytes);
    // Some chips refuse the master file by identifier but take the bare SELECT.
    if (bytes == idChipSelectMf && (answer.size() < 2 || !answer.endsWith(QByteArray::fromHex("9000")))) {
        // The caller gets the answer to this second command whatever it says; the first refusal
        // remains only in the log.
        const QByteArray bare = co_await send(idChipSelectMfBare);
        co_return bare;
    }
    co_return answer;
}

namespace IdChip {

QCoro::Task<NfcAvailability> availability() { co_return NfcTagDriver::shared().availability(); }

QCoro::Task<ChipRead> read(std::shared_ptr<const IcaoAccessKey> key, Progress onProgress)
{
    const std::shared_ptr<NfcTransport> transport = co_await NfcTransport::connect();
    // C++ allows no co_await inside a catch handler, so the failure is kept here and rethrown
    // after the transport has been finished.
    std::exception_ptr failure;
    std::optional<ChipRead> result;
    try {
        result = co_await readFrom(transport.get(), key, std::move(onProgress));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await transport->finish(QStringLiteral("The card could not be read"), std::nullopt);
        std::rethrow_exception(failure);
    }
    co_await transport->finish(std::nullopt, QStringLiteral("Card read"));
    co_return std::move(*result);
}

// The key is dereferenced without a test, so a null result of keyFrom must be handled before this
// call. Without an access object the standard one is used.
QCoro::Task<ChipRead> readFrom(CardTransport* transport, std::shared_ptr<const IcaoAccessKey> key, Progress onProgress,
                               IcaoChipAccess* access)
{
    IcaoChipAccess& chipAccess = access ? *access : IcaoChipAccess::standard();
    ChipLink link(transport);
    std::exception_ptr first;
    bool retry = false;
    try {
        // onProgress is copied, not moved, since the second attempt needs it too.
        ChipRead read = co_await idChipReadOver(link, *key, onProgress, chipAccess);
        co_return read;
    } catch (const IcaoAccessException& e) {
        first = std::current_exception();
        // A wrong key would fail again with other commands, so it is not retried. Transport and
        // other errors leave retry false as well.
        retry = e.failure() != IcaoAccessFailure::wrongKey;
    } catch (...) {
        first = std::current_exception();
    }
    if (!retry) throw ChipReadException(first, link.log);

    // The same link serves both attempts, so its log covers them both, with the marker line
    // between them.
    link.plain = true;
    link.log.append(QStringLiteral("-- retry with plain commands"));
    std::exception_ptr second;
    bool lost = false;
    try {
        ChipRead read = co_await idChipReadOver(link, *key, onProgress, chipAccess);
        co_return read;
    } catch (const CardTransportException&) {
        second = std::current_exception();
        lost = true;
    } catch (...) {
        second = std::current_exception();
    }
    // If the card is lost during the retry, the first error is reported, as it says more: explain
    // then speaks of the refusal and not of a card that was moved away.
    if (lost) {
        link.log.append(QStringLiteral("-- retry lost the card"));
        throw ChipReadException(first, link.log);
    }
    throw ChipReadException(second, link.log);
}

// Lowers everything, then raises the first letter of each piece between blanks and apostrophes:
// "D'ANGELO  MARIA" becomes "D'Angelo Maria", with the double blank reduced to one.
QString titleCase(const QString& text)
{
    QStringList words;
    for (const QString& word : text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QStringList pieces = word.split(QLatin1Char('\''));
        for (QString& piece : pieces)
            if (!piece.isEmpty()) piece[0] = piece[0].toUpper();
        words.append(pieces.join(QLatin1Char('\'')));
    }
    return words.join(QLatin1Char(' '));
}

IdCardData dataOf(const IcaoDocument& document)
{
    const IcaoMrz& mrz = document.mrz();
    const auto& dg11 = document.personalDetails();
    // A field of the personal details counts only if something is left after cleaning; one that
    // holds just "<<" gives way to the zone's name.
    const auto pick = [](const std::optional<QString>& fromDg11, const QString& fromZone) {
        if (fromDg11 && !idChipClean(*fromDg11).isEmpty()) return titleCase(idChipClean(*fromDg11));
        return titleCase(idChipClean(fromZone));
    };
    IdCardData d;
    d.lastName = pick(dg11 ? dg11->primaryIdentifier : std::nullopt, mrz.primaryIdentifier());
    d.firstName = pick(dg11 ? dg11->secondaryIdentifier : std::nullopt, mrz.secondaryIdentifier());
    d.birthDate = idChipIsoDate(dg11 ? dg11->fullDateOfBirth : std::nullopt);
    if (!d.birthDate) d.birthDate = idChipIsoDate(mrz.birthDate());
    d.birthPlace = idChipBirthPlace(dg11 ? dg11->placeOfBirth : std::nullopt);
    // Any other value leaves the sex unset.
    if (mrz.sex() == Sex::male) d.sex = QStringLiteral("M");
    if (mrz.sex() == Sex::female) d.sex = QStringLiteral("F");
    if (!mrz.documentNumber().isEmpty()) d.documentNumber = mrz.documentNumber();
    return d;
}

// A six-digit card access number comes first; otherwise the document number and both dates are
// needed together. Null when neither set is there or datesKey rejects the values.
std::shared_ptr<const IcaoAccessKey> keyFrom(const IdCardData& data)
{
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    if (data.can && sixDigits.match(*data.can).hasMatch()) return std::make_shared<IcaoCanKey>(*data.can);
    if (data.documentNumber && data.birthDate && data.expiryDate) {
        try {
            return std::make_shared<IcaoMrzKey>(datesKey(*data.documentNumber, formDate(*data.birthDate), formDate(*data.expiryDate)));
        } catch (const FormatError&) {
            return nullptr;
        }
    }
    return nullptr;
}

IcaoMrzKey datesKey(const QString& number, const QString& birth, const QString& expiry)
{
    // Blanks go and letters are raised before the check: "ca 12345 ab" becomes "CA12345AB", nine
    // characters, the longest the pattern takes.
    QString cleaned;
    for (const QChar c : number)
        if (!c.isSpace()) cleaned.append(c.toUpper());
    static const QRegularExpression printed(QStringLiteral("^[A-Z0-9]{5,9}$"));
    // Typed keys never reach an error's text.
    const QString hidden = QStringLiteral("…");
    if (!printed.match(cleaned).hasMatch())
        throw FormatError::ofText(QStringLiteral("Type the card number as printed, for example CA12345AB."), hidden);
    const auto born = idChipTypedDate(birth);
    if (!born) throw FormatError::ofText(QStringLiteral("Type the date of birth as dd/mm/yyyy."), hidden);
    const auto expires = idChipTypedDate(expiry);
    if (!expires) throw FormatError::ofText(QStringLiteral("Type the expiry date as dd/mm/yyyy."), hidden);
    return IcaoMrzKey(cleaned, PartialDate(born->year(), born->month(), born->day()), *expires);
}

// Chooses field by field, the chip before the photo. A name or place gives way when it is empty,
// the other fields when they are unset. dataOf sets no fiscal code or expiry date, so for its
// result those come from the photo.
IdCardData withPhoto(const IdCardData& chip, const IdCardData& photo)
{
    const auto text = [](const QString& a, const QString& b) { return a.isEmpty() ? b : a; };
    const auto either = [](const std::optional<QString>& a, const std::optional<QString>& b) { return a ? a : b; };
    IdCardData d;
    d.firstName = text(chip.firstName, photo.firstName);
    d.lastName = text(chip.lastName, photo.lastName);
    d.birthPlace = text(chip.birthPlace, photo.birthPlace);
    d.birthDate = either(chip.birthDate, photo.birthDate);
    d.sex = either(chip.sex, photo.sex);
    d.fiscalCode = either(chip.fiscalCode, photo.fiscalCode);
    d.documentNumber = either(chip.documentNumber, photo.documentNumber);
    d.expiryDate = either(chip.expiryDate, photo.expiryDate);
    return d;
}

QString explain(std::exception_ptr error)
{
    try {
        if (error) std::rethrow_exception(error);
        return QStringLiteral("The card could not be read ().");
    } catch (const ChipReadException& e) {
        // Explains the wrapped cause instead, so the advice fits what really went wrong; a null
        // cause ends in the general sentence above.
        return explain(e.cause());
    } catch (const IcaoAccessException& e) {
        // Tested before the status word, so a wrong key gets this advice even when the card
        // answered 0x6985.
        if (e.failure() == IcaoAccessFailure::wrongKey)
            return QStringLiteral("The card did not accept the number typed. Check it against the card and try again.");
        if (e.sw() == 0x6985 || e.failure() == IcaoAccessFailure::protocolError)
            return QStringLiteral("The card refused to open its chip. Check the number you typed against the card: a single wrong digit "
                                  "can do this. If it is right, scan again with the card number and dates instead.");
        return QStringLiteral("This card does not open with this kind of number. Try the card number and dates instead.");
    } catch (const NfcCancelledException&) {
        return QStringLiteral("Reading cancelled.");
    } catch (const CardTransportException&) {
        return QStringLiteral("The card was moved away or not found. Hold it still against the phone and try again.");
    } catch (...) {
        return QStringLiteral("The card could not be read (") + eidErrorText(std::current_exception()) + QStringLiteral(").");
    }
}

} // namespace IdChip
