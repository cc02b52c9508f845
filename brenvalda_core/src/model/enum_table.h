#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

// Shared lookups over the row tables of the enumerations (rows in declared order, each with
// a Latin-1 "key").
namespace EnumTable {

template <typename E>
constexpr std::size_t row(E value)
{
    return static_cast<std::size_t>(value);
}

template <typename E, std::size_t N, typename Row>
std::optional<E> byKey(QStringView key, const std::array<E, N>& values, const Row (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (key == QLatin1StringView(rows[i].key)) return values[i];
    return std::nullopt;
}

} // namespace EnumTable
