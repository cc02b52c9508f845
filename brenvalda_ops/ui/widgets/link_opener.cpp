/*
 * Keeps one replaceable opener in the state tied to each store, and hands addresses to
 * QDesktopServices for as long as that opener is empty.
 */
#include "ui/widgets/link_opener.h"

#include "services/repo.h"
#include "services/store_state.h"

#include <QDesktopServices>

namespace {
struct StoreLinkOpener {
    LinkOpener::Open open;
};
} // namespace

namespace LinkOpener {

bool open(const Repo& store, const QUrl& url)
{
    const Open& replaced = StoreState::of<StoreLinkOpener>(store).open;
    return replaced ? replaced(url) : QDesktopServices::openUrl(url);
}

void set(const Repo& store, Open open) { StoreState::of<StoreLinkOpener>(store).open = std::move(open); }

} // namespace LinkOpener
