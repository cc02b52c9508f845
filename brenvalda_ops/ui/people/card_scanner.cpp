/*
 * Shows the camera's picture with a card outline and reads its frames until the scan has a key or
 * the user leaves. openCamera() runs as a coroutine and starts the frames; handleFrame() lets one
 * through at a time, readFrame() turns it into text for scan_, and finish() or typeInstead() hands
 * over the data and closes the page. finished_ marks the end and makes late frames and clicks do
 * nothing. The coroutines can outlast the page, so they check a QPointer after each wait before
 * touching a member. Camera, file chooser, text plug-ins and clock can be replaced per store.
 */
#include "ui/people/card_scanner.h"

#include "services/repo.h"
#include "services/store_state.h"
#include "ui/people/card_cameras.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

#include <stdexcept>

namespace {

// Lets a computer without a camera take the same path as a failed opening, so the page needs no
// separate start. openCamera() recognises this type and then offers the photo button.
class CardScannerNoCamera final : public CardCamera {
public:
    QCoro::Task<> open() override
    {
        throw std::runtime_error("No camera found on this device.");
        // Not reached, but it makes the function a coroutine, so the error comes out at the
        // caller's co_await inside its try block.
        co_return;
    }
    QWidget* preview() override { return nullptr; }
    void startFrames(std::function<void(const CameraFrame&)>) override {}
    void stopFrames() override {}
    void release() override {}
    void setTorch(bool) override { throw std::runtime_error("no torch"); }
};

// The ID-1 card's outline over the preview, the rest darkened.
class CardFramePainter final : public QWidget {
public:
    CardFramePainter()
    {
        setObjectName(QStringLiteral("card-frame"));
        // The outline covers the whole area and would otherwise take the clicks meant for what
        // lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    static QRectF frameIn(const QSizeF& area)
    {
        // The card's sides are 85.6 by 54. In a 400x600 area the frame is 352 wide and about 222
        // high, with its corner at 24, 189.
        const double w = area.width() * 0.88;
        const double h = w * 54 / 85.6;
        return {(area.width() - w) / 2, (area.height() - h) / 2, w, h};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath card;
        card.addRoundedRect(frameIn(size()), 14, 14);
        // Only the surroundings are darkened, by taking the card's shape out of the full area. The
        // outline is drawn afterwards so that the shade does not dim it.
        p.fillPath(outside.subtracted(card), withOpacity(ScreenColours::now().stage, 0.55));
        p.setPen(QPen(ScreenColours::now().onStage, 3));
        p.drawPath(card);
    }
};

// A start value for lastFrame_ that lets the first frame pass the time gap. A replaced clock has
// to give times after it, or each frame would look too early.
qint64 cardScannerLongAgo() { return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(); }

// The accessors below return references into this struct, so assigning to one replaces that part.
// Apart from the clock they start out empty or null, and the users of the factory and the chooser
// then fall back to the computer's own.
struct CardScannerSeams {
    CardScannerPlatform::CameraFactory cameraFactory;
    std::function<QString(QWidget*)> choose;
    const PluginRegistry* textPlugins = nullptr;
    std::function<qint64()> now = [] { return QDateTime::currentMSecsSinceEpoch(); };
};

CardScannerSeams& cardScannerSeams(const Repo& store) { return StoreState::of<CardScannerSeams>(store); }

} // namespace

namespace CardScannerPlatform {

CameraFactory& cameraFactory(const Repo& store) { return cardScannerSeams(store).cameraFactory; }

std::unique_ptr<CardCamera> makeCamera(const Repo& store)
{
    const CameraFactory& factory = cameraFactory(store);
    // A factory that is set wins even where the computer has a camera of its own.
    if (factory) return factory();
    if (CardCameras::present()) return CardCameras::system();
    return std::make_unique<CardScannerNoCamera>();
}

std::function<QString(QWidget* parent)>& photoChooser(const Repo& store) { return cardScannerSeams(store).choose; }

const PluginRegistry*& textPlugins(const Repo& store) { return cardScannerSeams(store).textPlugins; }

std::function<qint64()>& clock(const Repo& store) { return cardScannerSeams(store).now; }

} // namespace CardScannerPlatform

CardScanner::CardScanner(const Repo& store, QWidget* parent)
    : PageScaffold(QStringLiteral("Scan identity card"), new QWidget, parent), store_(store), lastFrame_(cardScannerLongAgo())
{
    setObjectName(QStringLiteral("card-scanner"));
    const ScreenColours& colours = ScreenColours::now();
    titleBar()->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(cssColour(colours.stage), cssColour(colours.onStage)));
    auto* col = new QVBoxLayout(body());
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("card-scanner-area"));
    // The selector names this one widget, so the background is not inherited by the widgets inside
    // it.
    area_->setStyleSheet(QStringLiteral("#card-scanner-area { background: %1; }").arg(cssColour(colours.stage)));
    area_->setAttribute(Qt::WA_StyledBackground);
    auto* stack = new QStackedLayout(area_);
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* content = new QWidget;
    areaLayout_ = new QVBoxLayout(content);
    areaLayout_->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("card-scanner-waiting"));
    // An empty range makes the bar show activity without a percentage, as the opening has no known
    // length.
    spinner->setRange(0, 0);
    spinner->setFixedWidth(120);
    spinner_ = spinner;
    areaLayout_->addWidget(spinner_, 0, Qt::AlignCenter);
    // Added first, so it is the current widget of the stack, and in StackAll mode the current one
    // lies on top. Added after the content it would be hidden behind the preview.
    stack->addWidget(new CardFramePainter);
    stack->addWidget(content);
    col->addWidget(area_, 1);

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("card-scanner-panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#card-scanner-panel { background: %1; } #card-scanner-panel QLabel { color: %2; }")
                             .arg(cssColour(colours.stage), cssColour(colours.onStage)));
    auto* pcol = new QVBoxLayout(panel);
    hint_ = new QLabel;
    hint_->setObjectName(QStringLiteral("card-scanner-hint"));
    hint_->setWordWrap(true);
    hint_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(withOpacity(colours.onStage, 0.7))));
    pcol->addWidget(hint_);
    chips_ = new QWidget;
    // The layout attaches itself to chips_; rebuildPanel() finds it there and fills it.
    new QHBoxLayout(chips_);
    pcol->addWidget(chips_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Only where the computer has no camera.
    auto* photo = new QPushButton(QStringLiteral("Choose a photo"));
    photo->setObjectName(QStringLiteral("card-scanner-photo"));
    photo->hide();
    connect(photo, &QPushButton::clicked, this, &CardScanner::choosePhoto);
    photo_ = photo;
    buttons->addWidget(photo_);
    auto* type = new QPushButton(QStringLiteral("Type instead"));
    type->setObjectName(QStringLiteral("card-scanner-type"));
    connect(type, &QPushButton::clicked, this, &CardScanner::typeInstead);
    buttons->addWidget(type);
    pcol->addLayout(buttons);
    col->addWidget(panel);
    rebuildPanel();
    // Has to come last: the coroutine runs at once up to its first real wait and may already use
    // the spinner, the photo button and the panel.
    openCamera(CardScannerPlatform::makeCamera(store_));
}

CardScanner::~CardScanner()
{
    // Set before the camera is stopped, so that a frame or an opening still under way finds the
    // page ended. Completing the result lets a caller that waits for it go on when the page was
    // simply left.
    finished_ = true;
    stopCamera();
    result_.complete(std::nullopt);
}

QCoro::Task<> CardScanner::openCamera(std::unique_ptr<CardCamera> camera)
{
    QPointer<CardScanner> self(this);
    // Asked now, because the pointer is moved away once the opening succeeds. The photo button is
    // not hidden again after it is shown, so another file can be chosen when one fails.
    const bool noCamera = dynamic_cast<CardScannerNoCamera*>(camera.get()) != nullptr;
    try {
        co_await camera->open();
        // The page went or ended during the opening. The camera is still held here and not in
        // camera_, so stopCamera() could not have reached it and it is released here.
        if (!self || finished_) {
            camera->release();
            co_return;
        }
        camera_ = std::move(camera);
        cameraError_.clear();
        spinner_->hide();
        // The preview of an earlier camera makes room; the pointer is null if choosePhoto() has
        // already deleted it. Adding the new one to the layout gives it a parent, which then owns
        // it.
        delete preview_;
        preview_ = camera_->preview();
        if (preview_) areaLayout_->addWidget(preview_, 1);
        // One button serves all cameras opened on this page, so a second opening does not add
        // another.
        if (camera_->hasLight() && !torch_) {
            torch_ = new QToolButton;
            torch_->setObjectName(QStringLiteral("card-scanner-light"));
            torch_->setToolTip(QStringLiteral("Light"));
            torch_->setIcon(materialIcon(QStringLiteral("flash_off"), ScreenColours::now().onStage));
            connect(torch_, &QToolButton::clicked, this, [this] {
                if (!camera_) return;
                try {
                    // May throw; light_ and the icon change only after it succeeds, so they keep
                    // showing the last state that was really set.
                    camera_->setTorch(!light_);
                    light_ = !light_;
                    torch_->setIcon(materialIcon(light_ ? QStringLiteral("flash_on") : QStringLiteral("flash_off"), ScreenColours::now().onStage));
                } catch (const std::exception&) {
                }
            });
            addAction(torch_);
        }
        rebuildPanel();
        // Captures the guarded pointer instead of this, so a frame that arrives after the page is
        // gone is ignored.
        camera_->startFrames([self](const CameraFrame& frame) {
            if (self) self->handleFrame(frame);
        });
    } catch (const std::exception& e) {
        if (!self) co_return;
        // rebuildPanel() shows this text in place of the hint until an opening succeeds.
        cameraError_ = QStringLiteral("The camera could not be opened (") + QString::fromUtf8(e.what()) + QStringLiteral(").");
        spinner_->hide();
        rebuildPanel();
    }
    if (!self) co_return;
    // Without a camera a photo of the card stands in for it.
    if (noCamera) photo_->show();
    Q_EMIT cameraSettled();
}

void CardScanner::choosePhoto()
{
    if (finished_) return;
    const std::function<QString(QWidget*)>& chooser = CardScannerPlatform::photoChooser(store_);
    const QString path = chooser ? chooser(this)
                                 : QFileDialog::getOpenFileName(this, QStringLiteral("Choose a photo of the identity card"), {},
                                                                QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.webp)"));
    // An empty path means nothing was chosen. finished_ is asked again because the page can end
    // while the chooser is open.
    if (path.isEmpty() || finished_) return;
    // The old camera goes before its preview, so no frame is delivered to a deleted view. scan_ is
    // kept: what earlier frames agreed on still counts with the photo.
    stopCamera();
    delete preview_;
    openCamera(CardCameras::photo(path));
}

void CardScanner::handleFrame(const CameraFrame& frame)
{
    const std::function<qint64()>& clock = CardScannerPlatform::clock(store_);
    const qint64 now = clock ? clock() : QDateTime::currentMSecsSinceEpoch();
    // The gap runs from the start of the last reading. Of frames at 0, 100, 200 and 300 ms, the
    // first and the last are read; if the first takes 600 ms to read, the one at 300 is dropped as
    // well.
    if (busy_ || finished_ || now - lastFrame_ < 250) return;
    busy_ = true;
    lastFrame_ = now;
    // readFrame() uses camera_ without asking, so a frame that comes without a camera has to end
    // here, with busy_ cleared for the next one.
    if (!camera_) {
        busy_ = false;
        return;
    }
    ++framesRead_;
    readFrame(frame);
}

// Takes the frame by value, as the caller's reference need not last while the reading is
// suspended.
QCoro::Task<> CardScanner::readFrame(CameraFrame frame)
{
    QPointer<CardScanner> self(this);
    try {
        const QString text = co_await TextReader::read(CardScannerPlatform::textPlugins(store_), std::move(frame), camera_->sensorOrientation());
        // The page was closed or the scan ended while the frame was read: its text is dropped.
        if (!self) co_return;
        if (!finished_) {
            scan_.add(text);
            rebuildPanel();
            if (scan_.hasKey()) {
                // Cleared before finish(), which pops the page and may delete it; after that call
                // no member may be touched.
                busy_ = false;
                finish();
                co_return;
            }
        }
    } catch (const std::exception& e) {
        // A failed reading costs only its own frame: it is logged, busy_ is cleared below and the
        // next frame is tried.
        if (!self) co_return;
        qDebug().noquote() << "card scan frame: " + QString::fromUtf8(e.what());
    }
    busy_ = false;
}

void CardScanner::stopCamera()
{
    // Without a camera there is nothing to do, so the destructor can call this again after
    // finish(). An error from stopFrames() is swallowed so that the release still happens.
    if (!camera_) return;
    try {
        camera_->stopFrames();
    } catch (...) {
    }
    camera_->release();
    camera_.reset();
}

void CardScanner::finish()
{
    if (finished_) return;
    finished_ = true;
    stopCamera();
    // Has to come before popPage(), since the page's destructor completes the result with nothing.
    result_.complete(scan_.data());
    popPage(this);
}

void CardScanner::typeInstead()
{
    // Takes the same course as finish(), but without a key being needed: the data holds whatever
    // the scan has so far, possibly nothing.
    if (finished_) return;
    finished_ = true;
    stopCamera();
    result_.complete(scan_.data());
    popPage(this);
}

void CardScanner::rebuildPanel()
{
    const QMap<CardField, QString> agreed = scan_.confirmed();
    // An error comes before any advice. Otherwise, a number or birth date without the CAN brings
    // the advice about the back of the card; in all other cases the text asks for the front.
    if (!cameraError_.isEmpty()) hint_->setText(cameraError_);
    else if ((agreed.contains(CardField::number) || agreed.contains(CardField::birth)) && !agreed.contains(CardField::can))
        hint_->setText(QStringLiteral("Hold the card inside the frame. The code lines on the back give the card number and dates."));
    else
        hint_->setText(QStringLiteral("Hold the front of the card inside the frame, flat and in good light. If the CAN is not found, turn "
                                      "the card to the back."));
    QLayout* row = chips_->layout();
    // The row is emptied and built anew each time. Taking an item out does not delete it or its
    // label, so both are deleted here; the stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const CardField field : {CardField::can, CardField::number, CardField::birth, CardField::expiry}) {
        const bool done = agreed.contains(field);
        QString value = agreed.value(field);
        if (field == CardField::birth || field == CardField::expiry) value = formDate(value);
        auto* chip = new QLabel((done ? QStringLiteral("✓ ") + label(field) + QStringLiteral(": ") + value
                                      : QStringLiteral("○ ") + label(field)));
        chip->setObjectName(QStringLiteral("card-chip-") + label(field));
        chip->setProperty("agreed", done);
        chip->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(done ? ScreenColours::now().agreed : withOpacity(ScreenColours::now().onStage, 0.54))));
        row->addWidget(chip);
    }
    // The stretch was removed together with the old chips and is needed again to keep the new ones
    // to the left. The cast holds because the constructor gave chips_ a QHBoxLayout.
    static_cast<QHBoxLayout*>(row)->addStretch(1);
}

QCoro::Task<std::optional<IdCardData>> scanCardWithCamera(QWidget* context, const Repo& store)
{
    auto* page = new CardScanner(store);
    // Taken before the push, because the page may be gone by the time the result is read.
    const ModalResult<IdCardData> result = page->result();
    // Without a page stack the page is deleted at once, which completes the result with nothing.
    if (!pushPage(context, page)) co_return std::nullopt;
    // Ends on each way out: a completed scan, "Type instead", or the page's destructor when it is
    // left.
    const std::optional<IdCardData> data = co_await result;
    co_return data;
}
