#pragma once

// What the safety pages and their controls (risk_chip, risk_picker, sms_flow_grid,
// sms_date_field, sms_files) share: the colours, the platform's dialogs and a labelled frame.
// No control writes a record; each hands its new value to the page that owns it.

#include "safety/risk_matrix.h"
#include "safety/safety_records.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class Repo;

namespace SmsColours {
// The safety screens' colours in the look in force.
QColor intolerable();
QColor tolerable();
QColor acceptable();
QColor hint();
QColor cyan();
QColor green();
QColor light();
QColor of(RiskTolerability tolerability);
// The hint colour when not assessed.
QColor of(const std::optional<RiskIndex>& risk);
QColor of(OccurrenceStatus status);
QColor of(HazardStatus status);
} // namespace SmsColours

// The platform's dialogs the safety pages ask, replaceable by tests.
namespace SmsPlatform {
// (first, initial, last) → the picked date; none when dismissed.
using DatePicker = std::function<std::optional<QDate>(QWidget* from, QDate first, QDate initial, QDate last)>;
// (title, suggested name) → the chosen path; empty when cancelled.
using SavePath = std::function<QString(QWidget* from, const QString& title, const QString& suggestedName)>;
// The chosen PDF's path; empty when cancelled.
using OpenPdfPath = std::function<QString(QWidget* from)>;
// Set for the store's program; an empty function restores the platform's dialog.
void setDatePicker(const Repo& store, DatePicker picker);
void setSavePath(const Repo& store, SavePath chooser);
void setOpenPdfPath(const Repo& store, OpenPdfPath chooser);
std::optional<QDate> pickDate(QWidget* from, const Repo& store, QDate first, QDate initial, QDate last);
QString savePath(QWidget* from, const Repo& store, const QString& title, const QString& suggestedName);
QString openPdfPath(QWidget* from, const Repo& store);
} // namespace SmsPlatform

// The label above its content.
QWidget* smsLabelled(const QString& label, QWidget* content);
