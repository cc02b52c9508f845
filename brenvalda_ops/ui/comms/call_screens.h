#pragma once

// The call screens: an offered call shows as a card at the top of the window, the call the
// device is in covers the whole window. CallHost lays them over every page of the shell's
// window while the call service has a current or an offered call.

#include "comms/call_info.h"
#include "services/call_media.h"

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class CallService;
class QLabel;
class Repo;

// Makes the service the one the chats start their calls with (nullptr: none).
void installCalls(CallService* service);

namespace Calls {

// Starts a call on the installed service; a failure is shown as an error message on the context.
void start(QWidget* context, bool video, std::optional<QString> baseId = std::nullopt,
           std::optional<QString> chatId = std::nullopt);

} // namespace Calls

// The caller's name; for a base call "<name> calls <base>".
QString callTitle(const Repo& repo, const CallInfo& call);

// A remote or own picture, cropped to fill; the own one mirrored.
class CallVideoView : public QWidget {
    Q_OBJECT
public:
    CallVideoView(CallRenderer* renderer, bool mirrored, QWidget* parent = nullptr);
    bool mirrored() const { return mirrored_; }
    CallRenderer* renderer() const { return renderer_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPointer<CallRenderer> renderer_;
    bool mirrored_;
};

// The card of an offered call.
class CallIncomingCard : public QFrame {
    Q_OBJECT
public:
    CallIncomingCard(CallService& service, Repo& repo, const CallInfo& call, QWidget* parent = nullptr);
    const CallInfo& call() const { return call_; }

private:
    void join(bool listen);

    CallService& service_;
    CallInfo call_;
};

// The full-window panel of the current call.
class CallPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int ownPictureWidth = 120;
    static constexpr int ownPictureHeight = 160;

    CallPanel(CallService& service, Repo& repo, QWidget* parent = nullptr);

    // Columns of the participant grid for that many tiles in an area that wide.
    static int columnsFor(int tiles, int width);
    int columns() const { return columns_; }
    // The other devices shown, in member order.
    const QStringList& tileDevices() const { return tileDevices_; }
    QWidget* ownPicture() const { return ownPicture_; }
    // The people the word may go to: members other than the user and the caller.
    QStringList handOverCandidates() const;
    void openHandOver();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTile(const QString& device, const QString& userId, bool video);
    void layoutTiles();
    std::optional<QString> user() const;

    CallService& service_;
    Repo& repo_;
    QWidget* area_ = nullptr;
    QWidget* ownPicture_ = nullptr;
    QList<QWidget*> tiles_;
    QStringList tileDevices_;
    int columns_ = 0;
};

// The layer above the window's pages: the panel of the current call, else the offered card.
class CallLayer : public QWidget {
    Q_OBJECT
public:
    CallLayer(CallService& service, Repo& repo, QWidget* parent = nullptr);
    void rebuild();
    CallPanel* panel() const { return panel_; }
    CallIncomingCard* card() const { return card_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    CallService& service_;
    Repo& repo_;
    QPointer<CallPanel> panel_;
    QPointer<CallIncomingCard> card_;
};

class CallHost : public QObject {
    Q_OBJECT
public:
    // frame: the shell's frame; the layer covers its window.
    CallHost(CallService& service, Repo& repo, QWidget* frame);
    ~CallHost() override;

    CallLayer* layer() const { return layer_; }
    // Layers inserted so far (one entry at a time, inserted again only after removal).
    int inserted() const { return inserted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    CallService& service_;
    Repo& repo_;
    QPointer<QWidget> frame_;
    QPointer<QWidget> window_;
    QPointer<CallLayer> layer_;
    int inserted_ = 0;
};
