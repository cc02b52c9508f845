#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class Session;

// Why a typed server address is not added (empty when it may be): an address without TLS
// (other than this computer), or, once its information is known, a server of another data set.
QString serverAddRefusal(const QString& normalized, const std::optional<QString>& theirs, const std::optional<QString>& ours);

// The server addresses this installation tries in turn, and the adding of another: what the
// "Servers" entry of the app settings shows.
class ServersDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServersDialog(Session& session, QWidget* parent = nullptr);
    // The addresses listed, in order.
    const QStringList& rows() const { return rows_; }

private:
    void redraw();
    void showStatus(const QString& text);
    QCoro::Task<> testAndAdd();

    Session& session_;
    QVBoxLayout* list_ = nullptr;
    QLineEdit* input_ = nullptr;
    QLabel* status_ = nullptr;
    QStringList rows_;
};
