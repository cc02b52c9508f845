#pragma once

// A card reader that exists only in software, behind the computer's real reader service: the
// reader service (pcscd) with the virtual reader driver of vsmartcard-vpcd, and a card of the
// test's own that the driver reaches over a local TCP connection, as the virtual reader's
// protocol has it (a two-byte length before every message; a one-byte message is a power or
// answer-to-reset request, anything longer a command).
//
// Only one reader service runs on a computer: a running one with the virtual reader is used,
// else one is started for the test and stopped after it. Tests of several processes take turns
// through a lock file.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class VirtualReader
{
public:
    using Answer = std::function<QByteArray(const QByteArray& command)>;

    VirtualReader() = default;
    ~VirtualReader();
    VirtualReader(const VirtualReader&) = delete;
    VirtualReader& operator=(const VirtualReader&) = delete;

    // Empty when the reader is there; otherwise why it cannot be (the tests say so and skip).
    QString start();
    // The reader's name in the service.
    const QByteArray& name() const { return _name; }

    // A card comes to the reader: its answer to reset, and its answers to commands (called on
    // the card's own thread). True once the service sees it.
    bool insert(QByteArray atr, Answer answer);
    // The card goes away (and the service sees it gone); what it was sent is final after this.
    void remove();
    // The commands the card answered.
    int commandsAnswered() const { return _answered; }

private:
    void serve(int socket, QByteArray atr, Answer answer);
    bool readerListed() const;
    bool waitForCard(bool present) const;

    std::unique_ptr<QProcess> _service;
    QTemporaryDir _config;
    int _lock = -1;
    quint16 _port = 0;
    QByteArray _name;
    std::thread _card;
    std::atomic<bool> _stop{false};
    std::atomic<int> _socket{-1};
    std::atomic<int> _answered{0};
};
