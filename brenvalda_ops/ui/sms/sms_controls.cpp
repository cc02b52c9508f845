#include "ui/sms/sms_controls.h"

#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/pdf_viewer.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

QColor SmsColours::intolerable() { return ScreenColours::now().riskIntolerable; }
QColor SmsColours::tolerable() { return ScreenColours::now().amber; }
QColor SmsColours::acceptable() { return ScreenColours::now().green; }
QColor SmsColours::hint() { return ScreenColours::now().hint; }
QColor SmsColours::cyan() { return ScreenColours::now().cyan; }
QColor SmsColours::green() { return ScreenColours::now().smsReports; }
QColor SmsColours::light() { return ScreenColours::now().onPanel; }

QColor SmsColours::of(RiskTolerability tolerability)
{
    switch (tolerability) {
    case RiskTolerability::intolerable: return intolerable();
    case RiskTolerability::tolerable: return tolerable();
    case RiskTolerability::acceptable: return acceptable();
    }
    return hint();
}

QColor SmsColours::of(const std::optional<RiskIndex>& risk) { return risk ? of(risk->tolerability()) : hint(); }

QColor SmsColours::of(OccurrenceStatus status)
{
    switch (status) {
    case OccurrenceStatus::open: return cyan();
    case OccurrenceStatus::review: return tolerable();
    case OccurrenceStatus::closed: return hint();
    }
    return hint();
}

QColor SmsColours::of(HazardStatus status)
{
    switch (status) {
    case HazardStatus::open: return tolerable();
    case HazardStatus::mitigated: return acceptable();
    case HazardStatus::closed: return hint();
    }
    return hint();
}

namespace {

SmsPlatform::DatePicker& smsControlsDatePicker()
{
    static SmsPlatform::DatePicker picker;
    return picker;
}
SmsPlatform::SavePath& smsControlsSavePath()
{
    static SmsPlatform::SavePath chooser;
    return chooser;
}
SmsPlatform::OpenPdfPath& smsControlsOpenPdf()
{
    static SmsPlatform::OpenPdfPath chooser;
    return chooser;
}

QLabel* smsControlsMuted(const QString& text, int size = 13)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(legibleText(SmsColours::hint()).name()).arg(size));
    return l;
}

QDate smsControlsToday() { return localNow().date(); }

} // namespace

void SmsPlatform::setDatePicker(DatePicker picker) { smsControlsDatePicker() = std::move(picker); }
void SmsPlatform::setSavePath(SavePath chooser) { smsControlsSavePath() = std::move(chooser); }
void SmsPlatform::setOpenPdfPath(OpenPdfPath chooser) { smsControlsOpenPdf() = std::move(chooser); }

std::optional<QDate> SmsPlatform::pickDate(QWidget* from, QDate first, QDate initial, QDate last)
{
    if (smsControlsDatePicker()) return smsControlsDatePicker()(from, first, initial, last);
    return askDayNow(from, QStringLiteral("Date"), AskDayOptions{.initial = initial, .first = first, .last = last});
}

QString SmsPlatform::savePath(QWidget* from, const QString& title, const QString& suggestedName)
{
    if (smsControlsSavePath()) return smsControlsSavePath()(from, title, suggestedName);
    return QFileDialog::getSaveFileName(from, title, suggestedName);
}

QString SmsPlatform::openPdfPath(QWidget* from)
{
    if (smsControlsOpenPdf()) return smsControlsOpenPdf()(from);
    return QFileDialog::getOpenFileName(from, QStringLiteral("Choose a PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
}

RiskChip::RiskChip(const std::optional<RiskIndex>& risk, QWidget* parent)
    : QLabel(risk ? risk->code() : QStringLiteral("Not assessed"), parent), colour_(SmsColours::of(risk)), filled_(risk.has_value())
{
    setObjectName(QStringLiteral("sms-risk-chip"));
    QColor fill = colour_;
    fill.setAlphaF(0.18);
    QColor border = colour_;
    border.setAlphaF(0.7);
    const auto rgba = [](const QColor& c) { return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF()); };
    setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: 800; border-radius: 4px;"
                                 " padding: 2px 6px; border: 1px solid %2; background: %3;")
                      .arg(legibleText(colour_).name(), rgba(border), filled_ ? rgba(fill) : QStringLiteral("transparent")));
    QFont f = font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    setFont(f);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

QWidget* smsLabelled(const QString& label, QWidget* content)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 12);
    l->setSpacing(4);
    auto* caption = smsControlsMuted(label, 12);
    caption->setObjectName(QStringLiteral("sms-label"));
    l->addWidget(caption);
    l->addWidget(content);
    return w;
}

SmsFlowGrid::SmsFlowGrid(QList<Step> steps, int hSpacing, int vSpacing, QWidget* parent)
    : QWidget(parent), steps_(std::move(steps)), grid_(new QGridLayout(this))
{
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(hSpacing);
    grid_->setVerticalSpacing(vSpacing);
}

void SmsFlowGrid::addWidget(QWidget* child)
{
    children_.append(child);
    child->setParent(this);
    columns_ = 0;
    place(width() > 0 ? width() : 100000);
}

void SmsFlowGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(event->size().width());
}

void SmsFlowGrid::place(int width)
{
    int columns = 1;
    for (const Step& s : steps_)
        if (width >= s.fromWidth) columns = s.columns;
    if (columns == columns_) return;
    columns_ = columns;
    for (QWidget* c : children_) grid_->removeWidget(c);
    for (int i = 0; i < grid_->columnCount(); ++i) grid_->setColumnStretch(i, 0);
    for (int i = 0; i < children_.size(); ++i) grid_->addWidget(children_[i], i / columns, i % columns);
    for (int i = 0; i < columns; ++i) grid_->setColumnStretch(i, 1);
}

SmsDateField::SmsDateField(const QString& label, const QString& value, bool editable, Change onChange, const QString& key, QWidget* parent)
    : QWidget(parent), value_(value), onChange_(std::move(onChange))
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* shown = new QLabel(value.isEmpty() ? QStringLiteral("Not set") : formDate(value));
    shown->setObjectName(QStringLiteral("sms-date-value"));
    shown->setStyleSheet(value.isEmpty() ? QStringLiteral("color: %1; font-size: 15px;").arg(legibleText(SmsColours::hint()).name())
                                         : QStringLiteral("font-size: 15px;"));
    h->addWidget(shown, 1);
    if (editable) {
        auto* set = new QPushButton(value.isEmpty() ? QStringLiteral("Set") : QStringLiteral("Change"));
        set->setObjectName(key.isEmpty() ? QStringLiteral("sms-date-set") : key);
        set->setFlat(true);
        connect(set, &QPushButton::clicked, this, [this] { choose(); });
        h->addWidget(set);
        if (!value.isEmpty()) {
            auto* clear = new QToolButton;
            clear->setObjectName(QStringLiteral("sms-date-clear"));
            clear->setIcon(materialIcon(QStringLiteral("close")));
            clear->setIconSize(QSize(18, 18));
            clear->setToolTip(QStringLiteral("Clear"));
            connect(clear, &QToolButton::clicked, this, [this] { onChange_(std::nullopt); });
            h->addWidget(clear);
        }
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(smsLabelled(label, row));
}

void SmsDateField::choose()
{
    const QDate today = smsControlsToday();
    const QDate stored = QDate::fromString(value_, Qt::ISODate);
    const std::optional<QDate> picked =
        SmsPlatform::pickDate(this, firstPickable(today), stored.isValid() ? stored : today, lastPickable(today));
    if (picked) onChange_(isoDate(*picked));
}

QString RiskPicker::sentence(std::optional<RiskLikelihood> likelihood, std::optional<RiskSeverity> severity)
{
    if (!likelihood || !severity) return QStringLiteral("Set likelihood and severity");
    const RiskIndex index{*likelihood, *severity};
    return RiskLevels::label(index.tolerability()) + QStringLiteral(": ") + RiskLevels::label(*likelihood).toLower() +
           QStringLiteral(", ") + RiskLevels::label(*severity).toLower();
}

RiskPicker::RiskPicker(const QString& label, std::optional<RiskLikelihood> likelihood, std::optional<RiskSeverity> severity, bool editable,
                       LikelihoodChange onLikelihood, SeverityChange onSeverity, const QString& keyPrefix, QWidget* parent)
    : QWidget(parent)
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    if (editable) {
        auto* grid = new SmsFlowGrid({{0, 1}, {420, 2}}, 10, 8);
        auto* l = new QComboBox;
        l->setObjectName(keyPrefix + QStringLiteral("-likelihood-") +
                         (likelihood ? QString::number(RiskLevels::level(*likelihood)) : QStringLiteral("null")));
        l->addItem(QStringLiteral("Not set"), 0);
        for (int level = 5; level >= 1; --level)
            l->addItem(QString::number(level) + u' ' + RiskLevels::label(static_cast<RiskLikelihood>(level)), level);
        l->setCurrentIndex(likelihood ? l->findData(RiskLevels::level(*likelihood)) : 0);
        l->setToolTip(QStringLiteral("Likelihood"));
        connect(l, &QComboBox::activated, this, [l, onLikelihood](int index) {
            const int level = l->itemData(index).toInt();
            onLikelihood(level == 0 ? std::nullopt : std::optional(static_cast<RiskLikelihood>(level)));
        });
        auto* s = new QComboBox;
        s->setObjectName(keyPrefix + QStringLiteral("-severity-") + (severity ? QString(RiskLevels::letter(*severity)) : QStringLiteral("null")));
        s->addItem(QStringLiteral("Not set"), -1);
        for (int i = 0; i < 5; ++i) {
            const auto sev = static_cast<RiskSeverity>(i);
            s->addItem(QString(RiskLevels::letter(sev)) + u' ' + RiskLevels::label(sev), i);
        }
        s->setCurrentIndex(severity ? s->findData(static_cast<int>(*severity)) : 0);
        s->setToolTip(QStringLiteral("Severity"));
        connect(s, &QComboBox::activated, this, [s, onSeverity](int index) {
            const int value = s->itemData(index).toInt();
            onSeverity(value < 0 ? std::nullopt : std::optional(static_cast<RiskSeverity>(value)));
        });
        grid->addWidget(smsLabelled(QStringLiteral("Likelihood"), l));
        grid->addWidget(smsLabelled(QStringLiteral("Severity"), s));
        v->addWidget(grid);
        v->addSpacing(8);
    }
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    const std::optional<RiskIndex> index =
        likelihood && severity ? std::optional(RiskIndex{*likelihood, *severity}) : std::nullopt;
    h->addWidget(new RiskChip(index));
    auto* text = new QLabel(sentence(likelihood, severity));
    text->setObjectName(keyPrefix + QStringLiteral("-sentence"));
    text->setStyleSheet(index ? QStringLiteral("font-size: 13px;") : QStringLiteral("color: %1; font-size: 13px;").arg(legibleText(SmsColours::hint()).name()));
    h->addWidget(text, 1);
    v->addWidget(line);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(smsLabelled(label, content));
}

bool SmsFileRules::isPdf(const QString& name) { return name.toLower().endsWith(QStringLiteral(".pdf")); }

QString SmsFileRules::pdfName(const QString& fileName) { return isPdf(fileName) ? fileName : fileName + QStringLiteral(".pdf"); }

SmsFiles::SmsFiles(Repo& repo, const QList<SmsFile>& files, bool editable, Change onChange, QWidget* parent)
    : QWidget(parent), repo_(repo), files_(files), onChange_(std::move(onChange))
{
    setObjectName(QStringLiteral("sms-files"));
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    if (files.isEmpty() && !editable) {
        auto* none = smsControlsMuted(QStringLiteral("None"));
        none->setObjectName(QStringLiteral("sms-files-none"));
        v->addWidget(none);
    }
    for (int i = 0; i < files.size(); ++i) {
        const SmsFile file = files[i];
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new IconLabel(SmsFileRules::isPdf(file.name) ? QStringLiteral("picture_as_pdf") : QStringLiteral("photo"), 18, SmsColours::cyan()));
        auto* name = new QPushButton(file.name);
        name->setObjectName(QStringLiteral("sms-file-") + QString::number(i));
        name->setFlat(true);
        name->setStyleSheet(QStringLiteral("text-align: left;"));
        connect(name, &QPushButton::clicked, this, [this, file] { openSmsFile(this, repo_, file); });
        h->addWidget(name, 1);
        if (editable) {
            auto* remove = new QToolButton;
            remove->setObjectName(QStringLiteral("sms-file-remove-") + QString::number(i));
            remove->setIcon(materialIcon(QStringLiteral("close")));
            remove->setIconSize(QSize(18, 18));
            remove->setToolTip(QStringLiteral("Remove"));
            connect(remove, &QToolButton::clicked, this, [this, i] { this->remove(i); });
            h->addWidget(remove);
        }
        v->addWidget(row);
    }
    if (editable) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("attach_file")), QStringLiteral("Attach a photo or PDF"));
        add->setObjectName(QStringLiteral("sms-add-file"));
        add->setFlat(true);
        connect(add, &QPushButton::clicked, this, [this] { attach(); });
        auto* h = new QHBoxLayout;
        h->addWidget(add);
        h->addStretch(1);
        v->addLayout(h);
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(smsLabelled(QStringLiteral("Attachments"), content));
}

QCoro::Task<> SmsFiles::remove(int index)
{
    QPointer<SmsFiles> self(this);
    const QList<SmsFile> files = files_;
    const Change onChange = onChange_;
    if (!co_await confirmDelete(this, QStringLiteral("this file"))) co_return;
    QList<SmsFile> next = files;
    if (index < next.size()) next.removeAt(index);
    onChange(next);
}

QCoro::Task<> SmsFiles::attach()
{
    QPointer<SmsFiles> self(this);
    const QList<SmsFile> files = files_;
    const Change onChange = onChange_;
    const std::optional<SmsFile> file = co_await pickSmsFile(this, repo_);
    if (!file) co_return;
    QList<SmsFile> next = files;
    next.append(*file);
    onChange(next);
}

std::optional<SmsFile> storeSmsPdf(QWidget* context, Repo& repo, const QString& path)
{
    QPointer<QWidget> page(context);
    QFile f(path);
    // The size first, so that an oversized file is never read into memory.
    if (f.size() > SmsFileRules::maxPdfBytes) {
        if (page && page->isVisible()) showMessage(page, QStringLiteral("The file is larger than 20 MB."), {.error = true});
        return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (page && page->isVisible()) showMessage(page, QStringLiteral("The file could not be read: ") + f.errorString(), {.error = true});
        return std::nullopt;
    }
    const QByteArray bytes = f.read(SmsFileRules::maxPdfBytes + 1);
    if (bytes.size() > SmsFileRules::maxPdfBytes) {
        if (page && page->isVisible()) showMessage(page, QStringLiteral("The file is larger than 20 MB."), {.error = true});
        return std::nullopt;
    }
    const QString blob = repo.addBlob(bytes, QStringLiteral("application/pdf"));
    return SmsFile{.blob = blob, .name = SmsFileRules::pdfName(QFileInfo(path).fileName())};
}

QCoro::Task<std::optional<SmsFile>> pickSmsFile(QWidget* context, Repo& repo)
{
    QPointer<QWidget> page(context);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sms-file-sheet"));
    auto* column = new QVBoxLayout(content);
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.5});
    for (const auto& [key, icon, text] : {std::tuple{"photo", "photo", "Photo"}, std::tuple{"pdf", "picture_as_pdf", "PDF document"}}) {
        auto* row = new QPushButton(materialIcon(QString::fromLatin1(icon)), QString::fromLatin1(text));
        row->setObjectName(QStringLiteral("sms-file-") + QString::fromLatin1(key));
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        const QString choice = QString::fromLatin1(key);
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, choice] { sheet->close(choice); });
        column->addWidget(row);
    }
    const std::optional<QVariant> result = co_await sheet->open();
    if (!result || !result->isValid() || !page) co_return std::nullopt;
    if (result->toString() == QLatin1String("photo")) {
        const std::optional<QString> blob = co_await pickAndStorePhoto(page, repo);
        if (!blob) co_return std::nullopt;
        co_return SmsFile{.blob = *blob, .name = QStringLiteral("Photo ") + formDate(isoDate(localNow().date()))};
    }
    const QString path = SmsPlatform::openPdfPath(page);
    if (path.isEmpty() || !page) co_return std::nullopt;
    co_return storeSmsPdf(page, repo, path);
}

QCoro::Task<> openSmsFile(QWidget* context, Repo& repo, SmsFile file)
{
    QPointer<QWidget> page(context);
    if (!SmsFileRules::isPdf(file.name)) {
        PhotoViewer::open(context, repo, file.blob, file.name);
        co_return;
    }
    const std::optional<QByteArray> bytes = co_await repo.blob(file.blob);
    if (!page) co_return;
    if (!bytes) {
        if (page->isVisible())
            showMessage(page, QStringLiteral("The file is not on this device yet. Connect to the server and try again."), {.error = true});
        co_return;
    }
    pushPage(page, new PdfViewScreen(*bytes, file.name));
}
