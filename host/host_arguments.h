#pragma once

// Command-line rules of the host that hold on every platform. Plain C++ so the Windows
// layer (compiled without Qt) uses the same code.

#include <string>
#include <string_view>
#include <vector>

namespace HostArguments {

// The longest argument passed on; longer text is cut here (in UTF-16 code units).
inline constexpr std::size_t kMaxArgumentLength = 32767;

// Strict UTF-16 to UTF-8: null gives "", input is cut at kMaxArgumentLength units, and text
// with an unpaired surrogate gives "" (the argument keeps its place but loses its text).
std::string utf8FromUtf16(const char16_t* text);
std::string utf8FromUtf16(std::u16string_view text);

// The arguments without the program name (the first element); empty for a bare program name.
std::vector<std::string> withoutProgramName(const std::vector<std::u16string>& argv);
std::vector<std::string> withoutProgramName(const std::vector<std::string>& argv);

} // namespace HostArguments
