#pragma once

// A file of another electronic logbook's export: one flight per line, three a day dated back
// from 20 April 2024, then lines no date of which reads.

#include "util/dates.h"

#include <QDate>
#include <QString>

namespace LogbookExportText {

inline QString rows(int count, int unreadable = 0)
{
    QString text = QStringLiteral("Date,Total_Time,Aircraft_Type,Aircraft_Registration,Departure_Airfield,Arrival_Airfield,"
                                  "Departure_Time,Arrival_Time,PIC_Time,Takeoff_Day,Landing_Day\n");
    const QDate last(2024, 4, 20);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1,1:%2,AW139,I-EMS%3,LIMC,LIML,08:%2,09:%4,1:%2,1,1\n")
                    .arg(isoDate(last.addDays(-i / 3)))
                    .arg(10 + i % 40)
                    .arg(i % 7)
                    .arg(20 + i % 30);
    for (int i = 0; i < unreadable; ++i) text += QStringLiteral("someday,1:00,AW139,,,,,,,,\n");
    return text;
}

} // namespace LogbookExportText
