#pragma once

// Small lookups the people screens share.

#include "model/person.h"
#include "ui/widgets/people_services.h"

#include <optional>

class QWidget;
class Repo;

namespace PeopleParts {
// The signed-in person.
std::optional<Person> viewer(const Repo& repo);
// The app's session and synchronisation, looked up once the page is in a window.
PeopleServices resolved(const QWidget* w, PeopleServices s);
} // namespace PeopleParts
