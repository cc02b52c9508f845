#include "pcsc_reader.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <winscard.h>

#include <chrono>
#include <coroutine>
#include <vector>

#ifdef _WIN32
// The narrow-text forms: reader names are plain bytes here.
#define PCSC_READERSTATE SCARD_READERSTATEA
#define pcscListReaders SCardListReadersA
#define pcscGetStatusChange SCardGetStatusChangeA
#define pcscConnect SCardConnectA
#else
#define PCSC_READERSTATE SCARD_READERSTATE
#define pcscListReaders SCardListReaders
#define pcscGetStatusChange SCardGetStatusChange
#define pcscConnect SCardConnect
#endif

// What the worker thread holds of one reader session; touched only there.
struct PcscTagDriver::Session
{
    SCARDCONTEXT context = 0;
    bool hasContext = false;
    SCARDHANDLE card = 0;
    bool connected = false;
    DWORD protocol = 0;

    void release()
    {
        if (connected) SCardDisconnect(card, SCARD_RESET_CARD);
        connected = false;
        if (hasContext) SCardReleaseContext(context);
        hasContext = false;
    }
    ~Session() { release(); }
};

namespace {

// The answer of one call on the worker: the service's code and what came with it.
struct PcscAnswer
{
    LONG code = SCARD_S_SUCCESS;
    QByteArray data;
};

QString pcscText(LONG code)
{
    QString text = QStringLiteral("0x%1").arg(quint32(code), 8, 16, QLatin1Char('0'));
#ifndef _WIN32
    text = QString::fromUtf8(pcsc_stringify_error(code)) + QStringLiteral(" (") + text + QLatin1Char(')');
#endif
    return text;
}

[[noreturn]] void pcscFail(LONG code)
{
    switch (code) {
    case LONG(SCARD_E_TIMEOUT): throw NfcPlatformError(QStringLiteral("408"), QStringLiteral("No card came to the reader"));
    case LONG(SCARD_E_NO_SERVICE):
    case LONG(SCARD_E_NO_READERS_AVAILABLE):
        throw NfcPlatformError(QStringLiteral("404"), QStringLiteral("No card reader on this computer"));
    case LONG(SCARD_W_REMOVED_CARD):
    case LONG(SCARD_E_NO_SMARTCARD):
        throw NfcPlatformError(QStringLiteral("410"), QStringLiteral("The card was taken away from the reader"));
    default: break;
    }
    throw NfcPlatformError(QStringLiteral("500"), QStringLiteral("The card reader failed: ") + pcscText(code));
}

// Reader names of the service, none when it has no reader.
LONG pcscReaders(SCARDCONTEXT context, std::vector<QByteArray>& names)
{
    names.clear();
    DWORD length = 0;
    LONG code = pcscListReaders(context, nullptr, nullptr, &length);
    if (code == LONG(SCARD_E_NO_READERS_AVAILABLE)) return SCARD_S_SUCCESS;
    if (code != SCARD_S_SUCCESS) return code;
    QByteArray list(qsizetype(length), '\0');
    code = pcscListReaders(context, nullptr, list.data(), &length);
    if (code == LONG(SCARD_E_NO_READERS_AVAILABLE)) return SCARD_S_SUCCESS;
    if (code != SCARD_S_SUCCESS) return code;
    for (const QByteArray& name : list.left(qsizetype(length)).split('\0'))
        if (!name.isEmpty()) names.push_back(name);
    return SCARD_S_SUCCESS;
}

// On the worker: waits for a card in any reader and connects to it; the answer holds its ATR.
PcscAnswer pcscWaitForCard(PcscTagDriver::Session& session, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    session.release();
    if (const LONG code = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &session.context); code != SCARD_S_SUCCESS)
        return {code, {}};
    session.hasContext = true;
    static char plugAndPlay[] = "\\\\?PnP?\\Notification";
    for (;;) {
        std::vector<QByteArray> names;
        if (const LONG code = pcscReaders(session.context, names); code != SCARD_S_SUCCESS) return {code, {}};
        std::vector<PCSC_READERSTATE> states(names.size() + 1);
        for (size_t i = 0; i < names.size(); ++i) {
            states[i] = {};
            states[i].szReader = names[i].constData();
            states[i].dwCurrentState = SCARD_STATE_UNAWARE;
        }
        states.back() = {};
        states.back().szReader = plugAndPlay;
        states.back().dwCurrentState = SCARD_STATE_UNAWARE;
        // The first round tells the state as it is; the next ones wait for a change.
        DWORD wait = 0;
        bool readersChanged = false;
        while (!readersChanged) {
            const LONG code = pcscGetStatusChange(session.context, wait, states.data(), DWORD(states.size()));
            if (code == LONG(SCARD_E_TIMEOUT) && wait == 0) {
                // Nothing to tell yet; go on waiting below.
            } else if (code != SCARD_S_SUCCESS) {
                return {code, {}};
            }
            for (size_t i = 0; i + 1 < states.size(); ++i) {
                const DWORD state = states[i].dwEventState;
                if (!(state & SCARD_STATE_PRESENT) || (state & (SCARD_STATE_MUTE | SCARD_STATE_EXCLUSIVE))) continue;
                const LONG connected = pcscConnect(session.context, names[i].constData(), SCARD_SHARE_EXCLUSIVE,
                                                   SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &session.card, &session.protocol);
                // Another program holds it, or it went away meanwhile: wait on.
                if (connected == LONG(SCARD_E_SHARING_VIOLATION) || connected == LONG(SCARD_W_REMOVED_CARD)
                    || connected == LONG(SCARD_E_NO_SMARTCARD) || connected == LONG(SCARD_W_UNRESPONSIVE_CARD))
                    continue;
                if (connected != SCARD_S_SUCCESS) return {connected, {}};
                session.connected = true;
                return {SCARD_S_SUCCESS, QByteArray(reinterpret_cast<const char*>(states[i].rgbAtr), qsizetype(states[i].cbAtr))};
            }
            if (wait != 0 && (states.back().dwEventState & SCARD_STATE_CHANGED)) readersChanged = true;
            for (PCSC_READERSTATE& s : states) s.dwCurrentState = s.dwEventState & ~DWORD(SCARD_STATE_CHANGED);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return {LONG(SCARD_E_TIMEOUT), {}};
            wait = DWORD(left);
        }
    }
}

PcscAnswer pcscTransmit(PcscTagDriver::Session& session, const QByteArray& command)
{
    if (!session.connected) return {LONG(SCARD_E_NO_SMARTCARD), {}};
    // An extended answer: 65536 data bytes and the status word, with room to spare.
    QByteArray answer(65546, '\0');
    DWORD length = DWORD(answer.size());
    const SCARD_IO_REQUEST* pci = session.protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    const LONG code = SCardTransmit(session.card, pci, reinterpret_cast<const BYTE*>(command.constData()), DWORD(command.size()),
                                    nullptr, reinterpret_cast<BYTE*>(answer.data()), &length);
    if (code != SCARD_S_SUCCESS) return {code, {}};
    answer.truncate(qsizetype(length));
    return {SCARD_S_SUCCESS, answer};
}

// The worker's answer, or none when it did not come in time. The watcher and the timer go
// later, never while one of them is telling.
class PcscWithin
{
public:
    PcscWithin(QFuture<PcscAnswer> future, std::chrono::milliseconds timeout) : _future(std::move(future)), _timeout(timeout) {}
    bool await_ready() const { return _future.isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto* watcher = new QFutureWatcher<PcscAnswer>;
        auto* timer = new QTimer(watcher);
        timer->setSingleShot(true);
        const auto resume = [this, watcher, timer, waiting](bool late) {
            QObject::disconnect(watcher, nullptr, nullptr, nullptr);
            QObject::disconnect(timer, nullptr, nullptr, nullptr);
            timer->stop();
            watcher->deleteLater();
            _late = late;
            waiting.resume();
        };
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [resume] { resume(false); });
        QObject::connect(timer, &QTimer::timeout, watcher, [resume] { resume(true); });
        watcher->setFuture(_future);
        timer->start(_timeout);
    }
    std::optional<PcscAnswer> await_resume() const
    {
        if (_late) return std::nullopt;
        return _future.result();
    }

private:
    QFuture<PcscAnswer> _future;
    std::chrono::milliseconds _timeout;
    bool _late = false;
};

// A call that waits for the reader gets a little more than the reader's own limit.
constexpr std::chrono::milliseconds pcscMargin{3000};

} // namespace

PcscTagDriver::PcscTagDriver() : _worker(std::make_unique<QThreadPool>()), _session(std::make_shared<Session>())
{
    _worker->setMaxThreadCount(1);
    // The session's handles stay with the thread that made them.
    _worker->setExpiryTimeout(-1);
}

PcscTagDriver::~PcscTagDriver()
{
    std::shared_ptr<Session> session = std::move(_session);
    (void)QtConcurrent::run(_worker.get(), [session] { session->release(); });
    _worker->waitForDone(int(pcscMargin.count()));
}

NfcAvailability PcscTagDriver::availability() const
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS) return NfcAvailability::notSupported;
    std::vector<QByteArray> names;
    const LONG code = pcscReaders(context, names);
    SCardReleaseContext(context);
    return code == SCARD_S_SUCCESS && !names.empty() ? NfcAvailability::available : NfcAvailability::notSupported;
}

// The work and its awaiter are named locals: temporaries inside a co_await expression are not
// safe with every compiler this builds with.
QCoro::Task<NfcTag> PcscTagDriver::poll(std::chrono::milliseconds, QString, std::chrono::milliseconds timeout)
{
    const std::shared_ptr<Session> session = _session;
    const QFuture<PcscAnswer> work = QtConcurrent::run(_worker.get(), [session, timeout] { return pcscWaitForCard(*session, timeout); });
    PcscWithin waiting(work, timeout + pcscMargin);
    const std::optional<PcscAnswer> answer = co_await waiting;
    if (!answer) pcscFail(LONG(SCARD_E_TIMEOUT));
    if (answer->code != SCARD_S_SUCCESS) pcscFail(answer->code);
    co_return NfcTag{.isIso7816 = !isStorageCard(answer->data)};
}

QCoro::Task<QByteArray> PcscTagDriver::transceive(QByteArray command, std::chrono::milliseconds timeout)
{
    const std::shared_ptr<Session> session = _session;
    const QFuture<PcscAnswer> work = QtConcurrent::run(_worker.get(), [session, command] { return pcscTransmit(*session, command); });
    PcscWithin waiting(work, timeout);
    const std::optional<PcscAnswer> answer = co_await waiting;
    if (!answer) throw NfcPlatformError(QStringLiteral("408"), QStringLiteral("The card took too long to answer"));
    if (answer->code != SCARD_S_SUCCESS) pcscFail(answer->code);
    co_return answer->data;
}

QCoro::Task<> PcscTagDriver::finish(std::optional<QString>, std::optional<QString>)
{
    const std::shared_ptr<Session> session = _session;
    const QFuture<PcscAnswer> work = QtConcurrent::run(_worker.get(), [session] {
        session->release();
        return PcscAnswer{};
    });
    PcscWithin waiting(work, pcscMargin);
    co_await waiting;
}

bool PcscTagDriver::isStorageCard(const QByteArray& atr)
{
    // 3B 8F 80 01 80 4F 0C, then the registered application provider of the PC/SC workgroup.
    return atr.size() >= 12 && static_cast<unsigned char>(atr[0]) == 0x3B && atr.mid(4, 8) == QByteArray::fromHex("804F0CA000000306");
}
