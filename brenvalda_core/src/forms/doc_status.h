#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Where a form document stands: data missing, PDF made with items still open, or complete.
// Key = name.
enum class DocStatus { pending, partial, complete };

inline constexpr std::array allDocStatuses{DocStatus::pending, DocStatus::partial, DocStatus::complete};

QString key(DocStatus status);
std::optional<DocStatus> tryParseDocStatus(QStringView key);
