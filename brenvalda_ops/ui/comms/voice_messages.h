#pragma once

// Voice messages: recording one into a temporary file, storing it as a blob and announcing it
// with a chat message of kind voice; the files of recordings and of played messages.

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class Repo;

// Fills the store's chat hooks for recording and playing.
void installVoiceMessages(const Repo& store);

QCoro::Task<> recordVoiceMessage(QWidget* context, QString chatId);

// "<temp>/voice-<ms since 1970>.m4a".
QString newVoicePath();
// The bytes of a finished recording (nullopt for no path or an unreadable file); the file goes.
std::optional<QByteArray> takeVoiceFile(const std::optional<QString>& path);
// "<temp>/voice-<blob id>.m4a", written unless it exists; throws for an id that is not a blob id.
QString voiceFileFor(const QString& blobId, const QByteArray& bytes);
