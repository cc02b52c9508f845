/*
 * Edits the weather minima as plain texts and turns them back into values only on saving.
 * WxMinimaForm::of() fills the form from the stored minima, the fields write each change straight
 * into form_, and save() stores what value() reads from it. Adding or removing a pair changes the
 * form first and then queues rebuild(), which makes all fields anew from the form. The widgets'
 * callbacks hold references into form_, so it must stay in place while they live.
 */
#include "ui/map/wx_minima_editor.h"
#include "ui/widgets/choice_look.h"

#include "model/lookups.h"
#include "model/settings.h"
#include "services/repo.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QStyle>
#include <QVBoxLayout>

// A limit that is not set becomes an empty text, which value() reads back as not set. Radius and
// window are plain numbers and so always give a text.
WxMinimaForm WxMinimaForm::of(const WxMinima& m)
{
    WxMinimaForm f;
    const auto number = [](const std::optional<int>& v) { return v ? QString::number(*v) : QString(); };
    for (const WxMinimaBand& b : m.day) f.day.append({QString::number(b.ceilingFt), QString::number(b.visM)});
    for (const WxMinimaBand& b : m.night) f.night.append({QString::number(b.ceilingFt), QString::number(b.visM)});
    f.maxWind = number(m.maxWindKt);
    f.maxGust = number(m.maxGustKt);
    f.margin = number(m.marginPercent);
    f.noGoCodes = m.noGoWx.join(QStringLiteral(", "));
    f.warnCodes = m.marginalWx.join(QStringLiteral(", "));
    f.radius = QString::number(m.radiusNm);
    f.window = QString::number(m.windowHours);
    f.source = m.source;
    f.noGoCb = m.noGoCb;
    f.tempo = m.tempo;
    f.prob = m.prob;
    return f;
}

// The whole text must be an integer apart from spaces around it: " 25 " gives 25, while "",
// "25.5", "1,000" and "25kt" give nothing. A minus sign is accepted, and no range is checked here.
std::optional<int> WxMinimaForm::wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Commas and white space separate alike, in any number: "ts, fz  gr," gives TS, FZ, GR. Order and
// duplicates are kept.
QStringList WxMinimaForm::codes(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    QStringList out;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) out.append(piece.toUpper());
    return out;
}

// The reverse of of(), though not every text survives: what cannot be read as a number counts as
// not entered.
WxMinima WxMinimaForm::value() const
{
    WxMinima m;
    const auto bands = [](const QList<Pair>& rows) {
        QList<WxMinimaBand> out;
        for (const Pair& row : rows) {
            const auto ceiling = wholeNumber(row.first);
            const auto vis = wholeNumber(row.second);
            // A pair counts only when both numbers can be read. "600" with an empty visibility is
            // left out, as is a row just added; 600 and 1500 are kept, in the order of the rows.
            if (ceiling && vis) out.append({*ceiling, *vis});
        }
        return out;
    };
    m.day = bands(day);
    m.night = bands(night);
    // An empty or unreadable limit stays without a value rather than becoming 0, which would be a
    // limit of its own.
    m.maxWindKt = wholeNumber(maxWind);
    m.maxGustKt = wholeNumber(maxGust);
    m.marginPercent = wholeNumber(margin);
    m.noGoWx = codes(noGoCodes);
    m.marginalWx = codes(warnCodes);
    m.noGoCb = noGoCb;
    m.tempo = tempo;
    m.prob = prob;
    // Unlike the limits above, radius and window must have a value, so an empty or unreadable text
    // falls back to 25 and 2.
    m.radiusNm = wholeNumber(radius).value_or(25);
    m.windowHours = wholeNumber(window).value_or(2);
    m.source = source.trimmed();
    return m;
}

namespace {

QLabel* wxMinimaText(const QString& text, const QString& style = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

} // namespace

// The right to edit and the stored minima are read once, when the screen opens. Without the right
// there is no save button, and the fields show their values without accepting changes.
WxMinimaScreen::WxMinimaScreen(Repo& repo, QWidget* parent)
    : QWidget(parent), repo_(repo),
      canEdit_(GlobalSettings::canChangeOfficeKeys(repo.signedInPerson())),
      form_(WxMinimaForm::of(WxMinimaLookup::wxMinima(repo)))
{
    setObjectName(QStringLiteral("wx-minima-screen"));
    auto* body = new PageBody;
    column_ = body->columnLayout();
    auto* scaffold = new PageScaffold(QStringLiteral("Weather minima"), body);
    if (canEdit_) {
        auto* saveButton = new QPushButton(QStringLiteral("Save"));
        saveButton->setObjectName(QStringLiteral("wx-minima-save"));
        connect(saveButton, &QPushButton::clicked, this, &WxMinimaScreen::save);
        scaffold->addAction(saveButton);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    rebuild();
}

// Can be called again at any time, since typed but unsaved text is already in form_. The old
// content goes by deleteLater(), so a widget inside it whose signal is still being handled is not
// destroyed under its own feet.
void WxMinimaScreen::rebuild()
{
    // Rows are added and removed at once; the screen is rebuilt from the form that holds every text.
    if (content_) content_->deleteLater();
    content_ = new QWidget;
    auto* c = new QVBoxLayout(content_);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(12);
    c->addWidget(wxMinimaText(QStringLiteral(
        "The automatic weather brief of each flight checks the METAR and TAF near the route against these values. Enter them "
        "from the operations manual or the regulation; what is empty is not checked, and without any ceiling / visibility pair "
        "the brief shows the weather but gives no verdict.")));
    c->addWidget(textField(QStringLiteral("wx-minima-source"), QStringLiteral("Source (e.g. OM-A chapter, regulation)"), form_.source));
    // The card gets the form's own list, not a copy, because its buttons and fields change that
    // list later.
    c->addWidget(bandCard(QStringLiteral("day"), QStringLiteral("By day"), QStringLiteral("The weather must meet one of these pairs."), form_.day));
    c->addWidget(bandCard(QStringLiteral("night"), QStringLiteral("By night"),
                          QStringLiteral("From the end of evening civil twilight to the beginning of morning civil twilight."), form_.night));

    auto* wind = new SectionCard(QStringLiteral("Wind and weather"));
    auto* numbers = new QWidget;
    auto* numbersRow = new QHBoxLayout(numbers);
    numbersRow->setContentsMargins(0, 0, 0, 0);
    numbersRow->addWidget(numberField(QStringLiteral("wx-max-wind"), QStringLiteral("Max wind"), QStringLiteral("kt"), form_.maxWind));
    numbersRow->addWidget(numberField(QStringLiteral("wx-max-gust"), QStringLiteral("Max gusts"), QStringLiteral("kt"), form_.maxGust));
    numbersRow->addWidget(numberField(QStringLiteral("wx-margin"), QStringLiteral("Warn within"), QStringLiteral("%"), form_.margin));
    wind->addWidget(numbers);
    wind->addWidget(textField(QStringLiteral("wx-nogo-codes"), QStringLiteral("No-go weather codes (e.g. TS, FZ, GR)"), form_.noGoCodes));
    wind->addWidget(textField(QStringLiteral("wx-warn-codes"), QStringLiteral("Warning weather codes"), form_.warnCodes));
    auto* cbRow = new QWidget;
    auto* cbLayout = new QHBoxLayout(cbRow);
    cbLayout->setContentsMargins(0, 0, 0, 0);
    cbLayout->addWidget(new QLabel(QStringLiteral("CB / TCU clouds are no-go")), 1);
    auto* cb = new ToggleSwitch;
    cb->setObjectName(QStringLiteral("wx-nogo-cb"));
    cb->setAccessibleName(QStringLiteral("CB / TCU clouds are no-go"));
    cb->setCheckable(true);
    cb->setChecked(form_.noGoCb);
    cb->setEnabled(canEdit_);
    // Connected after setChecked(), so building the screen does not write back into the form. The
    // change stays in form_ until save().
    connect(cb, &ToggleSwitch::toggled, this, [this](bool on) { form_.noGoCb = on; });
    cbLayout->addWidget(cb);
    wind->addWidget(cbRow);
    wind->addWidget(ruleChoice(QStringLiteral("tempo"), QStringLiteral("TEMPO group below the minima"), form_.tempo));
    wind->addWidget(ruleChoice(QStringLiteral("prob"), QStringLiteral("PROB30/40 group below the minima"), form_.prob));
    c->addWidget(wind);

    auto* check = new SectionCard(QStringLiteral("Check"));
    auto* checkRow = new QWidget;
    auto* checkLayout = new QHBoxLayout(checkRow);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    // Clearing one of these two fields does not switch the check off: value() then puts 25 or 2 in
    // its place. An emptied wind limit, in contrast, is stored as none.
    checkLayout->addWidget(numberField(QStringLiteral("wx-radius"), QStringLiteral("Stations within"), QStringLiteral("NM"), form_.radius));
    checkLayout->addWidget(numberField(QStringLiteral("wx-window"), QStringLiteral("Hours checked"), QStringLiteral("h"), form_.window));
    check->addWidget(checkRow);
    c->addWidget(check);
    // The stretch takes the spare height, so the cards stay together at the top.
    c->addStretch();
    column_->addWidget(content_);
}

// rows must be a list inside form_: the lambdas keep the reference long after this method has
// returned. The row index is part of each object name, so names are renumbered at every rebuild;
// when the first of three pairs is removed, the former rows 1 and 2 become 0 and 1.
QWidget* WxMinimaScreen::bandCard(const QString& key, const QString& title, const QString& line, QList<WxMinimaForm::Pair>& rows)
{
    auto* card = new SectionCard(title);
    card->setObjectName(QStringLiteral("wx-") + key);
    card->addWidget(wxMinimaText(line, QStringLiteral("font-size: 12px;")));
    if (rows.isEmpty()) card->addWidget(wxMinimaText(QStringLiteral("None: not checked."), QStringLiteral("font-style: italic;")));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // By index: the list may grow or shrink while these fields are still about.
        layout->addWidget(numberField(QStringLiteral("wx-%1-ceiling-%2").arg(key).arg(i), QStringLiteral("Ceiling at least"),
                                      QStringLiteral("ft"), rows[i].first, [&rows, i](const QString& t) {
                                          if (i < rows.size()) rows[i].first = t;
                                      }));
        // The setter checks the index at each change, so a field whose row has meanwhile gone from
        // the end of the list writes nothing.
        layout->addWidget(numberField(QStringLiteral("wx-%1-vis-%2").arg(key).arg(i), QStringLiteral("Visibility at least"),
                                      QStringLiteral("m"), rows[i].second, [&rows, i](const QString& t) {
                                          if (i < rows.size()) rows[i].second = t;
                                      }));
        if (canEdit_) {
            auto* remove = new QToolButton;
            remove->setObjectName(QStringLiteral("wx-%1-remove-%2").arg(key).arg(i));
            remove->setIcon(materialIcon(QStringLiteral("delete_outline")));
            remove->setToolTip(QStringLiteral("Remove"));
            // The pair leaves the form at once, and the rows behind it move down by one. The
            // indexes captured by the present widgets then no longer match, so the queued
            // rebuild() replaces these widgets after the click has been handled.
            connect(remove, &QToolButton::clicked, this, [this, &rows, i] {
                rows.removeAt(i);
                QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
            });
            layout->addWidget(remove);
        }
        card->addWidget(row);
    }
    if (canEdit_) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add a ceiling / visibility pair"));
        add->setObjectName(QStringLiteral("wx-%1-add").arg(key));
        add->setFlat(true);
        // The new pair holds two empty texts. It shows as an empty row after the rebuild and is
        // not saved until both are filled in.
        connect(add, &QPushButton::clicked, this, [this, &rows] {
            rows.append(WxMinimaForm::Pair());
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
        card->addWidget(add);
    }
    return card;
}

// For a text that stays at one place in the form. The reference is kept by the lambda, so a
// temporary or local string must not be passed; list rows use the other overload with a setter by
// index.
QWidget* WxMinimaScreen::numberField(const QString& id, const QString& label, const QString& unit, QString& text)
{
    return numberField(id, label, unit, text, [&text](const QString& t) { text = t; });
}

// Each keystroke goes to the setter as raw text, without a check or message here; whether it is a
// number is decided in value().
QWidget* WxMinimaScreen::numberField(const QString& id, const QString& label, const QString& unit, const QString& text,
                                     std::function<void(const QString&)> set)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(wxMinimaText(label, QStringLiteral("font-size: 12px;")));
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(text);
    edit->setObjectName(id);
    edit->setAccessibleName(label + QStringLiteral(" (") + unit + u')');
    // The hint only picks a suitable on-screen keyboard. Letters can still be typed or pasted, so
    // wholeNumber() has to cope with them.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Read as text by whoever may not change it, selectable to copy.
    edit->setReadOnly(!canEdit_);
    // The edit already has its text when the signal is connected, so the setter runs only for
    // later changes.
    connect(edit, &QLineEdit::textChanged, this, std::move(set));
    row->addWidget(edit, 1);
    row->addWidget(new QLabel(unit));
    column->addLayout(row);
    return box;
}

// Like the simpler numberField(), it keeps a reference to the text, which must therefore be a
// member of form_. The text is stored as typed; trimming and splitting into codes wait for
// value().
QWidget* WxMinimaScreen::textField(const QString& id, const QString& label, QString& text)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(wxMinimaText(label, QStringLiteral("font-size: 12px;")));
    auto* edit = new QLineEdit(text);
    edit->setObjectName(id);
    edit->setAccessibleName(label);
    // Read as text by whoever may not change it, selectable to copy.
    edit->setReadOnly(!canEdit_);
    connect(edit, &QLineEdit::textChanged, this, [&text](const QString& t) { text = t; });
    column->addWidget(edit);
    return box;
}

// Offers two rules, of which one is chosen, and writes the choice into the form through the
// reference, which must outlive the buttons.
QWidget* WxMinimaScreen::ruleChoice(const QString& key, const QString& label, WxTemporaryRule& rule)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("wx-rule-") + key);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label), 1);
    // A button group is exclusive by default, so checking one button unchecks the other. With box
    // as its parent it is deleted together with the buttons.
    auto* group = new QButtonGroup(box);
    for (const WxTemporaryRule value : {WxTemporaryRule::marginal, WxTemporaryRule::noGo}) {
        auto* b = new QPushButton(value == WxTemporaryRule::marginal ? QStringLiteral("Warning") : QStringLiteral("No-go"));
        // The parameter key hides the function of that name, hence the leading colons.
        b->setObjectName(QStringLiteral("wx-rule-%1-%2").arg(key, ::key(value)));
        b->setCheckable(true);
        b->setChecked(rule == value);
        followChoiceLook(b);
        b->setEnabled(canEdit_);
        group->addButton(b);
        // A switch makes both buttons emit toggled. Going from Warning to No-go, the signal with
        // false from Warning is ignored and the one with true from No-go sets the rule, so the
        // order of the two does not matter.
        connect(b, &QPushButton::toggled, this, [&rule, value](bool on) {
            if (on) rule = value;
        });
        row->addWidget(b);
    }
    return box;
}

// The right to edit is tested here as well as at the button, so another caller cannot store
// anything without it. Incomplete pairs and unreadable limits are dropped by value() without a
// message.
void WxMinimaScreen::save()
{
    if (!canEdit_) return;
    // The patch names only the wxMinima key and carries the complete minima as its value, built
    // from the whole form rather than from the changed fields.
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("wxMinima"), form_.value().toJson()}});
    showMessage(this, QStringLiteral("Weather minima saved"), {.duration = std::chrono::milliseconds(4000)});
    popPage(this);
}
