#pragma once

#include <QString>

#include <functional>

class AppServices;
class QWidget;

// What the shell owns for the chats while it lives: the chat watch (started), the chat sound
// and the voice-message hooks. Both services go with the shell.
// notice: told of new chat messages for the person (the desktop's notifications); none when empty.
void startCommsServices(AppServices& services, QWidget* shell,
                        std::function<void(const QString& from, const QString& text)> notice = {});
