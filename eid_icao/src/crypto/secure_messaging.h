#pragma once

// Secure messaging of one session with a chip: every command enciphered and covered by a MAC,
// every answer checked and deciphered, the send sequence counter advanced in both directions.
// It is a transport itself, so the reader reads files through it as through a plain one.

#include "symmetric_cipher.h"

#include "card_channel.h"

#include <QByteArray>

class SecureMessaging : public CardTransport
{
public:
    // EidArgumentError "ssc.length" unless the counter is one block of the suite.
    SecureMessaging(CardChannel* raw, SymmetricCipher cipher, QByteArray encKey, QByteArray macKey, QByteArray ssc);
    static std::unique_ptr<SecureMessaging> fromZero(CardChannel* raw, SymmetricCipher cipher, QByteArray encKey, QByteArray macKey);

    // Plain command bytes in, plain answer (data, SW1 SW2) out; IcaoSecureMessagingException for
    // an answer that fails its checks.
    QCoro::Task<QByteArray> transmit(QByteArray command) override;

    CommandApdu wrap(const CommandApdu& command);
    QByteArray unwrap(const ResponseApdu& response);

    SymmetricCipher cipher() const { return _cipher; }
    const QByteArray& ssc() const { return _ssc; }

private:
    void increment();
    QByteArray iv() const;

    CardChannel* _raw;
    SymmetricCipher _cipher;
    QByteArray _encKey, _macKey, _ssc;
};
