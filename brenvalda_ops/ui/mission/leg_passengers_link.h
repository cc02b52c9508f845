#pragma once

// The passengers row of a leg of the flight plan: who is aboard that leg, who boards, stays and
// leaves, their mass; it opens the duty's passengers card on a page of its own.

#include <QString>

#include <functional>

class QDateTime;
class QWidget;
class Repo;
class Leg;

namespace Passengers {

// Nothing (an empty box) when the leg's duty is unknown.
QWidget* legPassengersLink(Repo& repo, const Leg& leg, std::function<QDateTime()> clock = {});

} // namespace Passengers
