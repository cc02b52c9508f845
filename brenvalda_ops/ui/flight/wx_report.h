#pragma once

// The report of the server's weather brief of a route, and the dialog that shows it.

#include "model/wx_brief.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>

class WxReport : public QWidget {
    Q_OBJECT
public:
    WxReport(const WxBrief& brief, const QString& title, QWidget* parent = nullptr);
};

class WxReportDialog;

// Opens the report dialog; completes when it closes. deny runs after the dialog closed when
// the crew pressed "Deny for weather".
QCoro::Task<> showWxReport(QWidget* context, WxBrief brief, std::function<void()> deny, QString title);
