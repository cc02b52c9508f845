#pragma once

// What the identity and health card sections share: their server calls, the photo slot and the
// busy and error lines.

#include "util/json.h"

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;
class Repo;
class CardCache;
class QLabel;
class QLayout;
class QProgressBar;
class QWidget;
class TapArea;

namespace IdCardParts {
// The card cache of the window the section lives in; none outside a window with services.
CardCache* cacheOf(const QWidget* section);
QCoro::Task<JsonObject> fetchStatus(std::shared_ptr<ApiClient> client, QString person);
// The photo's bytes; none when the server has none.
QCoro::Task<std::optional<QByteArray>> fetchPhoto(std::shared_ptr<ApiClient> client, QString person, QString side);
// The stored photo scaled to cover the slot, or the add-photo icon with its text.
TapArea* photoSlot(const QString& name, const std::optional<QByteArray>& bytes, const QString& emptyText);
// Empties the layout, the rows inside it too; their widgets go at once from view.
void clear(QLayout* layout);
QLabel* errorLine(const QString& text);
QProgressBar* busyBar();
// The chosen picture as a JPEG of at most 2800 pixels on the longer side; none when nothing
// was chosen. Throws with "This image format is not supported" for bytes that are no image.
QCoro::Task<std::optional<QByteArray>> chooseJpeg(QWidget* context, const Repo& store);
} // namespace IdCardParts
