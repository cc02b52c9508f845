#pragma once

// The signature of EF.SOD: the document signer's signature over the security object, checked
// with the signer certificate EF.SOD carries. The certificate's own chain up to the issuing
// state's CSCA is not checked: this computer holds no master list.

#include <QByteArray>
#include <QString>

enum class SodSignature { valid, absent, broken };
QString toString(SodSignature signature);

// `absent` for a security object without signer; `broken` for a signature that does not hold,
// a signer certificate that is missing, or signed data that does not parse.
SodSignature checkSodSignature(const QByteArray& sod);
