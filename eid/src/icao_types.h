#pragma once

// The chip types every layer shares: data-group numbering, access protocols and the failures
// of chip access and of secure messaging.

#include "eid_errors.h"

#include <QString>

#include <optional>

enum class IcaoDataGroup { dg1 = 1, dg2, dg3, dg4, dg5, dg6, dg7, dg8, dg9, dg10, dg11, dg12, dg13, dg14, dg15, dg16 };

inline int number(IcaoDataGroup group) { return static_cast<int>(group); }
// The elementary file of the group: 0x0101 for DG1 to 0x0110 for DG16.
inline int fileId(IcaoDataGroup group) { return 0x0100 + number(group); }
std::optional<IcaoDataGroup> dataGroupOf(int number);
QString toString(IcaoDataGroup group);

enum class IcaoAccessProtocol { bac, pace };
QString toString(IcaoAccessProtocol protocol);
// "bac" or "pace", as the document's JSON form writes them.
QString key(IcaoAccessProtocol protocol);

enum class IcaoAccessFailure {
    wrongKey,      // the chip rejected the key
    protocolError, // the chip broke the protocol or refused a step
    unsupported,   // the chip offers no way in for this key
};
QString toString(IcaoAccessFailure failure);

class IcaoAccessException : public EidError
{
public:
    IcaoAccessException(IcaoAccessFailure failure, QString message, std::optional<int> sw = {});

    IcaoAccessFailure failure() const { return _failure; }
    const QString& message() const { return _message; }
    std::optional<int> sw() const { return _sw; }

private:
    IcaoAccessFailure _failure;
    QString _message;
    std::optional<int> _sw;
};

// A protected answer that does not check.
class IcaoSecureMessagingException : public EidError
{
public:
    explicit IcaoSecureMessagingException(QString message);
    const QString& message() const { return _message; }

private:
    QString _message;
};
