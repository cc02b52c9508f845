#pragma once

#include <QList>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Sorts items by a key computed once per item, so that comparisons never repeat the work of
// reading fields. Equal keys keep their order.
template <typename T, typename KeyOf, typename Less = std::less<>>
void sortByKey(QList<T>& items, KeyOf keyOf, Less less = {})
{
    using Key = decltype(keyOf(items.front()));
    std::vector<std::pair<Key, qsizetype>> keyed;
    keyed.reserve(static_cast<std::size_t>(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) keyed.emplace_back(keyOf(items[i]), i);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const auto& k : keyed) sorted.append(std::move(items[k.second]));
    items = std::move(sorted);
}
