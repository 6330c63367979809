#pragma once

// How a scheduled recording task comes back after an occurrence is over
// (recorded or missed):
//  - RepeatOnce: it does not; the task stays over.
//  - RepeatDaily: the next day, at the same times.
//  - RepeatWorkdays: the next Monday to Friday, at the same times.
//  - RepeatWeekly: seven days later, at the same times.
enum TaskRepeat { RepeatOnce = 0, RepeatDaily = 1, RepeatWorkdays = 2, RepeatWeekly = 3 };
