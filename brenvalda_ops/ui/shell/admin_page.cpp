/*
 * Passes the title and body to PageScaffold and names the frame.
 */
#include "ui/shell/admin_page.h"

#include "ui/widgets/page_scaffold.h"

AdminPage::AdminPage(const QString& title, QWidget* body, QWidget* parent) : PageScaffold(title, body, parent)
{
    setObjectName(QStringLiteral("admin-page"));
}
