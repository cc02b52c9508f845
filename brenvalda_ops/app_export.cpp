// The one symbol the application library exports: the entry the host looks up.
#include "app_main.h"
#include "services/platform/app_entry.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int brenvalda_app_main(HostContext* host, int argc, const char* const* argv)
{
    return runApplication(host, argc, argv);
}
