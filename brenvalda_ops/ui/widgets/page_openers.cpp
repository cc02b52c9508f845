/*
 * Holds one set of openers in the application state and wraps some of them so that a screen can
 * call them without testing for an empty one: the wrapper then answers with none, false or an
 * empty widget, or does nothing.
 */
#include "ui/widgets/page_openers.h"

#include "services/store_state.h"

#include <QWidget>

namespace {

struct PageOpenersInForce {
    PageOpeners openers = programPageOpeners();
};

} // namespace

PageOpeners& pageOpeners() { return AppState::of<PageOpenersInForce>().openers; }

QCoro::Task<std::optional<PickedPlace>> pickPlaceOnMap(QWidget* from, Repo& store, QString title, std::optional<GeoPoint> start)
{
    // Calling an empty std::function throws, hence the test.
    if (!pageOpeners().placeOnMap) co_return std::nullopt;
    co_return co_await pageOpeners().placeOnMap(from, store, std::move(title), start);
}

bool openForm(QWidget* from, Repo& repo, const QString& formId)
{
    return pageOpeners().form && pageOpeners().form(from, repo, formId);
}

void openPerson(QWidget* from, Repo& repo, const QString& personId)
{
    if (pageOpeners().person) pageOpeners().person(from, repo, personId);
}

QWidget* makePaycheckFolderTile(Repo& repo, const SyncRecord& person)
{
    return pageOpeners().paycheckFolderTile ? pageOpeners().paycheckFolderTile(repo, person) : new QWidget;
}

// name and userId are taken by value, so they live in the coroutine while it is suspended.
QCoro::Task<> showIdCard(QWidget* from, Session* session, QString name, QString userId)
{
    if (pageOpeners().idCard) co_await pageOpeners().idCard(from, session, std::move(name), std::move(userId));
}
