#include "ui/widgets/app_fonts.h"

#include "services/store_state.h"
#include "ui/widgets/material_icon.h"
#include "util/work_threads.h"

#include <QFontDatabase>
#include <QFuture>
#include <QtConcurrent>

namespace {

void readFonts()
{
    // Registering drops every font loaded on this thread, of which there is none yet.
    registerMaterialIconFont();
    readMaterialIconNames();
    QFontDatabase::families();
}

// The application's reading of its fonts, under way or done.
struct AppFontsReading {
    QFuture<void> future;
};

QFuture<void>& reading() { return AppState::of<AppFontsReading>().future; }

} // namespace

namespace AppFonts {

void prepare()
{
    if (reading().isValid()) return;
    // The font database may be read from any thread.
    reading() = QtConcurrent::run(WorkThreads::pool(), readFonts);
}

void ready()
{
    // Unprepared, only the registration must come first: the list is read with the first text.
    if (reading().isValid()) reading().waitForFinished();
    else registerMaterialIconFont();
}

} // namespace AppFonts
