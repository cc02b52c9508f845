/*
 * Builds the frame shared by the documents pages: setUp nests a scaffold, a builder bound to the
 * store and a padded body, and hands the body's column to the page's build function. That function
 * is kept in the callbacks and must make fresh widgets on each run. The first show fills in
 * missing services, then calls started().
 */
#include "ui/documents/documents_page.h"

#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"

#include <QShowEvent>
#include <QVBoxLayout>

DocumentsPage::DocumentsPage(PeopleServices services, QWidget* parent) : QWidget(parent), services_(services) {}

void DocumentsPage::setUp(const QString& title, std::function<QWidget*()> build)
{
    // The QWidget* parameter selects the other overload; the given function never sees the parent.
    setUp(title, [build = std::move(build)](QWidget*) { return build(); });
}

void DocumentsPage::setUp(const QString& title, std::function<QWidget*(QWidget* parent)> build)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each part made in its place, so that its widgets take the style sheet once.
    scaffold_ = new PageScaffold(
        title,
        [this, build](QWidget* page) {
            // builder_ stays null until the scaffold runs this callback.
            builder_ = new RepoBuilder(
                *services_.repo,
                [build](QWidget* parent) {
                    auto* body = new PageBody(PageBody::defaultMaxWidth, PageBody::defaultPadding, parent);
                    body->addWidget(build(body->column()));
                    body->columnLayout()->addStretch(1);
                    return body;
                },
                page);
            return builder_;
        },
        this);
    layout->addWidget(scaffold_);
}

void DocumentsPage::showEvent(QShowEvent* event)
{
    // A page can be shown many times, for instance after another page covered it; the flag keeps
    // started() to the first.
    if (!started_) {
        started_ = true;
        if (AppServices* app = AppScope::of(this)) {
            // Services given to the constructor win. The repo is not filled in here, so it must be
            // given.
            if (!services_.session) services_.session = &app->session();
            if (!services_.sync) services_.sync = &app->sync();
        }
        started();
    }
    QWidget::showEvent(event);
}
