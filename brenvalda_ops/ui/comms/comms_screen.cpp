/*
 * Builds the two-tab chat page and decides where an opened chat goes: into the box beside the list
 * when the window is wide, onto a pushed page when it is not. The parts share selectedChatId_:
 * buildSide() turns it into a chat or a hint, and showSelection() turns it into the fill of a row.
 * The list comes from buildList(), run through a RepoBuilder, while the side is replaced by hand,
 * so a rebuild of the list leaves the open chat and its composer alone. Code that changes
 * selectedChatId_ must also see to it that side_ and the rows follow.
 */
#include "ui/comms/comms_screen.h"

#include "comms/comms_lookups.h"
#include "comms/comms_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/chat_view.h"
#include "ui/comms/fallback_signal.h"
#include "ui/comms/frequencies_view.h"
#include "ui/comms/new_chat_page.h"
#include "ui/comms/oc_regions.h"
#include "ui/comms/oc_view_switch.h"
#include "comms/coc_person.h"
#include "ui/comms/oc_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/count_badge.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/round_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/shared/duty/pre_missions_card.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// A row that tells a tap from a long press; the context menu (a right click) counts as a long
// press.
class ChatRowArea : public TapArea {
protected:
    void contextMenuEvent(QContextMenuEvent*) override { Q_EMIT longPressed(); }
};

// Returns the box without a parent; it gets one when a layout takes it, as in buildList().
QWidget* commsHeading(const QString& title, const QString& icon, const QColor& colour)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 4);
    row->addWidget(new IconLabel(icon, 18, colour, box));
    auto* label = new QLabel(title.toUpper(), box);
    QFont f = label->font();
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    row->addWidget(label, 1);
    return box;
}

QWidget* commsRoundIcon(const QString& icon, const QColor& background, const QColor& foreground)
{
    return new RoundIcon(icon, 40, 22, background, foreground);
}

} // namespace

QWidget* chatPage(Repo& repo, const QString& chatId, const std::optional<QString>& onBehalfOf)
{
    auto* holder = new QWidget;
    auto* page = new PageScaffold(QStringLiteral("Comms"), holder);
    page->setObjectName(QStringLiteral("chat-page"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view keeps this callback, so it holds a guarded pointer that turns null with the page
    // and does nothing if the page went first. It points at the scaffold, not the holder, because
    // the scaffold is what openChat() pushes and what has to be popped.
    QPointer<PageScaffold> self(page);
    layout->addWidget(new ChatView(repo, chatId, onBehalfOf, [self] {
        if (self) popPage(self);
    }));
    return page;
}

// The order at the end matters: the widgets that refreshTitle(), buildSide() and buildList() fill
// exist by then, and the list is built last, when side_ and wasWide_ are already set.
CommsScreen::CommsScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("comms-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 0);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("comms-title"));
    QFont big = title_->font();
    big.setPixelSize(22);
    big.setBold(true);
    title_->setFont(big);
    bar->addWidget(title_, 1);
    bar->addWidget(new OcViewSwitch(repo_, this));
    auto* newChatButton = new QPushButton(materialIcon(QStringLiteral("edit")), QStringLiteral("New chat"), this);
    newChatButton->setObjectName(QStringLiteral("comms-new-chat"));
    connect(newChatButton, &QPushButton::clicked, this, [this] { newChat(); });
    bar->addWidget(newChatButton);
    layout->addLayout(bar);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("comms-tabs"));
    tabs_->addTab(materialIcon(QStringLiteral("forum")), QStringLiteral("Chats"));
    tabs_->addTab(materialIcon(QStringLiteral("settings_input_antenna")), QStringLiteral("Frequencies"));
    tabs_->setExpanding(true);
    layout->addWidget(tabs_);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_, 1);

    auto* chats = new QWidget;
    auto* chatsRow = new QHBoxLayout(chats);
    chatsRow->setContentsMargins(0, 0, 0, 0);
    chatsRow->setSpacing(0);
    auto* listColumn = new QWidget(chats);
    listColumn->setObjectName(QStringLiteral("comms-list-column"));
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(8, 0, 8, 0);
    listLayout->addWidget(new FallbackButton(std::nullopt, false, listColumn));
    list_ = new RepoBuilder(repo_, [this] { return buildList(); }, listColumn);
    listLayout->addWidget(list_, 1);
    chatsRow->addWidget(listColumn);
    divider_ = new QFrame(chats);
    // divider_ is declared as a plain QWidget, so the frame shape needs a cast; it holds because
    // the line above made a QFrame.
    static_cast<QFrame*>(divider_)->setFrameShape(QFrame::VLine);
    chatsRow->addWidget(divider_);
    sideBox_ = new QWidget(chats);
    auto* sideLayout = new QVBoxLayout(sideBox_);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    chatsRow->addWidget(sideBox_, 1);
    // The pages go in in the order of the tabs, since the tab's index is used directly as the
    // page's index: 0 for the chats, 1 for the frequencies. A new tab needs its page at the same
    // position.
    pages_->addWidget(chats);
    pages_->addWidget(new FrequenciesView(repo_));
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);

    connect(&OcViewHolder::of(repo_), &OcViewHolder::changed, this, &CommsScreen::viewChanged);
    connect(&repo_, &Repo::changed, this, &CommsScreen::refreshTitle);
    refreshTitle();
    // Remembers the width class the rows are first built for; resizeEvent() compares with it.
    wasWide_ = isWide();
    side_ = buildSide();
    sideBox_->layout()->addWidget(side_);
    list_->rebuild();
}

void CommsScreen::refreshTitle()
{
    const std::optional<Person> centre = OcView::centre(repo_, repo_.userId());
    title_->setText(centre ? QStringLiteral("Comms · ") + centre->fullName() : QStringLiteral("Comms"));
}

// Sets the widths on each resize but rebuilds the list only when the page crosses wideFrom: from
// 1000 to 950 the rows stay, from 950 to 850 wide turns false and they are made anew. The side is
// hidden, not deleted, so the open chat is still there when the window grows again.
void CommsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWide();
    auto* column = findChild<QWidget*>(QStringLiteral("comms-list-column"));
    if (wide) column->setFixedWidth(360);
    else {
        // setFixedWidth() sets the lower and the upper limit to 360, so both have to be lifted, or
        // the column would stay 360 wide on a narrow page.
        column->setMinimumWidth(0);
        column->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    divider_->setVisible(wide);
    sideBox_->setVisible(wide);
    if (wide != wasWide_) {
        wasWide_ = wide;
        // A row is filled as chosen only on a wide page, so crossing the limit changes how the
        // rows look.
        list_->scheduleRebuild();
    }
}

// The open ChatView was made with the onBehalfOf of the old view, so it cannot stay. The selection
// is dropped first; otherwise buildSide() would open the same chat again for the new view instead
// of returning the hint.
void CommsScreen::viewChanged()
{
    selectedChatId_.reset();
    refreshTitle();
    if (side_) side_->deleteLater();
    side_ = buildSide();
    sideBox_->layout()->addWidget(side_);
    list_->scheduleRebuild();
}

// Makes the widget for the current selection but does not install it: the callers give up the old
// side_, if there is one, store the result and add it to the layout of sideBox_.
QWidget* CommsScreen::buildSide()
{
    // Made in its place from the start, the chat is styled once as it is made.
    if (!selectedChatId_) return new EmptyHint(QStringLiteral("chat"), QStringLiteral("Choose a chat"), nullptr, sideBox_);
    const std::optional<Person> centre = OcView::centre(repo_, repo_.userId());
    return new ChatView(repo_, *selectedChatId_, centre ? std::optional<QString>(centre->id()) : std::nullopt, [this] {
        // The selection goes at once, but the swap waits for the event loop, because this callback
        // belongs to the very ChatView that is to be replaced. The screen is the context object,
        // so the queued call is dropped if the screen goes first. It builds from whatever is
        // selected when it runs.
        selectedChatId_.reset();
        QMetaObject::invokeMethod(this, [this] {
            if (side_) side_->deleteLater();
            side_ = buildSide();
            sideBox_->layout()->addWidget(side_);
            showSelection();
        }, Qt::QueuedConnection);
    }, sideBox_);
}

// On a wide page a second tap on the open chat does nothing, which keeps its scroll position and
// any half-written text. On a narrow page selectedChatId_ stays as it was, since the pushed page
// holds the chat and no row is marked.
void CommsScreen::openChat(const QString& chatId)
{
    if (isWide()) {
        if (selectedChatId_ == chatId) return;
        selectedChatId_ = chatId;
        if (side_) side_->deleteLater();
        side_ = buildSide();
        sideBox_->layout()->addWidget(side_);
        // The rows only change their fill.
        showSelection();
        return;
    }
    // The centre is read at the moment of opening, and the ChatView gets its own copy of the id.
    const std::optional<Person> centre = OcView::centre(repo_, repo_.userId());
    pushPage(this, chatPage(repo_, chatId, centre ? std::optional<QString>(centre->id()) : std::nullopt));
}

QCoro::Task<> CommsScreen::newChat()
{
    if (!repo_.signedInPerson()) co_return;
    // The screen can be destroyed while the person is still choosing, so after the co_await its
    // members may be touched only if this pointer is still set.
    QPointer<CommsScreen> alive(this);
    // Plain locals before the co_await: the compiler mishandles temporaries in its operand.
    std::optional<QString> centreId;
    if (const std::optional<Person> centre = OcView::centre(repo_, repo_.userId())) centreId = centre->id();
    QCoro::Task<std::optional<QString>> choosing = NewChatPage::choose(this, repo_, centreId);
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (alive && chosen) openChat(*chosen);
}

// The id is taken by value because the coroutine goes on after the call has returned to the press
// handler; a reference could dangle by the time the sheet is answered.
QCoro::Task<> CommsScreen::chatOptions(QString chatId)
{
    if (!repo_.signedInPerson()) co_return;
    QPointer<CommsScreen> alive(this);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* sheet = new BottomSheet(this, content, {});
    auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Delete chat"), content);
    remove->setObjectName(QStringLiteral("chat-option-delete"));
    remove->setFlat(true);
    // The text given to close() is the answer that open() hands back below. No answer, or a
    // different one, ends the coroutine without deleting anything.
    connect(remove, &QPushButton::clicked, sheet, [sheet] { sheet->close(QStringLiteral("delete")); });
    layout->addWidget(remove);
    const std::optional<QVariant> choice = co_await sheet->open();
    if (!alive || !choice || choice->toString() != QLatin1String("delete")) co_return;
    co_await deleteChatForMe(this, repo_, chatId);
}

// A row that was never set is told from one set to false by whether the property is valid. The
// first call therefore always writes it, which also marks the row as one that showSelection() may
// change. Later calls with the same value return early and spare the row a new style sheet.
void CommsScreen::showSelected(QWidget* row, bool selected)
{
    if (row->property("selected").isValid() && row->property("selected").toBool() == selected) return;
    // The property has to be in place before the style sheet, whose selector reads it.
    row->setProperty("selected", selected);
    // Only the row takes the fill: its labels are frames too and would paint boxes of their own.
    row->setStyleSheet(selected ? QStringLiteral("QFrame[selected=\"true\"] { background: %1; border-radius: 12px; }")
                                      .arg(displayThemeOf(this).scheme.secondaryContainer.name())
                                : QString());
}

// Changes the rows already shown instead of rebuilding the list. Other tap areas may sit in the
// same list, so a row counts only if its name has the prefix. The rest of the name is the chat's
// id: "chat-row-ab12" loses its first 9 characters and is compared as "ab12".
void CommsScreen::showSelection()
{
    QWidget* list = list_->content();
    if (!list) return;
    const QString prefix = QStringLiteral("chat-row-");
    for (TapArea* row : list->findChildren<TapArea*>())
        if (row->objectName().startsWith(prefix) && row->property("selected").isValid())
            showSelected(row, isWide() && selectedChatId_ == QStringView(row->objectName()).mid(prefix.size()));
}

QWidget* CommsScreen::chatRow(const ChatInfo& info)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    auto* row = new ChatRowArea;
    row->setObjectName(QStringLiteral("chat-row-") + info.chatId);
    showSelected(row, isWide() && selectedChatId_ == info.chatId);
    // The handlers copy the id, because info refers to an entry of a list that is gone when
    // buildList() returns, long before a tap.
    connect(row, &TapArea::tapped, this, [this, id = info.chatId] { openChat(id); });
    connect(row, &TapArea::longPressed, this, [this, id = info.chatId] { chatOptions(id); });
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 6, 8, 6);
    // The first match decides the icon. What is left is a direct chat; if its other person is not
    // known, the avatar gets no record, only the title.
    if (info.isCompany) h->addWidget(commsRoundIcon(QStringLiteral("business"), s.primaryContainer, s.onPrimaryContainer));
    else if (info.baseId) h->addWidget(commsRoundIcon(QStringLiteral("warehouse"), s.errorContainer, s.onErrorContainer));
    else if (info.region) h->addWidget(commsRoundIcon(QStringLiteral("support_agent"), s.errorContainer, s.onErrorContainer));
    else h->addWidget(new PersonAvatar(repo_, info.other ? &info.other->record() : nullptr, 40, info.title));
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(info.title);
    title->setObjectName(QStringLiteral("chat-row-title"));
    QFont f = title->font();
    f.setBold(info.unread >= 1);
    title->setFont(f);
    QString subtitle;
    if (!info.lastMessage) {
        // The alpine test comes before the region test, so a chat that meets both gets the alpine
        // wording. A chat that fits none of the three keeps an empty subtitle.
        if (ChatIds::alpineOf(info.chatId)) subtitle = QStringLiteral("Alpine rescue centre chat");
        else if (info.region) subtitle = QStringLiteral("Operations centre chat");
        else if (info.isCompany) subtitle = QStringLiteral("Everyone in the company");
    } else {
        subtitle = info.lastMessage->preview(repo_);
        // The sender is compared with the signed-in user, also while a centre's view is taken.
        if (info.lastMessage->from() == repo_.userId()) subtitle = QStringLiteral("You: ") + subtitle;
    }
    // simplified() below turns the line breaks of a message into single spaces, so the preview is
    // one line before it is cut to 200 pixels.
    auto* sub = new QLabel;
    sub->setObjectName(QStringLiteral("chat-row-subtitle"));
    // A preview of the last message: cut to the row's width on purpose.
    sub->setText(sub->fontMetrics().elidedText(subtitle.simplified(), Qt::ElideRight, 200));
    sub->setProperty("elides", true);
    QPalette muted = sub->palette();
    muted.setColor(QPalette::WindowText, s.onSurfaceVariant);
    sub->setPalette(muted);
    // The title is cut only now, after setFont(), because the width is measured with the label's
    // own font and bold letters take more room.
    title->setText(title->fontMetrics().elidedText(info.title, Qt::ElideRight, 200));
    title->setProperty("elides", true);
    texts->addWidget(title);
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    auto* trailing = new QVBoxLayout;
    auto* time = new QLabel(info.lastMessage ? chatTime(info.lastMessage->at()) : QString());
    QFont small = time->font();
    small.setPointSize(9);
    time->setFont(small);
    time->setAlignment(Qt::AlignRight);
    trailing->addWidget(time);
    if (info.unread > 0) {
        auto* badge = new CountBadge(CountBadge::countText(info.unread));
        badge->setObjectName(QStringLiteral("chat-row-unread"));
        trailing->addWidget(badge, 0, Qt::AlignRight);
    }
    h->addLayout(trailing);
    return row;
}

// Makes a whole new list on each run, so nothing that must last may be kept in its widgets: the
// selection lives in selectedChatId_, and chatRow() reads it back.
QWidget* CommsScreen::buildList()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("comms-chat-list"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    scroll->setWidget(column);
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me) return scroll;
    const std::optional<Person> centre = OcView::centre(repo_, repo_.userId());
    // Two people can be in play here: the chats are looked up for listed, while the last argument
    // of chatsOf() stays the signed-in person.
    const Person& listed = centre ? *centre : *me;
    const QList<ChatInfo> chats = CommsLookups::chatsOf(repo_, listed, commsNow(repo_), me->id());
    if (CocPerson::isCoc(listed)) {
        list->addWidget(new OcRegionsPanel(repo_, listed));
        // The centre's open pre-alerts, until their missions are sent.
        QStringList bases;
        for (const Base& base : CommsRules::missionBases(listed, repo_)) bases << base.id();
        if (QWidget* pre = PreMissionsCard::buildForCentre(repo_, bases, toLocal(commsNow(repo_)))) list->addWidget(pre);
    }
    // The groups hold pointers into chats, which is const and lives to the end of this method, so
    // they stay valid while the rows are made.
    QList<const ChatInfo*> emergency, company, bases, direct;
    // A chat lands in one group only, the first that fits: one with a region is an emergency chat
    // even if it also has a base.
    for (const ChatInfo& c : chats) {
        if (c.region) emergency << &c;
        else if (c.isCompany) company << &c;
        else if (c.baseId) bases << &c;
        else direct << &c;
    }
    // Only the base chats are sorted; the other groups keep the order of chatsOf(). The comparison
    // goes by character code, so "Zell" comes before "alm", and equal titles keep their order.
    std::stable_sort(bases.begin(), bases.end(), [](const ChatInfo* a, const ChatInfo* b) { return a->title < b->title; });
    // Appended after sorting, so the company chat stays above the bases under their common
    // heading.
    company << bases;
    const QColor primary = displayThemeOf(this).scheme.primary;
    if (!emergency.isEmpty()) {
        list->addWidget(commsHeading(QStringLiteral("Emergency group chats"), QStringLiteral("emergency"), primary));
        for (const ChatInfo* c : emergency) list->addWidget(chatRow(*c));
    }
    if (!company.isEmpty()) {
        list->addWidget(commsHeading(QStringLiteral("Company group chats"), QStringLiteral("business"), primary));
        for (const ChatInfo* c : company) list->addWidget(chatRow(*c));
    }
    // Unlike the two groups above, this heading is shown even when its group is empty, to give the
    // hint a place.
    list->addWidget(commsHeading(QStringLiteral("Direct chats"), QStringLiteral("person"), primary));
    if (direct.isEmpty()) {
        auto* hint = new QLabel(QStringLiteral("No direct chats yet. Start one with \"New chat\"."));
        hint->setObjectName(QStringLiteral("comms-no-direct"));
        hint->setWordWrap(true);
        hint->setContentsMargins(12, 4, 12, 4);
        list->addWidget(hint);
    }
    for (const ChatInfo* c : direct) list->addWidget(chatRow(*c));
    // Takes the spare height, so that a short list stays at the top.
    list->addStretch();
    return scroll;
}
