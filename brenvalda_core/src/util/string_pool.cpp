/*
 * Looks a text up by its bytes and converts and stores it only on a miss.
 */
#include "util/string_pool.h"

QString StringPool::get(std::string_view utf8)
{
    if (auto it = texts_.find(utf8); it != texts_.end()) return it->second;
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    texts_.emplace(std::string(utf8), text);
    return text;
}
