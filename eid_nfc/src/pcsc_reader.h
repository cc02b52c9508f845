#pragma once

// The tag driver over the computer's smart-card readers (PC/SC): a contactless desktop reader
// stands where a phone has its NFC reader. Every call to the reader service runs on a worker
// thread of the driver's own, one call at a time, so that waiting for a card never holds up the
// window; the answers come back on the caller's thread.

#include "nfc_transport.h"

#include <memory>

class QThreadPool;

class PcscTagDriver : public NfcTagDriver
{
public:
    PcscTagDriver();
    ~PcscTagDriver() override;

    // Available while the reader service lists a reader, notSupported without one (or without
    // the service).
    NfcAvailability availability() const override;
    // Waits for a card in any reader (also one plugged in meanwhile) and takes it for this
    // program alone. Code "408" when none came in time.
    QCoro::Task<NfcTag> poll(std::chrono::milliseconds presenceCheckDelay, QString alertMessage,
                             std::chrono::milliseconds timeout) override;
    QCoro::Task<QByteArray> transceive(QByteArray command, std::chrono::milliseconds timeout) override;
    // Resets the card (its secure session ends with it) and lets the reader go. A desktop
    // reader shows no texts.
    QCoro::Task<> finish(std::optional<QString> iosError, std::optional<QString> iosMessage) override;

    // A memory card as a contactless reader announces it (the storage-card answer to reset of
    // the PC/SC specification): it takes no ISO 7816 command.
    static bool isStorageCard(const QByteArray& atr);

    struct Session;

private:
    std::unique_ptr<QThreadPool> _worker;
    std::shared_ptr<Session> _session;
};
