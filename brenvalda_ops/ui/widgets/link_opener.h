#pragma once

// Addresses that leave the program (a web page, mailto:, tel: and sms: links, a saved file for
// its default application) go to the platform through one opener per store, so that a test
// takes them on the store it builds and nothing reaches the desktop's programs.

#include <QUrl>

#include <functional>

class Repo;

namespace LinkOpener {

// Hands an address on; false when nothing could take it.
using Open = std::function<bool(const QUrl&)>;

// Through the store's opener: the platform's unless replaced.
bool open(const Repo& store, const QUrl& url);
// Replaces the store's opener; an empty one restores the platform's.
void set(const Repo& store, Open open);

} // namespace LinkOpener
