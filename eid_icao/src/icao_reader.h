#pragma once

// Reads an electronic identity document: opens the chip with PACE when it offers it and with
// basic access control otherwise, reads EF.SOD, the zone and the asked-for data groups
// through the secure channel, reports progress and returns the document without its
// private data.

#include "icao_chip_access.h"
#include "icao_document.h"

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

class IcaoAccessKey;

enum class IcaoPart { face, signature, personalDetails, documentDetails, personsToNotify };
IcaoDataGroup dataGroupOf(IcaoPart part);
QString toString(IcaoPart part);

class IcaoReader
{
public:
    using Progress = std::function<void(double)>;

    // Neither the transport nor the access is owned.
    explicit IcaoReader(CardTransport* transport, IcaoChipAccess& access = IcaoChipAccess::standard());
    ~IcaoReader();

    // Queued behind the reader's previous read. `onProgress` gets growing fractions, at most
    // 0.99 until the last, 1.0, on success.
    QCoro::Task<IcaoDocument> read(const IcaoAccessKey& key, Progress onProgress, QList<IcaoPart> parts);
    // The parts the identity-chip service reads: face and personal details.
    QCoro::Task<IcaoDocument> read(const IcaoAccessKey& key, Progress onProgress);

    // The largest file the reader accepts.
    static constexpr qsizetype maxFileSize = 1048576;

    class ProgressTracker;

private:
    struct Turn;
    void release();
    CardChannel& raw();
    QCoro::Task<IcaoOpened> open(const IcaoAccessKey& key);
    QCoro::Task<std::shared_ptr<const IcaoPaceOffer>> cardAccess();
    QCoro::Task<IcaoDocument> readFlow(const IcaoAccessKey& key, ProgressTracker& progress, QList<IcaoPart> parts);
    static QCoro::Task<QByteArray> readFile(CardChannel& channel, int fileId, ProgressTracker* progress);

    CardTransport* _transport;
    IcaoChipAccess& _access;
    std::unique_ptr<CardChannel> _raw;
    bool _running = false;
    std::deque<std::coroutine_handle<>> _waiting;
};
