#include "icao_reader.h"

#include "icao_access_key.h"
#include "lds_security_object.h"
#include "passive_authentication.h"
#include "tlv.h"

#include <QMap>
#include <QTimer>

#include <algorithm>

IcaoDataGroup dataGroupOf(IcaoPart part)
{
    switch (part) {
    case IcaoPart::face: return IcaoDataGroup::dg2;
    case IcaoPart::signature: return IcaoDataGroup::dg7;
    case IcaoPart::personalDetails: return IcaoDataGroup::dg11;
    case IcaoPart::documentDetails: return IcaoDataGroup::dg12;
    case IcaoPart::personsToNotify: break;
    }
    return IcaoDataGroup::dg16;
}

QString toString(IcaoPart part)
{
    switch (part) {
    case IcaoPart::face: return QStringLiteral("IcaoPart.face");
    case IcaoPart::signature: return QStringLiteral("IcaoPart.signature");
    case IcaoPart::personalDetails: return QStringLiteral("IcaoPart.personalDetails");
    case IcaoPart::documentDetails: return QStringLiteral("IcaoPart.documentDetails");
    case IcaoPart::personsToNotify: break;
    }
    return QStringLiteral("IcaoPart.personsToNotify");
}

// Weighted progress of one read: planned sizes until the real ones are known.
class IcaoReader::ProgressTracker
{
public:
    static constexpr int openingKey = -1;

    ProgressTracker(Progress onProgress, QMap<int, qint64> weights) : _onProgress(std::move(onProgress)), _weights(std::move(weights)) {}

    void reading(int key, qint64 read, qint64 total)
    {
        _totals[key] = total;
        _readBytes[key] = read;
        emitFraction();
    }
    void done(int key, qint64 size) { reading(key, size, size); }
    void step() { reading(openingKey, _weights.value(openingKey), _weights.value(openingKey)); }
    void finish()
    {
        if (_last < 1.0) {
            _last = 1.0;
            _onProgress(1.0);
        }
    }

private:
    void emitFraction()
    {
        QList<int> keys = _weights.keys();
        for (int k : _totals.keys())
            if (!_weights.contains(k)) keys.append(k);
        qint64 total = 0, sum = 0;
        for (int k : keys) {
            total += _totals.contains(k) ? _totals.value(k) : _weights.value(k);
            sum += _readBytes.value(k, 0);
        }
        if (total == 0) return;
        const double fraction = std::clamp(double(sum) / double(total), 0.0, 0.99);
        if (fraction > _last) {
            _last = fraction;
            _onProgress(fraction);
        }
    }

    Progress _onProgress;
    QMap<int, qint64> _weights, _totals, _readBytes;
    double _last = 0.0;
};

// Waits until no other read of this reader runs; the turn passes in queue order.
struct IcaoReader::Turn
{
    IcaoReader* reader;
    bool await_ready()
    {
        if (reader->_running) return false;
        reader->_running = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> handle) { reader->_waiting.push_back(handle); }
    void await_resume() {}
};

namespace {

const int readerSodFile = 0x011D;
const int readerCardAccessFile = 0x011C;
const QByteArray readerApplication = QByteArray::fromHex("A0000002471001");

CommandApdu readerSelectApplication() { return CommandApdu(0x00, 0xA4, 0x04, 0x0C, readerApplication); }

QString readerHex4(int value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

} // namespace

IcaoReader::IcaoReader(CardTransport* transport, IcaoChipAccess& access) : _transport(transport), _access(access) {}

IcaoReader::~IcaoReader() = default;

CardChannel& IcaoReader::raw()
{
    if (!_raw) _raw = std::make_unique<CardChannel>(_transport);
    return *_raw;
}

void IcaoReader::release()
{
    if (_waiting.empty()) {
        _running = false;
        return;
    }
    // The next read keeps the turn; it resumes from the event loop, not inside this one's end.
    const std::coroutine_handle<> next = _waiting.front();
    _waiting.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
}

QCoro::Task<IcaoDocument> IcaoReader::read(const IcaoAccessKey& key, Progress onProgress)
{
    QList<IcaoPart> parts;
    parts << IcaoPart::face << IcaoPart::personalDetails;
    IcaoDocument document = co_await read(key, std::move(onProgress), parts);
    co_return document;
}

QCoro::Task<IcaoDocument> IcaoReader::read(const IcaoAccessKey& key, Progress onProgress, QList<IcaoPart> parts)
{
    co_await Turn{this};
    struct Release
    {
        IcaoReader* reader;
        ~Release() { reader->release(); }
    } release{this};

    QMap<int, qint64> weights;
    weights[ProgressTracker::openingKey] = 3000;
    weights[readerSodFile] = 2000;
    weights[fileId(IcaoDataGroup::dg1)] = 100;
    for (IcaoPart part : parts) weights[fileId(dataGroupOf(part))] = part == IcaoPart::face ? 18000 : 400;
    ProgressTracker progress(std::move(onProgress), weights);
    IcaoDocument document = co_await raw().exclusive([&]() { return readFlow(key, progress, parts); });
    co_return document;
}

QCoro::Task<IcaoDocument> IcaoReader::readFlow(const IcaoAccessKey& key, ProgressTracker& progress, QList<IcaoPart> parts)
{
    IcaoOpened opened = co_await open(key);
    progress.step();
    CardChannel secure(opened.secure.get(), [](const ApduExchange&) {});

    std::optional<QByteArray> cardSecurity;
    if (opened.checkChip) {
        const QByteArray bytes = co_await readFile(secure, readerSodFile, &progress);
        bool genuine = false;
        try {
            genuine = opened.checkChip(bytes);
        } catch (const FormatError&) {
            genuine = false;
        }
        if (!genuine) throw IcaoAccessException(IcaoAccessFailure::protocolError, QStringLiteral("The chip failed its chip authentication"));
        cardSecurity = bytes;
    }

    co_await secure.expect(readerSelectApplication(), QStringLiteral("SELECT APPLICATION"));
    const QByteArray sod = co_await readFile(secure, readerSodFile, &progress);
    const LdsSecurityObject hashes = LdsSecurityObject::fromSod(sod);
    const QList<IcaoDataGroup> listed = hashes.dataGroups();
    // A security object whose signature does not hold was altered: nothing of it is used.
    const SodSignature signature = checkSodSignature(sod);
    if (signature == SodSignature::broken) throw FormatError(QStringLiteral("EF.SOD fails its signature"));

    IcaoDocument::Files files;
    const QByteArray dg1 = co_await readFile(secure, fileId(IcaoDataGroup::dg1), &progress);
    (void)parseDg1(dg1); // a zone that does not read ends the read here
    // A group that does not match its hash in EF.SOD was altered or forged: it never reaches
    // the person's record.
    hashes.check(IcaoDataGroup::dg1, dg1);
    files.append({IcaoDataGroup::dg1, dg1});

    std::sort(parts.begin(), parts.end());
    for (IcaoPart part : parts) {
        const IcaoDataGroup group = dataGroupOf(part);
        if (!listed.contains(group)) continue;
        bool already = false;
        for (const auto& f : files) already = already || f.first == group;
        if (already) continue;
        const QByteArray bytes = co_await readFile(secure, fileId(group), &progress);
        hashes.check(group, bytes);
        files.append({group, bytes});
    }
    progress.finish();
    co_return IcaoDocument::fromFiles(opened.protocol, cardSecurity, files, sod).withSodSignature(signature).withoutPrivateData();
}

QCoro::Task<std::shared_ptr<const IcaoPaceOffer>> IcaoReader::cardAccess()
{
    (void)co_await raw().send(CommandApdu(0x00, 0xA4, 0x00, 0x0C, QByteArray::fromHex("3F00")));
    std::shared_ptr<const IcaoPaceOffer> offer;
    try {
        const QByteArray bytes = co_await readFile(raw(), readerCardAccessFile, nullptr);
        offer = _access.preferredPace(bytes);
    } catch (const CardException&) {
        offer.reset();
    } catch (const FormatError&) {
        offer.reset();
    }
    co_return offer;
}

QCoro::Task<IcaoOpened> IcaoReader::open(const IcaoAccessKey& key)
{
    const auto* mrzKey = dynamic_cast<const IcaoMrzKey*>(&key);
    const std::shared_ptr<const IcaoPaceOffer> offer = co_await cardAccess();
    if (offer) {
        try {
            IcaoOpened opened = co_await _access.performPace(raw(), key, *offer);
            co_return opened;
        } catch (const IcaoAccessException& e) {
            if (e.failure() == IcaoAccessFailure::wrongKey || !mrzKey) throw;
        }
        // PACE refused an MRZ key for another reason: basic access control may still open it.
    } else if (!mrzKey) {
        throw IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("The chip does not offer PACE: only the MRZ opens it"));
    }
    const ResponseApdu selected = co_await raw().send(readerSelectApplication());
    if (selected.sw() != 0x9000)
        throw IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("No eMRTD application on this chip"), selected.sw());
    IcaoOpened opened = co_await _access.performBac(raw(), *mrzKey);
    co_return opened;
}

QCoro::Task<QByteArray> IcaoReader::readFile(CardChannel& channel, int id, ProgressTracker* progress)
{
    QByteArray fid;
    fid.append(char(id >> 8)).append(char(id & 0xFF));
    co_await channel.expect(CommandApdu(0x00, 0xA4, 0x02, 0x0C, fid), QStringLiteral("SELECT FILE ") + readerHex4(id));
    const ResponseApdu first = co_await channel.send(CommandApdu(0x00, 0xB0, 0x00, 0x00, {}, 8));
    if (first.sw() != 0x9000 && first.sw() != 0x6282) throw CardException(QStringLiteral("READ BINARY at 0"), first.sw());
    const std::optional<qsizetype> size = Tlv::encodedSize(first.data());
    if (!size) throw FormatError(QStringLiteral("Unreadable file header"), first.data());
    if (*size > maxFileSize) throw FormatError(QStringLiteral("File too large"), first.data());
    if (first.data().size() >= *size) co_return first.data().left(*size);

    QByteArray held = first.data();
    if (progress) progress->reading(id, held.size(), *size);
    while (held.size() < *size) {
        const qsizetype offset = held.size();
        const qsizetype missing = *size - offset;
        const int chunk = int(std::min<qsizetype>(offset <= 32767 ? 223 : 208, missing));
        const QByteArray part = co_await Iso7816Commands::readBinary(channel, int(offset), chunk);
        if (part.isEmpty()) throw FormatError(QStringLiteral("The file is cut short"), held);
        // A chip that answers more than was asked gives no more than the file's size.
        held.append(part.left(missing));
        if (progress) progress->reading(id, held.size(), *size);
    }
    if (progress) progress->done(id, *size);
    co_return held;
}
