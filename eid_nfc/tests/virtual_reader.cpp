/*
 * Gives a test a smart card reader without hardware by playing the card itself over a loopback
 * socket. start takes the lock file, then adopts a reader from /etc/reader.conf.d or launches
 * pcscd with its own configuration; either way it sets _name and _port, which the rest relies on,
 * so it has to succeed before insert. insert runs serve on a thread that connects to that port and
 * answers the driver, while the caller waits through PC/SC until the service reports the card.
 * remove raises _stop, shuts the socket down and joins that thread.
 */
#include "virtual_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>

#include <winscard.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

constexpr char virtualReaderDriver[] = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";
constexpr char virtualReaderLock[] = "/tmp/brenvalda-virtual-reader.lock";

// The virtual reader the computer's own reader service was given, if any: its name and port.
std::optional<std::pair<QByteArray, quint16>> configuredVirtualReader()
{
    // The first file that mentions the driver and gives both a name and a usable port wins; the
    // others are passed over.
    const QDir dir(QStringLiteral("/etc/reader.conf.d"));
    for (const QString& entry : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(entry));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        if (!text.contains(QLatin1String("libifdvpcd"))) continue;
        const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("FRIENDLYNAME\\s+\"([^\"]+)\"")).match(text);
        const QRegularExpressionMatch port = QRegularExpression(QStringLiteral("CHANNELID\\s+(\\S+)")).match(text);
        if (!name.hasMatch() || !port.hasMatch()) continue;
        bool ok = false;
        // Base 0 accepts decimal as well as prefixed numbers, so 0x8C7B gives 35963. 65535 is
        // refused below because no port follows it for a second slot.
        const uint value = port.captured(1).toUInt(&ok, 0);
        if (ok && value > 0 && value < 65535) return std::pair{name.captured(1).toUtf8(), quint16(value)};
    }
    return std::nullopt;
}

// Two free ports in a row: the driver listens on one per slot.
quint16 freePortPair()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer first;
        if (!first.listen(QHostAddress::Any, 0) || first.serverPort() == 65535) continue;
        QTcpServer second;
        // The first socket is still listening here, so both ports are held at the same moment.
        // Leaving the function closes both and frees them for the driver.
        if (second.listen(QHostAddress::Any, quint16(first.serverPort() + 1))) return first.serverPort();
    }
    return 0;
}

// TCP may deliver a message in pieces, so this collects until size bytes are there. Waiting in
// slices of 100 ms lets it notice stop; a closed connection (recv gives 0) or an error also ends
// it with false.
bool readExactly(int socket, char* into, size_t size, const std::atomic<bool>& stop)
{
    size_t got = 0;
    while (got < size) {
        if (stop) return false;
        pollfd p{socket, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0) return false;
        if (ready == 0) continue;
        const ssize_t n = ::recv(socket, into + got, size - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

bool sendMessage(int socket, const QByteArray& message)
{
    QByteArray out;
    // The length goes out high byte first: 300 bytes are announced as 0x01 0x2C.
    out.append(char(message.size() >> 8)).append(char(message.size() & 0xFF)).append(message);
    // Without MSG_NOSIGNAL, writing to a connection the driver has closed would raise SIGPIPE and
    // could end the test process.
    return ::send(socket, out.constData(), size_t(out.size()), MSG_NOSIGNAL) == out.size();
}

} // namespace

VirtualReader::~VirtualReader()
{
    // The card goes while the service still runs, because remove waits for the service to report
    // the slot empty. Destroying _card while it is joinable would terminate the program.
    remove();
    if (_service) {
        _service->terminate();
        if (!_service->waitForFinished(10000)) _service->kill();
        _service->waitForFinished(5000);
    }
    // Closing the descriptor releases the lock. It comes last so the next test enters only after
    // this one's service has stopped.
    if (_lock >= 0) ::close(_lock);
}

bool VirtualReader::readerListed() const
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS) return false;
    DWORD length = 0;
    bool found = false;
    // The first call only asks for the length, the second fills the buffer. The names come back
    // separated by zero bytes, hence the split.
    if (SCardListReaders(context, nullptr, nullptr, &length) == SCARD_S_SUCCESS) {
        QByteArray list(qsizetype(length), '\0');
        if (SCardListReaders(context, nullptr, list.data(), &length) == SCARD_S_SUCCESS)
            for (const QByteArray& reader : list.split('\0'))
                if (reader == _name) found = true;
    }
    SCardReleaseContext(context);
    return found;
}

QString VirtualReader::start()
{
    // One test at a time on this computer: the reader service is the computer's.
    _lock = ::open(virtualReaderLock, O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (_lock < 0) return QStringLiteral("cannot open the lock file %1").arg(QString::fromLatin1(virtualReaderLock));
    QElapsedTimer waited;
    waited.start();
    while (::flock(_lock, LOCK_EX | LOCK_NB) != 0) {
        if (waited.elapsed() > 120000) return QStringLiteral("another test kept the virtual reader for two minutes");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!QFileInfo::exists(QString::fromLatin1(virtualReaderDriver)))
        return QStringLiteral("the virtual reader driver is not installed (Debian package vsmartcard-vpcd)");

    SCARDCONTEXT context = 0;
    // A context can only be had from a service that answers, so this serves as the probe. When one
    // does, _service stays null and the destructor leaves that service running.
    const bool serviceRuns = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) == SCARD_S_SUCCESS;
    if (serviceRuns) SCardReleaseContext(context);
    if (serviceRuns) {
        const auto configured = configuredVirtualReader();
        if (!configured) return QStringLiteral("a reader service runs without the virtual reader in /etc/reader.conf.d");
        // pcscd adds the reader and slot numbers to the configured name, and readerListed compares
        // whole names.
        _name = configured->first + " 00 00";
        _port = configured->second;
        if (!readerListed()) return QStringLiteral("the running reader service does not list %1").arg(QString::fromUtf8(_name));
        return {};
    }

    const QString program = QStandardPaths::findExecutable(QStringLiteral("pcscd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/sbin")});
    if (program.isEmpty()) return QStringLiteral("the reader service is not installed (Debian package pcscd)");
    _port = freePortPair();
    if (_port == 0) return QStringLiteral("no two free ports for the virtual reader");
    if (!_config.isValid()) return QStringLiteral("no temporary folder for the reader configuration");
    _name = "Brenvalda test reader 00 00";
    QFile conf(_config.filePath(QStringLiteral("virtual-reader")));
    if (!conf.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write the reader configuration");
    conf.write(QStringLiteral("FRIENDLYNAME \"Brenvalda test reader\"\nDEVICENAME /dev/null:%1\nLIBPATH %2\nCHANNELID %1\n")
                   .arg(_port)
                   .arg(QString::fromLatin1(virtualReaderDriver))
                   .toUtf8());
    // Closing flushes the text to disk before the service reads it.
    conf.close();
    _service = std::make_unique<QProcess>();
    _service->setProcessChannelMode(QProcess::MergedChannels);
    // The service goes with the test, also when the test is killed.
    _service->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // In the foreground pcscd stays our direct child, so its state, output and termination can be
    // handled through _service.
    _service->start(program, {QStringLiteral("--foreground"), QStringLiteral("--config"), _config.path()});
    if (!_service->waitForStarted(10000)) return QStringLiteral("the reader service did not start: ") + _service->errorString();
    QElapsedTimer started;
    started.start();
    while (!readerListed()) {
        if (_service->state() == QProcess::NotRunning || started.elapsed() > 20000) {
            // The output is read first, since reset destroys the process object along with it.
            const QString output = QString::fromLocal8Bit(_service->readAll()).trimmed();
            _service.reset();
            return QStringLiteral("the reader service did not come up (it needs root, or a writable /run/pcscd): ") + output;
        }
        // Serves as the pause between looks and also lets QProcess notice an exit, as no event
        // loop runs here.
        _service->waitForFinished(50);
    }
    return {};
}

bool VirtualReader::waitForCard(bool present) const
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS) return false;
    SCARD_READERSTATE state{};
    state.szReader = _name.constData();
    // With UNAWARE the first call returns at once with the present state, so a card that is
    // already in place counts.
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    QElapsedTimer waited;
    waited.start();
    bool reached = false;
    while (!reached && waited.elapsed() < 10000) {
        // Each call gets only what is left of the ten seconds: after 9990 ms it waits 10 more. The
        // lower bound of 1 keeps a negative rest from wrapping to a huge DWORD.
        const LONG code = SCardGetStatusChange(context, DWORD(std::max<qint64>(1, 10000 - waited.elapsed())), &state, 1);
        if (code != SCARD_S_SUCCESS && code != LONG(SCARD_E_TIMEOUT)) break;
        reached = bool(state.dwEventState & SCARD_STATE_PRESENT) == present;
        // Handing back the state just seen makes the next call block until something differs.
        state.dwCurrentState = state.dwEventState & ~DWORD(SCARD_STATE_CHANGED);
    }
    SCardReleaseContext(context);
    return reached;
}

bool VirtualReader::insert(QByteArray atr, Answer answer)
{
    // The previous thread has to be joined first: assigning to a joinable std::thread terminates
    // the program.
    remove();
    // remove leaves _stop raised; it is cleared before the thread starts, or serve would give up
    // at its first failed connect.
    _stop = false;
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    _socket = socket;
    _card = std::thread([this, socket, atr = std::move(atr), answer = std::move(answer)] { serve(socket, atr, answer); });
    return waitForCard(true);
}

void VirtualReader::remove()
{
    if (!_card.joinable()) return;
    _stop = true;
    ::shutdown(_socket, SHUT_RDWR);
    // The socket is closed only after the join, so its number cannot be reused while serve still
    // works with it.
    _card.join();
    ::close(_socket);
    _socket = -1;
    // The service looks at its readers a few times a second.
    waitForCard(false);
}

// Runs on the card's thread until the connection ends or _stop is raised. It never closes the
// socket; remove does.
void VirtualReader::serve(int socket, QByteArray atr, Answer answer)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The driver listens once the service has set the reader up.
    for (int attempt = 0; ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0; ++attempt) {
        // About 200 tries 50 ms apart give the driver roughly ten seconds, as long as waitForCard
        // waits.
        if (_stop || attempt > 200) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (;;) {
        unsigned char length[2];
        if (!readExactly(socket, reinterpret_cast<char*>(length), 2, _stop)) return;
        QByteArray message(qsizetype(length[0] << 8 | length[1]), '\0');
        if (!readExactly(socket, message.data(), size_t(message.size()), _stop)) return;
        if (message.size() == 1) {
            // 0 power off, 1 power on, 2 reset: nothing to answer; 4: the answer to reset.
            if (message[0] == 4 && !sendMessage(socket, atr)) return;
            continue;
        }
        const QByteArray reply = answer(message);
        // Counted before the reply is sent, so a test that has received the reply already finds it
        // in the count.
        ++_answered;
        if (!sendMessage(socket, reply)) return;
    }
}
