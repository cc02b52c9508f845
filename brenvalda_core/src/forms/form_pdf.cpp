#include "forms/form_pdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

QCoro::Task<QByteArray> renderForm(const FormContext& ctx, const PdfResources&, QList<FormPage> pages)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(ctx.formType().title());
        writer.setCreator(QStringLiteral("Brenvalda Ops"));
        writer.setResolution(72);
        QPainter painter;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            writer.setPageLayout(QPageLayout(QPageSize(pages[i].size, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
            if (i == 0)
                painter.begin(&writer);
            else
                writer.newPage();
            pages[i].paint(painter);
        }
        painter.end();
    }
    co_return bytes;
}
