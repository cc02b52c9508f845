/*
 * Gives an entry with a blank title a visible name.
 */
#include "comms/sms.h"

QString SmsEntry::title() const
{
    const QString t = trimmed("title");
    return t.isEmpty() ? QStringLiteral("Untitled") : t;
}
