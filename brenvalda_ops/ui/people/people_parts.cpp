#include "ui/people/people_parts.h"

#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"

std::optional<Person> PeopleParts::viewer(const Repo& repo) { return repo.signedInPerson(); }

// The app's session and synchronisation, looked up once the page is in a window.
PeopleServices PeopleParts::resolved(const QWidget* w, PeopleServices s)
{
    if (!s.session || !s.sync)
        if (AppServices* app = AppScope::of(w)) {
            if (!s.session) s.session = &app->session();
            if (!s.sync) s.sync = &app->sync();
        }
    return s;
}
