#pragma once

// The dialog in which the signed-in user sets a new password: the current one (not asked after
// a sign-in by QR code) and the new one, sent to the server as typed; the server judges them.

#include <QCoro/QCoroTask>

class QWidget;
class Session;

// Completes when the change is done or abandoned; messages appear only while the calling page
// still exists.
QCoro::Task<> changePassword(QWidget* context, Session& session);
// The same with the session of the context's application scope.
QCoro::Task<> changePassword(QWidget* context);
