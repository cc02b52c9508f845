#pragma once

class AppServices;
class QWidget;

// What the shell owns for the chats while it lives: the chat watch (started), the chat sound
// and the voice-message hooks. Both services go with the shell.
void startCommsServices(AppServices& services, QWidget* shell);
