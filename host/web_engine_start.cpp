/*
 * Switches the engine's sandbox off through the environment when the effective user is root,
 * unless the variable is already set, whatever its value.
 */
#include "web_engine_start.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr char kNoSandbox[] = "QTWEBENGINE_DISABLE_SANDBOX";

bool webEngineStartAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

} // namespace

void WebEngineStart::prepare()
{
    if (webEngineStartAsRoot() && !qEnvironmentVariableIsSet(kNoSandbox)) qputenv(kNoSandbox, QByteArrayLiteral("1"));
}
