#pragma once

// A chip of our own for tests: answers SELECT and READ BINARY (B0 and B1) from its files the
// way a document's chip does, in the master file and in the eMRTD application. Commands pass
// in the clear (the plain access); `intercept` lets a test answer any command itself.

#include "card_channel.h"
#include "icao_types.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class SimulatedChip : public CardTransport
{
public:
    std::map<int, QByteArray> masterFiles;      // 011C EF.CardAccess, 011D EF.CardSecurity
    std::map<int, QByteArray> applicationFiles; // 011D EF.SOD, 0101 DG1, 0102 DG2 …
    bool hasApplication = true;
    // The most data bytes one answer carries.
    int maxAnswer = 256;
    // Answers a command instead of the chip when it returns a value.
    std::function<std::optional<QByteArray>(const QByteArray& command)> intercept;
    std::vector<QByteArray> sent;

    QCoro::Task<QByteArray> transmit(QByteArray command) override;
    // The same answer, without waiting.
    QByteArray answer(const QByteArray& command);

    // The commands sent with this instruction byte.
    int countOf(int ins) const;

private:
    QByteArray readAt(qsizetype offset, int le, bool wrapped);

    bool _inApplication = false;
    std::optional<int> _selected;
};

// The files of a simulated document, built in the formats the chip stores them in.
namespace SimulatedChipFiles {

// The specimen identity card of ICAO Doc 9303 (TD1).
QString specimenMrz();
QByteArray dg1(const QString& mrz);
// One face record (ISO/IEC 19794-5) around the image bytes.
QByteArray dg2(const QByteArray& image);
// Full name ("SURNAME<<GIVEN<NAMES"), date of birth (YYYYMMDD) and place of birth parts.
QByteArray dg11(const QString& fullName, const QString& birth, const QString& place);
// EF.SOD listing the SHA-256 of each group (not signed).
QByteArray sod(const std::vector<std::pair<IcaoDataGroup, QByteArray>>& groups);
// A small stand-in JPEG: the markers a sniffer looks for around filler bytes.
QByteArray jpegLike(int size);

// A document with DG1, DG2 and DG11 listed in EF.SOD and no EF.CardAccess.
SimulatedChip standardChip();
// The same document with another face image in DG2 (a JPEG 2000 face, say).
SimulatedChip standardChip(const QByteArray& faceImage);

} // namespace SimulatedChipFiles
