#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class CallService;
class Repo;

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
