/*
 * Declares helpers that take what they need as arguments, so they work without a screen object.
 */
#pragma once

// Small lookups the poll screens share.

#include "model/person.h"
#include "safety/poll.h"

#include <QDateTime>
#include <QList>

#include <optional>

class Repo;

QString votingPeople(qint64 n);
QList<Poll> votingVisible(const Repo& repo, const std::optional<Person>& me);
QDateTime votingEnded(const Poll& p, const QDateTime& now);
