/*
 * Covers its parent with the first unread mission and a button that marks it read. The content
 * comes from a builder callback that queries the store at each build, so the widget keeps no copy
 * of a mission. The button's handler patches the store and leaves the labels alone; once the read
 * mark is in, the next build shows the following mission or an empty box. Showing, sizing and
 * removing the widget is its owner's work.
 */
#include "ui/comms/mission_alert.h"

#include "services/alarm_service.h"
#include "services/repo.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/mission_card.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/repo_builder.h"

#include "comms/comms_lookups.h"
#include "model/lookups.h"

#include <QLabel>
#include <QPainter>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Signed out counts as nothing unread, which is how signing out takes the alert away.
QList<ChatMessage> MissionAlerts::unread(const Repo& repo)
{
    const std::optional<Person> me = repo.signedInPerson();
    if (!me) return {};
    return CommsLookups::unreadMissions(repo, *me);
}

MissionAlert::MissionAlert(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("mission-alert"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo_, [this] { return build(); }, this);
    layout->addWidget(builder_);
    builder_->rebuild();
}

// A plain child widget paints no background of its own. Without this fill the page beneath would
// show around the card, since the scroll area is transparent too.
void MissionAlert::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), displayThemeOf(this).scheme.surface);
}

QWidget* MissionAlert::build()
{
    auto* box = new QWidget;
    const QList<ChatMessage> unread = MissionAlerts::unread(repo_);
    // The builder gets a widget in either case; with nothing unread it is a bare box without a
    // layout.
    if (unread.isEmpty()) return box;
    const ColorScheme& s = displayThemeOf(this).scheme;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    QString heading = QStringLiteral("MISSION FROM THE OPERATIONS CENTRE");
    // The position stays at 1 because the front of the list is what is shown: three unread give
    // "(1 of 3)", after one "Read" "(1 of 2)", and the last has no count.
    if (unread.size() >= 2) heading += QStringLiteral("  (1 of %1)").arg(unread.size());
    auto* bar = new QLabel(heading, box);
    bar->setObjectName(QStringLiteral("mission-alert-bar"));
    bar->setAlignment(Qt::AlignCenter);
    bar->setMinimumHeight(48);
    bar->setStyleSheet(QStringLiteral("background: %1; color: %2; font-size: 18px; font-weight: 700;")
                           .arg(s.error.name(), s.onError.name()));
    v->addWidget(bar);
    auto* scroll = new QScrollArea(box);
    // The content follows the viewport's width, so long lines wrap, and a tall card scrolls
    // instead of pushing "Read" out of the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* middle = new QWidget;
    auto* mv = new QVBoxLayout(middle);
    mv->setContentsMargins(20, 20, 20, 20);
    // The large form leaves out the card's own action row even with actions set.
    auto* card = new MissionCard(repo_, unread.front(), {.actions = true, .large = true}, middle);
    card->setMaximumWidth(640);
    // Centred by stretches, not by an alignment: an aligned card gets its size hint, and its
    // wrapped lines the height of another width, cut in half.
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    // The card takes the width up to its maximum before the stretches get any: of 960 pixels it
    // has 640 and each side about 160.
    centred->addWidget(card, 100);
    centred->addStretch();
    mv->addLayout(centred);
    mv->addStretch();
    scroll->setWidget(middle);
    v->addWidget(scroll, 1);
    auto* read = new QPushButton(materialIcon(QStringLiteral("done_all"), s.onPrimary), QStringLiteral("Read"), box);
    read->setObjectName(QStringLiteral("mission-alert-read"));
    read->setMinimumSize(220, 56);
    read->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-size: 18px; border-radius: 12px; padding: 0 24px; }")
                            .arg(s.primary.name(), s.onPrimary.name()));
    connect(read, &QPushButton::clicked, this, &MissionAlert::read);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(16, 16, 16, 16);
    bottom->addWidget(read, 0, Qt::AlignHCenter);
    v->addLayout(bottom);
    return box;
}

// Asks the store again at the click, so a list emptied since the build, or a sign-out, makes this
// do nothing.
void MissionAlert::read()
{
    const QList<ChatMessage> unread = MissionAlerts::unread(repo_);
    if (unread.isEmpty() || !repo_.userId()) return;
    // The key is built from the user's id, so the patch carries this reader's mark and nobody
    // else's.
    repo_.patch(ChatMessage::recordType, unread.front().id(),
                FieldChanges{}.set(ChatMessage::readKey(*repo_.userId()), commsTimeText(commsNow(repo_))));
    if (AlarmService* service = AlarmService::current(repo_)) service->answerAll();
}
