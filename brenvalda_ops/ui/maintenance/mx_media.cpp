/*
 * Shows a report's photos and videos as square tiles and, when editable, lets the user add and
 * remove them. Photos open in the PhotoViewer; a video's bytes are fetched from the repo, written
 * to a temporary file and handed to the system. Adding or removing copies the file list, changes
 * the copy and passes it whole to onChanged. The tiles and the lists held by the handlers are
 * fixed at construction, so the owner has to build a new block from the reported list to show a
 * change.
 */
#include "ui/maintenance/mx_media.h"

#include "maintenance/maintenance_flight.h"
#include "model/lookups.h"
#include "model/roles.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QCoro/QCoroTask>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTextLayout>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The arguments are taken by value, all but the repo, because the coroutine outlives the click
// handler that starts it. The repo must therefore outlive the pick.
QCoro::Task<void> mxFlightAddPhoto(QPointer<QWidget> context, Repo& repo, QList<MaintenanceFlightFile> files, MxMedia::Change onChanged)
{
    const auto blob = co_await pickAndStorePhoto(context, repo);
    // No photo was stored, or the block was closed during the pick; either way the list stays as
    // it was and nothing is reported.
    if (!blob || !context) co_return;
    files.append({*blob, QStringLiteral("Photo ") + formDate(MxRepo::today(repo))});
    onChanged(files);
}

} // namespace

QString MxMedia::videoName(const QString& path, const QString& today)
{
    // Both kinds of separator are accepted by turning "/" into "\" first: "clips/a.mov" and
    // "clips\a.mov" both give "a.mov". A path that ends in a separator leaves an empty last part,
    // which gets the dated name.
    const QString last = QString(path).replace(u'/', u'\\').split(u'\\').last();
    return last.isEmpty() ? QStringLiteral("Video ") + formDate(today) + QStringLiteral(".mp4") : last;
}

QString MxMedia::videoContentType(const QString& name)
{
    // Case does not matter, so "CLIP.MOV" counts as QuickTime; names with any other ending get the
    // MP4 type.
    return name.toLower().endsWith(QStringLiteral(".mov")) ? QStringLiteral("video/quicktime") : QStringLiteral("video/mp4");
}

std::optional<QString> MxMedia::videoTempName(const QString& blobId, const QString& name)
{
    // Replaces character by character, so the length stays the same. The limit of 128 matters
    // because isLetterOrNumber also accepts accented letters: "é 1.mp4" becomes "__1.mp4". Path
    // separators turn into "_" too, so the result is a single file name.
    const auto clean = [](QString text) {
        for (QChar& c : text)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'_' && c != u'-') c = u'_';
        return text;
    };
    const QString file = clean(blobId.left(12)) + u'-' + clean(name);
    // The check runs on the cleaned name, the one the file will really have.
    if (!MaintenanceFlight::isVideo({QString(), file})) return std::nullopt;
    return file;
}

// Lets Qt lay the whole name out at the given width, then keeps the lines if there are at most
// two. Otherwise the first line stays and everything after it is shortened to one line: "aaaa",
// "bbbb", "cc" becomes "aaaa" and "bbbbcc" cut with an ellipsis.
QStringList MxMedia::nameLines(const QFont& font, const QString& name, int width)
{
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the line's start and length are read, since it decides
        // where the line breaks.
        line.setLineWidth(width);
        lines << name.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (lines.size() <= 2) return lines;
    // The first line starts at position 0, so its length is also the position where the rest
    // begins.
    const QString rest = name.mid(lines[0].size());
    return {lines[0], QFontMetrics(font).elidedText(rest, Qt::ElideRight, width)};
}

namespace {

QCoro::Task<void> mxFlightOpenVideo(QPointer<QWidget> context, Repo& repo, MaintenanceFlightFile file)
{
    const std::optional<QByteArray> bytes = co_await repo.blob(file.blob);
    // The tile may have been destroyed while the bytes were fetched; the QPointer is then null and
    // there is nowhere to show a message.
    if (!context) co_return;
    if (!bytes) {
        showMessage(context, QStringLiteral("The video is not on this device yet. Connect to the server and try again."), {.error = true});
        co_return;
    }
    const auto name = MxMedia::videoTempName(file.blob, file.name);
    if (!name) {
        showMessage(context, QStringLiteral("No app on this device opens the video."), {.error = true});
        co_return;
    }
    // The name depends only on the blob and the file name, so opening the same video again
    // overwrites its earlier copy. A write that stores fewer bytes than asked counts as a failure.
    QFile out(QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u'/' + *name);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(*bytes) != bytes->size()) {
        showMessage(context, QStringLiteral("The video could not be opened: ") + out.errorString(), {.error = true});
        co_return;
    }
    // Closing flushes the buffered bytes, so the player finds the complete file.
    out.close();
    if (!LinkOpener::open(repo, QUrl::fromLocalFile(out.fileName())))
        showMessage(context, QStringLiteral("No app on this device opens the video."), {.error = true});
}

// A video's tile: the play icon above its name.
void mxFlightVideoTile(QPushButton* tile, Repo& repo, const MaintenanceFlightFile& file)
{
    // The icon above the name: beside it, a phone's clip name does not fit the tile.
    auto* inside = new QVBoxLayout(tile);
    inside->setContentsMargins(6, 10, 6, 6);
    inside->setSpacing(4);
    auto* play = new IconLabel(QStringLiteral("play_circle"), 36);
    // The icon and the name let the mouse through, so a click on either reaches the button below.
    play->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(play, 0, Qt::AlignHCenter);
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("mx-file-name"));
    QFont small = name->font();
    small.setPixelSize(11);
    name->setFont(small);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The tile is 110 wide with a margin of 6 on each side, which leaves 98 pixels for the name.
    // It is measured in the same font the label uses.
    name->setText(MxMedia::nameLines(small, file.name, 110 - 12).join(u'\n'));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(name, 1);
    tile->setToolTip(file.name);
    tile->setAccessibleName(file.name);
    QObject::connect(tile, &QPushButton::clicked, tile, [tile, &repo, file] { mxFlightOpenVideo(tile, repo, file); });
}

// The cross in a tile's corner that removes its file, once confirmed.
void mxFlightRemoveButton(QPushButton* tile, const QList<MaintenanceFlightFile>& files, int i, const MxMedia::Change& onChanged)
{
    auto* remove = new QToolButton(tile);
    remove->setObjectName(QStringLiteral("mx-file-remove"));
    remove->setIcon(materialIcon(QStringLiteral("close")));
    remove->setToolTip(QStringLiteral("Remove"));
    // The cross is in no layout, so it is placed by hand: 84 pixels from the left of the 110 pixel
    // tile, 2 from its top.
    remove->move(110 - 26, 2);
    QObject::connect(remove, &QToolButton::clicked, remove, [remove, files, i, onChanged] {
        askRemove(remove, QStringLiteral("this file"), [files, i, onChanged] {
            // The index belongs to the list captured with it: with a, b, c and i = 1, a and c are
            // reported.
            QList<MaintenanceFlightFile> rest = files;
            rest.removeAt(i);
            onChanged(rest);
        });
    });
}

// A picked video joins the files unless it is too large or cannot be read.
void mxFlightAddVideo(QWidget* from, Repo& repo, const QList<MaintenanceFlightFile>& files, const MxMedia::Change& onChanged)
{
    const QString path = QFileDialog::getOpenFileName(from, QStringLiteral("Add video"), {},
                                                      QStringLiteral("Videos (*.mp4 *.mov *.m4v *.webm *.3gp *.avi)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    // The size first, so that a huge pick is never read whole.
    if (!MxMedia::videoFits(QFileInfo(path).size())) {
        showMessage(from, QStringLiteral("The video is larger than 20 MB: record a shorter clip."), {.error = true});
        return;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        showMessage(from, QStringLiteral("The video could not be added: ") + f.errorString(), {.error = true});
        return;
    }
    // The name comes before the blob because the content type is derived from it.
    const QString name = MxMedia::videoName(path, MxRepo::today(repo));
    QList<MaintenanceFlightFile> more = files;
    more.append({repo.addBlob(f.readAll(), MxMedia::videoContentType(name)), name});
    onChanged(more);
}

} // namespace

MxMedia::MxMedia(Repo& repo, const QList<MaintenanceFlightFile>& files, bool editable, Change onChanged, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-media"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Photos and videos"));
    heading->setProperty("textStyle", QStringLiteral("titleSmall"));
    column->addWidget(heading);
    if (files.isEmpty()) column->addWidget(mxSmall(QStringLiteral("None")));
    auto* tiles = new QWidget;
    auto* flow = new FlowLayout(tiles, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < files.size(); ++i) {
        const MaintenanceFlightFile file = files[i];
        auto* tile = new QPushButton;
        tile->setObjectName(QStringLiteral("mx-file-") + QString::number(i));
        tile->setFixedSize(110, 110);
        if (MaintenanceFlight::isVideo(file)) {
            mxFlightVideoTile(tile, repo, file);
        } else {
            auto* image = new BlobImage(repo, file.blob, {}, tile);
            image->setGeometry(0, 0, 110, 110);
            connect(tile, &QPushButton::clicked, tile, [tile, &repo, file] { PhotoViewer::open(tile, repo, file.blob, file.name); });
        }
        // The cross is created after the tile's content, so it lies on top of the picture and
        // receives its own clicks.
        if (editable) mxFlightRemoveButton(tile, files, i, onChanged);
        flow->addWidget(tile);
    }
    column->addWidget(tiles);
    // A read-only block ends here and never calls onChanged.
    if (!editable) return;
    auto* buttons = new QHBoxLayout;
    auto* photo = new QPushButton(materialIcon(QStringLiteral("photo_camera")), QStringLiteral("Add photo"));
    photo->setObjectName(QStringLiteral("mx-add-photo"));
    connect(photo, &QPushButton::clicked, this, [this, &repo, files, onChanged] { mxFlightAddPhoto(this, repo, files, onChanged); });
    auto* video = new QPushButton(materialIcon(QStringLiteral("videocam")), QStringLiteral("Add video"));
    video->setObjectName(QStringLiteral("mx-add-video"));
    connect(video, &QPushButton::clicked, this, [this, &repo, files, onChanged] { mxFlightAddVideo(this, repo, files, onChanged); });
    buttons->addWidget(photo);
    buttons->addWidget(video);
    buttons->addStretch();
    column->addLayout(buttons);
}
