#pragma once

#include <QString>

#include <functional>

class AppServices;
class ChatMessage;
class QWidget;

// What the desktop beyond the window is told of (its notifications and the window's attention).
struct CommsDesktopHooks {
    // A new chat message for the person.
    std::function<void(const QString& chatId, const QString& from, const QString& text)> message{};
    // A mission of the operation centre that joins the person's unread ones.
    std::function<void(const ChatMessage& mission)> mission{};
};

// What the shell owns for the chats while it lives: the chat watch (started), the chat sound,
// the mission alert and the voice-message hooks. All go with the shell.
void startCommsServices(AppServices& services, QWidget* shell, CommsDesktopHooks desktop = {});
