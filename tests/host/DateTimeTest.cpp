// The one date-time text of the game: both stored forms read as the same local time, what
// is written reads back to the second, and a text that is not one of the forms gives
// nothing instead of a wrong time.
#include "host/DateTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::DateTimeForm;

TEST(DateTimeTest, BothStoredFormsReadAsTheSameLocalTime) {
    // "FreeGift" and "LastShare" have always been stored spaced, "LastMission" and
    // "TotalPlaytime" with the T; --clock is given with the T
    const auto spaced = host::ParseDateTime("2026-03-02 09:30:05");
    const auto t = host::ParseDateTime("2026-03-02T09:30:05");
    ASSERT_TRUE(spaced);
    ASSERT_TRUE(t);
    EXPECT_EQ(*spaced, *t);
    const host::LocalTime l = host::LocalTime::Of(*t);
    EXPECT_EQ(l.year, 2026);
    EXPECT_EQ(l.month, 3);
    EXPECT_EQ(l.day, 2);
    EXPECT_EQ(l.hour, 9);
    EXPECT_EQ(l.minute, 30);
    EXPECT_EQ(l.second, 5);
    EXPECT_EQ(l.weekday, 1);  // a Monday
    EXPECT_EQ(l.SecondsOfDay(), 9 * 3600 + 30 * 60 + 5);
}

TEST(DateTimeTest, WhatIsWrittenReadsBackInEitherForm) {
    for (const char* text : {"2026-03-02 09:30:05", "2026-12-31 23:59:59", "2028-02-29 00:00:00", "1970-01-02 00:00:00",
                             "2026-07-15 12:00:00"}) {
        SCOPED_TRACE(text);
        const auto t = host::ParseDateTime(text);
        ASSERT_TRUE(t);
        EXPECT_EQ(host::FormatDateTime(*t), text);
        std::string withT = text;
        withT[10] = 'T';
        EXPECT_EQ(host::FormatDateTime(*t, DateTimeForm::T), withT);
        EXPECT_EQ(host::ParseDateTime(withT), t);
    }
    // a time point with a fraction of a second comes back as its whole second
    const auto base = *host::ParseDateTime("2026-03-02 09:30:05");
    const auto later = base + std::chrono::milliseconds(999);
    EXPECT_EQ(host::ParseDateTime(host::FormatDateTime(later)), base);
}

TEST(DateTimeTest, TextThatIsNotADateTimeGivesNothing) {
    for (const char* text : {"", "not a date", "2026-03-02", "2026-03-02 09:30", "2026-03-02X09:30:00",
                             " 2026-03-02 09:30:00", "2026-03-02 09:30:00 ", "2026-03-02T09:30:00Z",
                             "2026-3-2 9:30:00", "+026-03-02 09:30:00", "2026-03-02 9:30:00 ", "03/02/2026 09:30:00",
                             "2026-02-31 10:00:00", "2026-02-29 10:00:00", "2026-13-01 10:00:00", "2026-00-01 10:00:00",
                             "2026-03-00 10:00:00", "2026-03-02 24:00:00", "2026-03-02 09:60:00", "2026-03-02 09:30:60",
                             "1969-12-31 23:59:59", "2026-03-02 09:3a:00"}) {
        EXPECT_FALSE(host::ParseDateTime(text)) << '"' << text << '"';
    }
    // a text cut short inside a longer buffer is read only as far as its own length
    const std::string stored = "2026-03-02 09:30:00 and more";
    EXPECT_FALSE(host::ParseDateTime(std::string_view(stored).substr(0, 18)));
    EXPECT_TRUE(host::ParseDateTime(std::string_view(stored).substr(0, 19)));
}

TEST(DateTimeTest, LocalPatternsNameFilesAndStamps) {
    const auto t = *host::ParseDateTime("2026-03-02T09:05:07");
    EXPECT_EQ(host::FormatLocal(t, "%Y-%m-%d-%H%M%S.png"), "2026-03-02-090507.png");
    EXPECT_EQ(host::FormatLocal(t, "%Y%m%d-%H%M%S"), "20260302-090507");
}

}  // namespace
