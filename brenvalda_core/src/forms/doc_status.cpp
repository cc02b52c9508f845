/*
 * Turns a document status into its text key and back; parsing compares against key() itself, so
 * both directions agree, and unknown text gives nullopt.
 */
#include "forms/doc_status.h"

QString key(DocStatus status)
{
    switch (status) {
    case DocStatus::pending: return QStringLiteral("pending");
    case DocStatus::partial: return QStringLiteral("partial");
    case DocStatus::complete: return QStringLiteral("complete");
    }
    return QStringLiteral("pending");
}

std::optional<DocStatus> tryParseDocStatus(QStringView text)
{
    for (DocStatus status : allDocStatuses)
        if (key(status) == text) return status;
    return std::nullopt;
}
