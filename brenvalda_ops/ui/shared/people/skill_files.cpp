/*
 * Holds the dialogs and helpers with which a person's courses are dated, given certificate files,
 * named and limited to groups. The interactive functions are coroutines: they open a dialog, sheet
 * or page, wait without blocking the window and hand the answer back, with an empty optional for a
 * cancelled question. Dates, names and groups are only returned, so saving them is up to the
 * caller, while a picked file is put into the store at once and returned as a reference to its
 * blob. Since widgets can vanish during a wait, pages are held through QPointer and checked again
 * afterwards.
 */
#include "ui/shared/people/skill_files.h"

#include "safety/poll.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace SkillColours {
QColor valid() { return ScreenColours::now().green; }
QColor expiring() { return ScreenColours::now().expiresSoon; }
QColor critical() { return ScreenColours::now().red; }
QColor none() { return ScreenColours::now().nothingHeld; }

// Critical and expired share one colour, although isHeld tells them apart. A status outside the
// listed cases falls through to the colour for none.
QColor of(SkillStatus status)
{
    switch (status) {
    case SkillStatus::valid: return valid();
    case SkillStatus::expiring: return expiring();
    case SkillStatus::critical:
    case SkillStatus::expired: return critical();
    case SkillStatus::none: break;
    }
    return none();
}
} // namespace SkillColours

// A critical holding still counts as held; an expired one does not.
bool isHeld(SkillStatus status)
{
    return status == SkillStatus::valid || status == SkillStatus::expiring || status == SkillStatus::critical;
}

// Takes the time from the store's wall clock instead of asking the system here, so dates written
// with it follow the store.
QString skillsToday(const Repo& repo) { return todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC)); }

// Returns the same day a year later, reading only the first ten characters so that a time after
// the date does no harm. Text that is no date comes back unchanged. When the day is missing in the
// next year, the count runs on from the first of the month: 2024-02-29 gives 2025-02-01 plus 28
// days, which is 2025-03-01.
QString plusOneYear(const QString& isoDay)
{
    const QDate d = QDate::fromString(isoDay.left(10), Qt::ISODate);
    if (!d.isValid()) return isoDay;
    const QDate same(d.year() + 1, d.month(), d.day());
    return isoDate(same.isValid() ? same : QDate(d.year() + 1, d.month(), 1).addDays(d.day() - 1));
}

namespace SkillFiles {

namespace {
// The default file and day questions, looked up by store. They take text by value because a
// coroutine may still need it after the caller's argument is gone.
struct SkillFileDialogs {
    ChoosePdf choosePdf = [](QWidget* from) -> QCoro::Task<QString> {
        co_return QFileDialog::getOpenFileName(from, QStringLiteral("Choose the certificate"), {}, QStringLiteral("PDF (*.pdf)"));
    };
    PickDay pickDay = [](QWidget* from, QString initial) -> QCoro::Task<std::optional<QString>> {
        const QDate start = QDate::fromString(initial.left(10), Qt::ISODate);
        // An unreadable start date falls back to today; the choice is limited to the years from
        // 1970 up to the first day of 2100.
        AskDayOptions dayOptions{.initial = start.isValid() ? start : localNow().date(), .first = QDate(1970, 1, 1), .last = QDate(2100, 1, 1)};
        const std::optional<QDate> day =
            co_await askDay(from, QStringLiteral("Date"),
                            std::move(dayOptions));
        if (!day) co_return std::nullopt;
        co_return isoDate(*day);
    };
};
} // namespace

// Gives a reference, so assigning to it replaces the question for later calls with the same store.
// The same holds for dayPicker.
ChoosePdf& pdfChooser(const Repo& store) { return StoreState::of<SkillFileDialogs>(store).choosePdf; }
PickDay& dayPicker(const Repo& store) { return StoreState::of<SkillFileDialogs>(store).pickDay; }

} // namespace SkillFiles

// Opens the dialog and waits for its end; true means accepted. The dialog is not touched after the
// wait, since it may be deleted by then. Callers that need its contents copy them in a handler of
// accepted.
QCoro::Task<bool> runSkillDialog(AskDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    // A dialog deleted along with its parent may never finish, and without this answer the caller
    // would wait forever.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    const std::optional<bool> accepted = co_await result;
    co_return accepted.value_or(false);
}

// Starts from the existing holding, or for a new one from today with an expiry a year later:
// 2025-03-10 gives 2026-03-10. An existing holding without expiry stays without one, and a course
// marked noExpiry drops any stored expiry. The files are carried along unchanged, so that saving
// new dates does not lose them.
SkillDatesDialog::SkillDatesDialog(QWidget* context, const Repo& store, const SkillNode& node, const std::optional<SkillHolding>& holding,
                                   const QString& today)
    : AskDialog(context, node.name, QStringLiteral("Save")), store_(store), node_(node), files_(holding ? holding->files : QList<SkillFile>{}),
      takenButton_(new QPushButton), expiresButton_(new QPushButton), error_(new QLabel)
{
    setObjectName(QStringLiteral("course-dates"));
    taken_ = holding ? holding->taken : today;
    if (node.noExpiry) expires_ = std::nullopt;
    else if (!holding) expires_ = plusOneYear(today);
    else expires_ = holding->expires;

    auto* body = new QWidget;
    body->setFixedWidth(360);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    if (node.id == QLatin1String("ca")) {
        code_ = new QLineEdit(holding ? holding->code.value_or(QString()) : QString());
        code_->setObjectName(QStringLiteral("course-ca-code"));
        code_->setPlaceholderText(QStringLiteral("Your CA code"));
        code_->setMaxLength(40);
        l->addWidget(new QLabel(QStringLiteral("Your CA code")));
        l->addWidget(code_);
    } else {
        // Kept as it was: only "ca" shows the field.
        code_ = new QLineEdit(holding ? holding->code.value_or(QString()) : QString(), this);
        code_->hide();
    }
    takenButton_->setObjectName(QStringLiteral("course-taken"));
    takenButton_->setIcon(materialIcon(QStringLiteral("event_available")));
    connect(takenButton_, &QPushButton::clicked, this, [this] { pick(false); });
    l->addWidget(takenButton_);
    // Only courses that can expire get the switch; refresh therefore tests expiresSwitch_ before
    // using it.
    if (!node.noExpiry) {
        expiresSwitch_ = new QCheckBox(QStringLiteral("Expires"));
        expiresSwitch_->setObjectName(QStringLiteral("course-expires-switch"));
        connect(expiresSwitch_, &QCheckBox::toggled, this, [this](bool on) {
            // Nothing to do when the switch already agrees with the date. Otherwise switching on
            // proposes a year after the day taken, not the expiry held before, and switching off
            // removes the date.
            if (on == expires_.has_value()) return;
            setExpires(on ? std::optional<QString>(plusOneYear(taken_)) : std::nullopt);
        });
        l->addWidget(expiresSwitch_);
    } else {
        auto* never = new QLabel(QStringLiteral("Never expires"));
        never->setObjectName(QStringLiteral("course-never-expires"));
        l->addWidget(never);
    }
    expiresButton_->setObjectName(QStringLiteral("course-expires"));
    expiresButton_->setIcon(materialIcon(QStringLiteral("event_busy")));
    connect(expiresButton_, &QPushButton::clicked, this, [this] { pick(true); });
    l->addWidget(expiresButton_);
    error_->setObjectName(QStringLiteral("course-dates-error"));
    error_->setText(QStringLiteral("The expiry date must be after the date taken."));
    styleFromLook(error_, [](const DisplayTheme& theme) { return QStringLiteral("color: %1;").arg(cssColour(ScreenColours::of(theme).red)); });
    error_->setWordWrap(true);
    l->addWidget(error_);
    setBody(body);
    // Comes last because refresh fills and shows widgets that must all exist by now.
    refresh();
}

// ISO dates sort as text in the order of their days, so comparing strings is enough. The expiry
// must be strictly later: taken and expiring on 2025-03-10 is refused, while no expiry at all is
// accepted.
bool SkillDatesDialog::datesValid() const { return !expires_ || *expires_ > taken_; }

SkillHolding SkillDatesDialog::result() const
{
    SkillHolding h;
    h.taken = taken_;
    h.expires = expires_;
    h.files = files_;
    // A code of blanks only is stored as no code, not as an empty one.
    const QString code = code_->text().trimmed();
    if (!code.isEmpty()) h.code = code;
    return h;
}

// Leaves the expiry alone. If the new day is on or after it, refresh shows the error and disables
// Save until one of the dates is changed.
void SkillDatesDialog::setTaken(const QString& day)
{
    taken_ = day;
    refresh();
}

void SkillDatesDialog::setExpires(const std::optional<QString>& day)
{
    // Keeps the rule that a noExpiry course has no date, whatever the caller passes.
    expires_ = node_.noExpiry ? std::nullopt : day;
    refresh();
}

// Brings every widget in line with taken_ and expires_. Both setters end here, so the texts, the
// error and the Save button cannot drift from the dates.
void SkillDatesDialog::refresh()
{
    takenButton_->setText(QStringLiteral("Taken on\n") + formDate(taken_));
    if (expiresSwitch_) {
        // Without the block, setChecked would call the toggled handler, which is meant for the
        // person's own clicks.
        const QSignalBlocker block(expiresSwitch_);
        expiresSwitch_->setChecked(expires_.has_value());
    }
    expiresButton_->setVisible(expires_.has_value());
    if (expires_) expiresButton_->setText(QStringLiteral("Expires on\n") + formDate(*expires_));
    error_->setVisible(!datesValid());
    actionButton()->setEnabled(datesValid());
}

QCoro::Task<> SkillDatesDialog::pick(bool expiry)
{
    // The dialog can be closed and deleted while the day question is open, so its members may be
    // used afterwards only if self is still set. A cancelled question leaves the dates as they
    // were.
    QPointer<SkillDatesDialog> self(this);
    const QString start = expiry ? expires_.value_or(taken_) : taken_;
    const std::optional<QString> day = co_await SkillFiles::dayPicker(store_)(this, start);
    if (!self || !day) co_return;
    if (expiry) setExpires(*day);
    else setTaken(*day);
}

QCoro::Task<std::optional<SkillHolding>> editCourseDates(QWidget* context, const Repo& store, SkillNode node,
                                                         std::optional<SkillHolding> holding, QString today)
{
    auto* dialog = new SkillDatesDialog(context, store, node, holding, today);
    SkillHolding result;
    // Copies the entries while the dialog still exists. The local result lives in the coroutine's
    // frame, so the reference stays good during the wait.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &result] { result = dialog->result(); });
    if (!co_await runSkillDialog(dialog)) co_return std::nullopt;
    co_return result;
}

// Asks for PDF or photo, then stores the content as a blob and returns the blob's reference with a
// name and the PDF flag, by which openSkillFile later chooses the viewer. Nothing is attached to a
// holding here; the caller does that with the returned value.
QCoro::Task<std::optional<SkillFile>> pickSkillFile(QWidget* context, Repo& repo)
{
    QPointer<QWidget> page(context);
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    auto* pdf = new QPushButton(materialIcon(QStringLiteral("picture_as_pdf")), QStringLiteral("PDF file"));
    pdf->setObjectName(QStringLiteral("skill-file-pdf"));
    auto* photo = new QPushButton(materialIcon(QStringLiteral("photo_camera")), QStringLiteral("Photo"));
    photo->setObjectName(QStringLiteral("skill-file-photo"));
    l->addWidget(pdf);
    l->addWidget(photo);
    auto* sheet = new BottomSheet(context, content, {});
    sheet->setObjectName(QStringLiteral("skill-file-sheet"));
    QObject::connect(pdf, &QPushButton::clicked, sheet, [sheet] { sheet->close(QStringLiteral("pdf")); });
    QObject::connect(photo, &QPushButton::clicked, sheet, [sheet] { sheet->close(QStringLiteral("photo")); });
    const std::optional<QVariant> choice = co_await sheet->open();
    // The page may have been deleted or left while the sheet was open; a further question would
    // then appear out of place.
    if (!choice || !page || !page->isVisible()) co_return std::nullopt;
    if (choice->toString() == QLatin1String("photo")) {
        PhotoPickOptions photoOptions{.cameraLabel = QStringLiteral("Photograph the certificate")};
        const std::optional<QString> blob =
            co_await pickAndStorePhoto(page, repo, std::move(photoOptions));
        if (!blob) co_return std::nullopt;
        co_return SkillFile{*blob, QStringLiteral("Photo ") + formDate(skillsToday(repo)), false};
    }
    const QString path = co_await SkillFiles::pdfChooser(repo)(page);
    if (path.isEmpty() || !page) co_return std::nullopt;
    QFile file(path);
    // Checked before reading, so that a huge file is not loaded into memory just to be refused.
    if (file.size() > SkillFiles::maxPdfBytes) {
        if (page->isVisible()) showMessage(page, QStringLiteral("The file is larger than 20 MB."), {.error = true});
        co_return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (page->isVisible()) showMessage(page, QStringLiteral("Could not read the file: ") + file.errorString(), {.error = true});
        co_return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // Checked again on the bytes really read, since the file can grow after the first check or
    // report a size that does not match its content.
    if (bytes.size() > SkillFiles::maxPdfBytes) {
        if (page->isVisible()) showMessage(page, QStringLiteral("The file is larger than 20 MB."), {.error = true});
        co_return std::nullopt;
    }
    const QString blob = repo.addBlob(bytes, QStringLiteral("application/pdf"));
    co_return SkillFile{blob, QFileInfo(path).fileName(), true};
}

// Photos go to their viewer by blob reference, whereas a PDF's bytes are fetched first. If the
// page is gone or hidden by the time they arrive, nothing is opened or reported.
QCoro::Task<> openSkillFile(QWidget* context, Repo& repo, SkillFile file)
{
    QPointer<QWidget> page(context);
    if (!file.pdf) {
        PhotoViewer::open(context, repo, file.blob, file.name);
        co_return;
    }
    const std::optional<QByteArray> bytes = co_await repo.blob(file.blob);
    if (!page || !page->isVisible()) co_return;
    if (!bytes) {
        showMessage(page, QStringLiteral("The file is not on this device yet. Connect to the server and try again."), {.error = true});
        co_return;
    }
    pushPage(page, new PdfViewScreen(*bytes, file.name.isEmpty() ? QStringLiteral("Certificate.pdf") : file.name));
}

// Returns the trimmed name. An accepted but blank name gives the same empty answer as cancelling,
// so callers never receive an empty name.
QCoro::Task<std::optional<QString>> askSkillName(QWidget* context, QString title, QString initial)
{
    auto* dialog = new AskDialog(context, title, QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("skill-name"));
    auto* field = new QLineEdit(initial);
    field->setObjectName(QStringLiteral("skill-name-field"));
    field->setPlaceholderText(QStringLiteral("Name"));
    dialog->setBody(field);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    QString typed;
    // Reads the field on acceptance, because the dialog and its field may be gone once the wait
    // ends.
    QObject::connect(dialog, &QDialog::accepted, dialog, [&typed, field] { typed = field->text().trimmed(); });
    field->setFocus();
    if (!co_await runSkillDialog(dialog) || typed.isEmpty()) co_return std::nullopt;
    co_return typed;
}

// Lets the person pick the groups that see a course. An empty list is a real answer and means
// everybody, whereas no list means the question was cancelled, so callers must keep the two apart.
QCoro::Task<std::optional<QStringList>> pickSkillGroups(QWidget* context, Repo& repo, SkillNode node)
{
    auto* dialog = new AskDialog(context, node.name + QStringLiteral(": for whom?"), QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("skill-groups"));
    const QList<std::pair<QString, QString>> choices = PollAudience::choices(repo);
    // One working copy shared by the button handlers and this coroutine; node.audience itself
    // stays untouched.
    auto picked = std::make_shared<QStringList>(node.audience);
    auto* body = new QWidget;
    body->setFixedWidth(420);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* line = new QLabel;
    line->setObjectName(QStringLiteral("skill-groups-line"));
    line->setWordWrap(true);
    l->addWidget(line);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    QList<QPushButton*> buttons;
    const auto refresh = [&repo, picked, line, &buttons] {
        line->setText(picked->isEmpty() ? QStringLiteral("Everybody (no group picked).")
                                        : QStringLiteral("Shown in the skill tree of: ") + PollAudience::describe(*picked, repo) + u'.');
        for (QPushButton* b : buttons) {
            // Setting the chips from the list must not fire toggled, whose handler would edit the
            // list and call refresh again.
            const QSignalBlocker block(b);
            b->setChecked(picked->contains(b->property("key").toString()));
        }
    };
    for (const auto& [key, label] : choices) {
        auto* chip = new QPushButton(label);
        chip->setObjectName(QStringLiteral("skill-group-") + key);
        chip->setCheckable(true);
        chip->setProperty("key", key);
        buttons.append(chip);
        flow->addWidget(chip);
    }
    // The buttons list lives in this frame, which outlives the dialog's use of it.
    for (QPushButton* chip : buttons)
        QObject::connect(chip, &QPushButton::toggled, dialog, [picked, key = chip->property("key").toString(), refresh](bool on) {
            // Removing the key first keeps it in the list at most once, even if the stored
            // audience held it twice.
            picked->removeAll(key);
            if (on) picked->append(key);
            refresh();
        });
    l->addWidget(chips);
    auto* everybody = new QPushButton(QStringLiteral("Everybody"));
    everybody->setObjectName(QStringLiteral("skill-groups-everybody"));
    QObject::connect(everybody, &QPushButton::clicked, dialog, [picked, refresh] {
        picked->clear();
        refresh();
    });
    l->addWidget(everybody, 0, Qt::AlignLeft);
    dialog->setBody(body);
    refresh();
    if (!co_await runSkillDialog(dialog)) co_return std::nullopt;
    QStringList out;
    // Walks the choices instead of the picked list, so the result has their order and not that of
    // the clicks: with choices A, B, C, picking C and then A gives A, C. Keys that are no longer
    // offered are dropped.
    for (const auto& [key, label] : choices)
        if (picked->contains(key)) out.append(key);
    co_return out;
}
