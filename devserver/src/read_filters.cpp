#include "read_filters.h"

namespace DevServer {

const ReadFilters& ReadFilters::standard()
{
    static const ReadFilters filters;
    return filters;
}

void ReadFilters::add(const QString& type, ReadFilter filter) { rows_.insert(type, std::move(filter)); }

bool ReadFilters::visible(const ReadRequest& request) const
{
    const auto row = rows_.constFind(request.record.type);
    return row == rows_.constEnd() || (*row)(request);
}

} // namespace DevServer
