/*
 * Shows, edits and lists maintenance flights, whose report, outcome, media and flight data are
 * fields of a duty record. MaintenanceFlightCard turns each edit into a patch of one duty field.
 * MxMedia leaves the duty alone and hands the whole new file list to its callback, which the card
 * stores. The list screen passes only the duty id to MxFlightDetail, which looks the duty up again
 * for itself. The media block keeps the list it was built with, so a changed list needs a new
 * MxMedia. The repo is held by reference and must outlive these widgets.
 */
#include "ui/maintenance/mx_flight.h"

#include "model/lookups.h"
#include "model/roles.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/linked_field.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QCoro/QCoroTask>
#include <QDesktopServices>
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

// The key selects the value in MaintenanceFlight::data and, through dataKey, the duty field that
// is written. The label is only shown, so rewording it leaves stored data alone.
struct MxFlightItem {
    const char* key;
    const char* label;
};
// The order here is the order of the fields on the card and of the rows on the detail page.
constexpr MxFlightItem mxFlightItems[] = {{"route", "Route"},          {"block", "Block time"},
                                          {"air", "Flight time"},      {"landings", "Landings"},
                                          {"fuelStart", "Fuel at start (kg)"}, {"fuelEnd", "Fuel at end (kg)"}};

// An empty list becomes an empty array, not null, so removing the last file still stores a list.
JsonArray mxFlightFilesJson(const QList<MaintenanceFlightFile>& files)
{
    JsonArray list;
    for (const MaintenanceFlightFile& f : files) list.emplace_back(JsonObject{{"blob", toJsonString(f.blob)}, {"name", toJsonString(f.name)}});
    return list;
}

// Returns none as it stands when the duty's helicopter is not found, so the caller chooses the
// wording: "No helicopter" in the list, "-" on the detail page.
QString mxFlightHeli(const Repo& repo, const Duty& duty, const QString& none)
{
    const auto heli = Lookups::helicopter(repo, duty.helicopterId());
    return heli ? heli->registration() : none;
}

// A coroutine can outlive the call that started it, so the list, the callback and the guarded
// widget pointer are taken by value and kept in its frame. References to the button's captures
// could dangle by the time the photo is stored. The repo is a plain reference and must still exist
// then.
QCoro::Task<void> mxFlightAddPhoto(QPointer<QWidget> context, Repo& repo, QList<MaintenanceFlightFile> files, MxMedia::Change onChanged)
{
    const auto blob = co_await pickAndStorePhoto(context, repo);
    // Either no blob came back or the widget was destroyed during the wait. In both cases the
    // callback is not called and the list stays as it was.
    if (!blob || !context) co_return;
    files.append({*blob, QStringLiteral("Photo ") + formDate(MxRepo::today(repo))});
    onChanged(files);
}

} // namespace

QString MxMedia::videoName(const QString& path, const QString& today)
{
    // Turning "/" into "\" first lets one split handle both separators: "C:/clips\a.mp4" gives
    // "a.mp4". A path that is empty or ends in a separator leaves an empty last part, and the name
    // is then made from the date. split keeps empty parts, so last() has an element to return even
    // for an empty path.
    const QString last = QString(path).replace(u'/', u'\\').split(u'\\').last();
    return last.isEmpty() ? QStringLiteral("Video ") + formDate(today) + QStringLiteral(".mp4") : last;
}

QString MxMedia::videoContentType(const QString& name)
{
    // Case is ignored, so "CLIP.MOV" counts as QuickTime; a name with another ending, or none,
    // gets video/mp4.
    return name.toLower().endsWith(QStringLiteral(".mov")) ? QStringLiteral("video/quicktime") : QStringLiteral("video/mp4");
}

std::optional<QString> MxMedia::videoTempName(const QString& blobId, const QString& name)
{
    const auto clean = [](QString text) {
        // Works on its own copy of the text. "My clip (1).mp4" becomes "My_clip__1_.mp4". The test
        // against 128 is needed because isLetterOrNumber also accepts accented and non-Latin
        // letters. Slashes and backslashes are replaced too, so the result is one file name and
        // cannot point into another folder.
        for (QChar& c : text)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'_' && c != u'-') c = u'_';
        return text;
    };
    // The id in front keeps two videos with the same name apart, as long as their ids differ
    // within the first 12 characters.
    const QString file = clean(blobId.left(12)) + u'-' + clean(name);
    // The check runs on the cleaned name, because that is the name the file gets on disk and the
    // one the system picks an application by.
    if (!MaintenanceFlight::isVideo({QString(), file})) return std::nullopt;
    return file;
}

QStringList MxMedia::nameLines(const QFont& font, const QString& name, int width)
{
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // The width has to be set before the line is read: it decides how much text the line takes,
    // and so where the next one starts. createLine returns an invalid line once the text is used
    // up, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << name.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (lines.size() <= 2) return lines;
    // The second line is rebuilt from everything after the first, not from the second line found
    // above, so that the ellipsis stands for all the text left out. With lines of 14, 14 and 6
    // characters, the 20 after the first are shortened to the width.
    const QString rest = name.mid(lines[0].size());
    return {lines[0], QFontMetrics(font).elidedText(rest, Qt::ElideRight, width)};
}

// Returns a reference to one function object shared by the whole process, so an assignment through
// it changes how later videos are opened, until another one is assigned.
std::function<bool(const QUrl&)>& MxMedia::opener()
{
    static std::function<bool(const QUrl&)> open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return open;
}

namespace {

// Copies a stored video into the temporary folder and hands it to the opener. The file entry is
// taken by value and the widget as a QPointer, since both are needed after the wait for the bytes,
// when the tile may be gone.
QCoro::Task<void> mxFlightOpenVideo(QPointer<QWidget> context, Repo& repo, MaintenanceFlightFile file)
{
    const std::optional<QByteArray> bytes = co_await repo.blob(file.blob);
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
    // The same video gets the same name each time, and Truncate replaces what an earlier opening
    // left there. The copy is not deleted here, because the other application reads it after this
    // function has returned.
    QFile out(QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u'/' + *name);
    // The write is tried only if the file opened. A count below the full size, as on a full disk,
    // is a failure too, so a clip cut short is not passed on.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(*bytes) != bytes->size()) {
        showMessage(context, QStringLiteral("The video could not be opened: ") + out.errorString(), {.error = true});
        co_return;
    }
    // Closing flushes what QFile still buffers; without it the player could start on a file that
    // lacks its end.
    out.close();
    if (!MxMedia::opener()(QUrl::fromLocalFile(out.fileName())))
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
    // Mouse events go through to the tile beneath, so a press on the icon counts as a press on the
    // button. The name label below gets the same setting.
    play->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(play, 0, Qt::AlignHCenter);
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("mx-file-name"));
    QFont small = name->font();
    small.setPixelSize(11);
    name->setFont(small);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The width is the tile's 110 pixels less the 6-pixel margin on each side, so 98; change it
    // together with the margins and the tile size. The text is measured in the font given to the
    // label, and the label does not wrap by itself, so the breaks found here are the ones shown.
    name->setText(MxMedia::nameLines(small, file.name, 110 - 12).join(u'\n'));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(name, 1);
    // The tile may show a shortened name, so the tooltip and the accessible name carry the full
    // one.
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
    // The button is in no layout and is placed by hand: x is 110 - 26 = 84, which leaves 26 pixels
    // to the tile's right edge.
    remove->move(110 - 26, 2);
    // List and index are captured together, so the index fits the list it is applied to, even
    // though the user answers the question later.
    QObject::connect(remove, &QToolButton::clicked, remove, [remove, files, i, onChanged] {
        askRemove(remove, QStringLiteral("this file"), [files, i, onChanged] {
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
    // An empty path means the dialog was cancelled, so nothing is reported.
    if (path.isEmpty()) return;
    // The size first, so that a huge pick is never read whole.
    if (!MxMedia::videoFits(QFileInfo(path).size())) {
        showMessage(from, QStringLiteral("The video is larger than 20 MB: record a shorter clip."), {.error = true});
        return;
    }
    QFile f(path);
    // A file that vanished after the pick has size 0 in QFileInfo and passes the size check, so it
    // is caught here.
    if (!f.open(QIODevice::ReadOnly)) {
        showMessage(from, QStringLiteral("The video could not be added: ") + f.errorString(), {.error = true});
        return;
    }
    // The name comes first because the content type is derived from its ending.
    const QString name = MxMedia::videoName(path, MxRepo::today(repo));
    QList<MaintenanceFlightFile> more = files;
    more.append({repo.addBlob(f.readAll(), MxMedia::videoContentType(name)), name});
    onChanged(more);
}

} // namespace

// Builds one tile per file and, when editable, the remove crosses and the two add buttons. Each
// handler holds its own copy of the file or list, since the caller's list may be gone when a
// button is pressed.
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
        // Added after the tile's content, so it is stacked above the picture that fills the whole
        // tile and can be pressed.
        if (editable) mxFlightRemoveButton(tile, files, i, onChanged);
        flow->addWidget(tile);
    }
    column->addWidget(tiles);
    // A read-only block stops here and has no remove crosses either, so it never calls onChanged.
    // That is why a caller may pass an empty function with editable false; calling an empty
    // std::function would throw.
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

// The card is built once from the duty as it is now. Its handlers do not keep the duty, only its
// id, and write through the repo.
MaintenanceFlightCard::MaintenanceFlightCard(Repo& repo, const QString& dutyId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-flight-card"));
    const auto duty = Lookups::duty(repo, dutyId);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new SectionCard(QStringLiteral("Maintenance flight"),
                                 {.subtitle = QStringLiteral("Report, photos, videos and flight data go to the server for the maintenance staff."),
                                  .icon = QStringLiteral("build")});
    column->addWidget(card);
    // For an unknown duty the card keeps its title and subtitle but gets no fields, as there is no
    // record to read from or write to.
    if (!duty) return;
    const MaintenanceFlight flight(*duty);
    // The one way from this card to the repo: each call patches a single field, so an edit to the
    // report does not carry along old values of the others. It is copied into the handlers, which
    // run after the constructor has returned, so it holds the id by value.
    const auto write = [&repo, dutyId](const QString& key, Json value) {
        repo.patch(QStringLiteral("duty"), dutyId, FieldChanges().set(key, std::move(value)));
    };
    card->addWidget(new QLabel(QStringLiteral("Maintenance report")));
    auto* report = new QPlainTextEdit(flight.report());
    report->setObjectName(QStringLiteral("mx-report-") + dutyId);
    report->setPlaceholderText(QStringLiteral("Why the flight was made, what was checked, what was seen"));
    report->setTabChangesFocus(true);
    report->setMinimumHeight(report->fontMetrics().lineSpacing() * 3 + 16);
    // Connected after the stored text was set, so building the card writes nothing; after that
    // each change of the text is written at once. Trimming only decides whether the report is
    // blank: "   " is written as null, while " ok " keeps its spaces.
    connect(report, &QPlainTextEdit::textChanged, report, [report, write] {
        const QString text = report->toPlainText();
        write(QStringLiteral("mxf.report"), text.trimmed().isEmpty() ? Json() : toJson(text));
    });
    card->addWidget(report);
    auto* outcomes = new QHBoxLayout;
    for (MaintenanceOutcome o : allMaintenanceOutcomes) {
        auto* chip = new QPushButton(label(o));
        chip->setObjectName(QStringLiteral("mx-outcome-") + key(o));
        chip->setCheckable(true);
        chip->setProperty("outlined", true);
        // This is the outcome at the time the card was built, not the chip's current check mark.
        // Pressing the chosen chip writes null and so takes the outcome back; pressing another
        // writes that chip's key. With no outcome stored, no chip is checked.
        const bool chosen = flight.outcome() == o;
        chip->setChecked(chosen);
        const QString k = key(o);
        connect(chip, &QPushButton::clicked, chip, [write, k, chosen] { write(QStringLiteral("mxf.outcome"), chosen ? Json() : toJson(k)); });
        outcomes->addWidget(chip);
    }
    outcomes->addStretch();
    // The card takes widgets, not layouts, so the row is wrapped in a widget that then owns the
    // layout.
    card->addWidget([&] {
        auto* w = new QWidget;
        w->setLayout(outcomes);
        return w;
    }());
    // Adding and removing both arrive here as the complete list, which replaces the stored field
    // in one write.
    card->addWidget(new MxMedia(repo, flight.files(), true, [write](const QList<MaintenanceFlightFile>& files) {
        write(QStringLiteral("mxf.files"), Json(mxFlightFilesJson(files)));
    }));
    auto* heading = new QLabel(QStringLiteral("Flight data"));
    heading->setProperty("textStyle", QStringLiteral("titleSmall"));
    card->addWidget(heading);
    for (const MxFlightItem& item : mxFlightItems) {
        const QString k = QString::fromLatin1(item.key);
        // The first callback takes typed text and the second writes null. Unlike the report, the
        // text is stored trimmed: " 42 " becomes "42", and blank text becomes null, the same as
        // the second callback.
        auto* field = new LinkedField(
            flight.data(repo, k), QString::fromUtf8(item.label),
            [write, k](const QString& text) {
                write(MaintenanceFlight::dataKey(k), text.trimmed().isEmpty() ? Json() : toJson(text.trimmed()));
            },
            [write, k] { write(MaintenanceFlight::dataKey(k), Json()); });
        field->setObjectName(QStringLiteral("mx-data-") + k + u'-' + dutyId);
        card->addWidget(field);
    }
}

MxFlightsScreen::MxFlightsScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-flights-screen"));
    // The page function captures only the repo and reads the flights anew on each run, so it keeps
    // no list between runs.
    screen_ = new MxScreen(repo, QStringLiteral("Maintenance flight"), [&repo](MxScreen*, QVBoxLayout* page) {
        const QList<MaintenanceFlight> flights = MaintenanceFlight::all(repo);
        if (flights.isEmpty())
            page->addWidget(new EmptyHint(QStringLiteral("build"), QStringLiteral("No maintenance flights yet. The crew starts one in the "
                                                                                   "Duty tab: Maintenance flight.")));
        for (const MaintenanceFlight& f : flights) {
            // Outcome, route and file count are added only if present, so no stray separators
            // appear: a flight with no outcome, route "A - B" and 2 files reads "A - B · 2
            // file(s)".
            QStringList sub;
            if (const auto o = f.outcome()) sub << label(*o);
            if (const auto route = f.data(repo, QStringLiteral("route")).value()) sub << *route;
            if (const int n = int(f.files().size()); n > 0) sub << QString::number(n) + QStringLiteral(" file(s)");
            auto* row = new ListEntry(formDate(f.duty().date()) + QStringLiteral(" · ") + mxFlightHeli(repo, f.duty(), QStringLiteral("No helicopter")),
                                      {.icon = QStringLiteral("build"), .subtitle = sub.join(QStringLiteral(" · ")),
                                       .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
            // Copied because the flight belongs to a list that is gone by the time the row is
            // tapped.
            const QString id = f.duty().id();
            row->setObjectName(QStringLiteral("mx-flight-") + id);
            // The detail page is created on the tap, not for each row in advance.
            QObject::connect(row, &ListEntry::tapped, row, [row, &repo, id] { pushPage(row, new MxFlightDetail(repo, id)); });
            page->addWidget(row);
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}

namespace {

// A label and its selectable value, with the mark of where the value came from.
void mxFlightDetailRow(SectionCard* card, const QString& label, const QString& value, QWidget* mark = nullptr)
{
    auto* w = new QWidget;
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    auto* l = new QLabel(label);
    l->setStyleSheet(QStringLiteral("font-weight: 700;"));
    r->addWidget(l);
    auto* v = new QLabel(value);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->setObjectName(QStringLiteral("mx-detail-value"));
    // The stretch gives the value all spare width, which pushes the mark to the right edge.
    r->addWidget(v, 1);
    if (mark) r->addWidget(mark);
    card->addWidget(w);
}

// Each leg's times and fuel.
QWidget* mxFlightLegsCard(const QList<Leg>& legs)
{
    auto* card = new SectionCard(QStringLiteral("Legs"), {.icon = QStringLiteral("route")});
    for (const Leg& leg : legs) {
        // An empty time shows as "-", so the four labels keep their places: "Off 08:10 · Takeoff -
        // · Landing - · On 09:05".
        const auto dash = [](const QString& t) { return t.isEmpty() ? QStringLiteral("-") : t; };
        QString sub = QStringLiteral("Off ") + dash(leg.blockOff()) + QStringLiteral(" · Takeoff ") + dash(leg.takeoff()) +
                      QStringLiteral(" · Landing ") + dash(leg.landing()) + QStringLiteral(" · On ") + dash(leg.blockOn());
        // The test is for a recorded figure, not for a figure above zero: 0 shows as "Fuel 0 kg",
        // 412.6 as "Fuel 413 kg", and only a missing one is left out.
        if (const auto fob = leg.fob()) sub += QStringLiteral(" · Fuel ") + QString::number(qRound64(*fob)) + QStringLiteral(" kg");
        card->addWidget(new ListEntry((leg.from().isEmpty() ? QStringLiteral("?") : leg.from()) + QStringLiteral(" → ") +
                                          (leg.to().isEmpty() ? QStringLiteral("?") : leg.to()),
                                      {.subtitle = sub, .dense = true, .tappable = false}));
    }
    return card;
}

} // namespace

MxFlightDetail::MxFlightDetail(Repo& repo, const QString& dutyId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-flight-detail"));
    // The scaffold needs the builder when it is constructed, while the builder's function needs
    // the scaffold for its title. This shared pointer closes the circle: it is null at first and
    // filled in once the scaffold exists.
    auto scaffoldOf = std::make_shared<QPointer<PageScaffold>>();
    auto* builder = new RepoBuilder(repo, [&repo, dutyId, scaffoldOf]() -> QWidget* {
        const auto setTitle = [&](const QString& title) {
            if (*scaffoldOf) (*scaffoldOf)->setTitle(title);
        };
        const auto duty = Lookups::duty(repo, dutyId);
        // Must come before MaintenanceFlight is made, which dereferences the duty.
        if (!duty || duty->isDeleted()) {
            setTitle(QStringLiteral("Maintenance flight"));
            return new EmptyHint(QStringLiteral("flight_land"), QStringLiteral("This flight was deleted."));
        }
        setTitle(QStringLiteral("Maintenance flight · ") + formDate(duty->date()));
        const MaintenanceFlight flight(*duty);
        auto* body = new PageBody(900);
        auto* info = new SectionCard(QStringLiteral("Flight"), {.icon = QStringLiteral("flight")});
        mxFlightDetailRow(info, QStringLiteral("Helicopter"), mxFlightHeli(repo, *duty, QStringLiteral("-")));
        QStringList crew;
        // Seats without a user, and ids whose record is missing or is not a user, are skipped. A
        // user without a last name still appears, with the role and nothing after the colon.
        for (const CrewSeat& seat : duty->crew())
            if (seat.slot.userId)
                if (const SyncRecord* u = repo.get(*seat.slot.userId); u && u->type == QStringLiteral("user"))
                    crew << label(seat.role) + QStringLiteral(": ") + u->str("lastName").value_or(QString());
        mxFlightDetailRow(info, QStringLiteral("Crew"), crew.isEmpty() ? QStringLiteral("-") : crew.join(QStringLiteral(", ")));
        const auto outcome = flight.outcome();
        mxFlightDetailRow(info, QStringLiteral("Outcome"), outcome ? label(*outcome) : QStringLiteral("-"));
        body->addWidget(info);
        auto* report = new SectionCard(QStringLiteral("Maintenance report"), {.icon = QStringLiteral("description")});
        auto* text = new QLabel(flight.report().trimmed().isEmpty() ? QStringLiteral("No report written.") : flight.report());
        text->setObjectName(QStringLiteral("mx-detail-report"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        report->addWidget(text);
        body->addWidget(report);
        auto* data = new SectionCard(QStringLiteral("Flight data"), {.icon = QStringLiteral("insights")});
        for (const MxFlightItem& item : mxFlightItems) {
            const Linked<QString> value = flight.data(repo, QString::fromLatin1(item.key));
            QWidget* mark = nullptr;
            // A missing value shows as "-" without a mark. One that was not overridden gets the
            // AUTO mark with its source, and an overridden one gets the text from describe.
            if (value.value()) {
                if (!value.override) mark = new AutoMark(QStringLiteral("AUTO"), true, value.source);
                else mark = mxSmall(value.describe([](const QString& t) { return t; }));
            }
            mxFlightDetailRow(data, QString::fromUtf8(item.label), value.value().value_or(QStringLiteral("-")), mark);
        }
        body->addWidget(data);
        const QList<Leg> legs = Lookups::legsOfDuty(repo, dutyId);
        if (!legs.isEmpty()) body->addWidget(mxFlightLegsCard(legs));
        auto* media = new SectionCard(QStringLiteral("Photos and videos"), {.icon = QStringLiteral("perm_media")});
        media->addWidget(new MxMedia(repo, flight.files(), false, {}));
        body->addWidget(media);
        return body;
    });
    auto* scaffold = new PageScaffold(QStringLiteral("Maintenance flight"), builder);
    *scaffoldOf = scaffold;
    // Run only after the pointer is filled, so that the first build can already set the title.
    builder->rebuild();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}
