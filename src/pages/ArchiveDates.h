#pragma once

#include "service/ArchiveReader.h"

#include <QDate>
#include <QDateTime>

// The archive page's dates between the pickers (Qt) and the archive read and
// history (plain dates and civil times).

namespace kt41::pages {

inline service::ArchiveDate DateOf(const QDate& date) {
    return {date.year(), date.month(), date.day()};
}

inline QDate QDateOf(const service::ArchiveDate& date) {
    return QDate(date.Year, date.Month, date.Day);
}

inline driver::CivilDateTime CivilOf(const QDateTime& t) {
    const QDate d = t.date();
    const QTime time = t.time();
    return {d.year(), d.month(), d.day(), time.hour(), time.minute(), time.second()};
}

} // namespace kt41::pages
