#pragma once

// Text that goes into the server log: one request, one line, whatever the request held.

#include <string>
#include <string_view>

namespace DevServer::LogText {

// The text with every byte outside printable ASCII, and "%" itself, written as "%XX", so that
// a decoded path or an error text can neither start a line of its own nor hide as another.
std::string escaped(std::string_view text);

} // namespace DevServer::LogText
