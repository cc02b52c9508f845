/*
 * Lets the signed-in person choose a tone for each of two kinds of alarm, try it out, and, with
 * the right to do so, upload or remove the company's sound file for a tone. build() draws
 * everything from the person's record, the server's list in tones_ and the running preview in
 * previewing_, so code that changes one of the latter two asks builder_ to rebuild. A choice is
 * written to the repository as a patch, while sound files go straight to the server and load()
 * then fetches the list again.
 */
#include "ui/profile/alarm_tone.h"

#include "duty/alarm_tones.h"
#include "model/lookups.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel* toneText(const QString& text, const char* style = "body")
{
    auto* l = new QLabel(text);
    l->setProperty("textStyle", QString::fromLatin1(style));
    l->setWordWrap(true);
    return l;
}

} // namespace

AlarmToneSection::AlarmToneSection(Repo& repo, Session* session, AlarmToneOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), session_(session), options_(std::move(options))
{
    setObjectName(QStringLiteral("alarm-tone"));
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(builder_);
    // Comes last because load() rebuilds through builder_. The task starts at once and runs on
    // although its return value is dropped.
    load();
}

// Stops a preview that is still marked as playing when the section closes; an empty id means stop.
AlarmToneSection::~AlarmToneSection()
{
    if (previewing_ && options_.preview) options_.preview(QString());
}

QCoro::Task<> AlarmToneSection::load()
{
    QPointer<AlarmToneSection> self(this);
    if (!session_ || !session_->client()) co_return;
    // The shared pointer held here keeps the client alive until the request ends, even if the
    // session lets go of it meanwhile.
    std::shared_ptr<ApiClient> client = session_->client();
    // Any failure, a list that does not read too, leaves the built-in names.
    const auto steps = [&]() -> QCoro::Task<> {
        const JsonObject answer = co_await client->getJson(QStringLiteral("/api/alarm-tones"));
        if (!self) co_return;
        const Json* tones = answer.if_contains("tones");
        // An answer without a "tones" array counts as an empty list. tones_ is set only after the
        // answer has arrived, so a failed reload keeps the earlier list.
        tones_ = tones && tones->is_array() ? tones->as_array() : JsonArray();
        builder_->rebuild();
    };
    // steps works on this frame by reference and is itself a coroutine, so it has to stay a named
    // local until this wait is over.
    co_await tryCall(steps);
}

// The server's name for the tone comes first, then the built-in label, and the bare id when
// neither knows it.
QString AlarmToneSection::nameOf(const QString& id) const
{
    if (tones_)
        for (const Json& t : *tones_)
            if (t.is_object() && t.as_object().contains("id") && toQString(t.as_object().at("id").as_string()) == id)
                if (const Json* name = t.as_object().if_contains("name"); name && name->is_string()) return toQString(name->as_string());
    const std::optional<AlarmTone> tone = AlarmTones::byId(id);
    return tone ? tone->label : id;
}

// False while no list is loaded, or when the entry has no boolean "custom", so the tone then
// counts as built-in.
bool AlarmToneSection::customOf(const QString& id) const
{
    if (tones_)
        for (const Json& t : *tones_)
            if (t.is_object() && t.as_object().contains("id") && toQString(t.as_object().at("id").as_string()) == id) {
                const Json* custom = t.as_object().if_contains("custom");
                return custom && custom->is_bool() && custom->as_bool();
            }
    return false;
}

// A second press on the playing tone stops it. A press on another tone moves the mark and hands
// the new id to the preview, with no stop sent in between.
void AlarmToneSection::listen(const QString& id)
{
    if (previewing_ == id) {
        previewing_.reset();
        if (options_.preview) options_.preview(QString());
        builder_->rebuild();
        return;
    }
    previewing_ = id;
    if (options_.preview) options_.preview(id);
    QPointer<AlarmToneSection> self(this);
    // Takes back the stop icon after 8 seconds, but only if this tone still has the mark. With
    // tone1 started at 0 s and tone2 at 5 s, the first timer finds tone2 at 8 s and does nothing,
    // and the second clears it at 13 s.
    QTimer::singleShot(8000, this, [self, id] {
        if (self && self->previewing_ == id) {
            self->previewing_.reset();
            self->builder_->rebuild();
        }
    });
    builder_->rebuild();
}

// id is taken by value because the coroutine goes on after the menu action that called it has
// returned.
QCoro::Task<> AlarmToneSection::replace(QString id)
{
    QPointer<AlarmToneSection> self(this);
    const QString title = QStringLiteral("Choose the sound for ") + nameOf(id);
    std::optional<QString> path;
    // A given pickFile takes the place of the system dialog; no path from either ends the upload
    // without a message.
    if (options_.pickFile) path = options_.pickFile(this, title);
    else if (const QString p = QFileDialog::getOpenFileName(this, title, {}, QStringLiteral("Sound (*.wav *.mp3 *.ogg *.m4a)")); !p.isEmpty())
        path = p;
    // The dialog runs its own event loop, in which the section can be deleted, so self is tested
    // before the member session_ is touched.
    if (!path || !self || !session_ || !session_->client()) co_return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) co_return;
    const QByteArray bytes = file.readAll();
    const QString name = QFileInfo(*path).fileName();
    const auto steps = [&]() -> QCoro::Task<> {
        // Both parts are percent-encoded, so that a file called "horn #2.wav" travels as
        // "horn%20%232.wav" and its # does not cut the address short.
        co_await session_->client()->putBytes(QStringLiteral("/api/alarm-tones/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
                                                  QStringLiteral("?file=") + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                                              bytes, QStringLiteral("application/octet-stream"));
        if (!self) co_return;
        // The list is fetched before the message so that nameOf() can give the new name. load()
        // handles its own failures, so a failed reload is not reported as a failed upload.
        co_await load();
        if (self) showMessage(this, name + QStringLiteral(" is now \"") + nameOf(id) + u'"');
    };
    const CallResult<void> uploaded = co_await tryCall(steps);
    if (uploaded || !self) co_return;
    showMessage(this, (uploaded.isApiError() ? QStringLiteral("Could not upload: ") : QStringLiteral("Server not reachable: ")) + uploaded.error(),
                {.error = true});
}

QCoro::Task<> AlarmToneSection::reset(QString id)
{
    QPointer<AlarmToneSection> self(this);
    if (!session_ || !session_->client()) co_return;
    const CallResult<JsonObject> removed =
        co_await tryCall(session_->client()->deleteJson(QStringLiteral("/api/alarm-tones/") + QString::fromLatin1(QUrl::toPercentEncoding(id))));
    // Tested before the error branch too, as the message needs the section as its parent.
    if (!self) co_return;
    if (!removed) {
        showMessage(this, QStringLiteral("Could not change it: ") + removed.error(), {.error = true});
        co_return;
    }
    co_await load();
    // Uses the built-in label and not nameOf(), so the message does not depend on whether the list
    // could be reloaded.
    const std::optional<AlarmTone> tone = AlarmTones::byId(id);
    if (self) showMessage(this, (tone ? tone->label : id) + QStringLiteral(" plays its built-in sound again"));
}

// Without a signed-in person there is no record to read or patch, so the section is an empty
// widget.
QWidget* AlarmToneSection::build()
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me) return new QWidget;
    const bool manages = AlarmToneRules::canReplace(*me);
    auto* col = new QWidget;
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(toneText(QStringLiteral("The sound your devices play when the commander alerts the crew. It plays on the alarm volume "
                                         "until you answer.")));
    Repo& repo = repo_;
    const QString personId = me->id();
    // field is both the record field a click patches and the prefix of the row names, so it must
    // match the key from which current was read. The lambda is used only during this build; the
    // slots inside it copy what they need.
    auto group = [&](const QString& field, const QString& current, const QString& preselected, bool company) {
        auto* card = new SectionCard(QString());
        for (const AlarmTone& tone : AlarmTones::all()) {
            auto* row = new QWidget;
            row->setObjectName(field + u'-' + tone.id);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            auto* radio = new QRadioButton;
            radio->setObjectName(QStringLiteral("radio"));
            radio->setChecked(tone.id == current);
            // clicked comes only from the user, not from the setChecked() above, so building the
            // card writes nothing. Each radio has its own row as parent, which keeps Qt from
            // treating them as one exclusive group; the record's value decides which is checked at
            // each build.
            connect(radio, &QRadioButton::clicked, radio, [&repo, personId, field, id = tone.id] {
                FieldChanges c;
                c.set(field, toJson(id));
                repo.patch(Person::recordType, personId, c);
            });
            h->addWidget(radio);
            auto* texts = new QWidget;
            auto* tv = new QVBoxLayout(texts);
            tv->setContentsMargins(0, 0, 0, 0);
            tv->addWidget(toneText(nameOf(tone.id)));
            QStringList sub;
            if (tone.id == preselected) sub << QStringLiteral("Preselected");
            sub << (customOf(tone.id) ? QStringLiteral("Sound file of the company") : QStringLiteral("Built-in sound"));
            auto* subtitle = toneText(sub.join(QStringLiteral(" · ")), "small");
            subtitle->setObjectName(QStringLiteral("subtitle"));
            tv->addWidget(subtitle);
            h->addWidget(texts, 1);
            auto* play = new QToolButton;
            play->setObjectName(QStringLiteral("listen"));
            const bool playing = previewing_ == tone.id;
            play->setIcon(materialIcon(playing ? QStringLiteral("stop") : QStringLiteral("play_arrow")));
            play->setToolTip(playing ? QStringLiteral("Stop") : QStringLiteral("Listen"));
            // Queued: listening rebuilds the section, and with it this button, which must not go
            // while it is still handling its own click.
            connect(play, &QToolButton::clicked, this, [this, id = tone.id] { listen(id); }, Qt::QueuedConnection);
            h->addWidget(play);
            // A sound file belongs to the tone and not to one kind of alarm, so the menu appears
            // on the first card only, and only for managers.
            if (company && manages) {
                auto* change = iconButton(QStringLiteral("change"), QStringLiteral("more_vert"), QStringLiteral("Change this tone"));
                change->setPopupMode(QToolButton::InstantPopup);
                auto* menu = new QMenu(change);
                menu->addAction(QStringLiteral("Use a sound file..."), this, [this, id = tone.id] { replace(id); });
                if (customOf(tone.id)) menu->addAction(QStringLiteral("Back to the built-in sound"), this, [this, id = tone.id] { reset(id); });
                change->setMenu(menu);
                h->addWidget(change);
            }
            card->addWidget(row);
        }
        return card;
    };
    v->addWidget(group(QStringLiteral("alarmTone"), AlarmTones::idOf(me->record()["alarmTone"]), QStringLiteral("tone1"), true));
    v->addWidget(toneText(QStringLiteral("Stealth alarms"), "title"));
    v->addWidget(toneText(QStringLiteral("A quiet alert (a briefing, say) rings this tone, softly, for about 12 seconds. The notification "
                                         "stays until you answer.")));
    v->addWidget(group(QStringLiteral("quietAlarmTone"), AlarmTones::quietIdOf(me->record()["quietAlarmTone"]), QStringLiteral("tone4"), false));
    if (manages)
        v->addWidget(toneText(QStringLiteral("As the company you can put a sound file (WAV, MP3, OGG or M4A, up to 5 MB) in place of each "
                                             "tone; everybody's devices take it the next time they connect."), "small"));
    return col;
}
