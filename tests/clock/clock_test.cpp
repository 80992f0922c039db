#include "clock/clock.h"
#include "support/test_fixture.h"

using Clock = BlokfallTest;

TEST_F(Clock, StampIsNeverZeroAndWrapsAfterTenSeconds)
{
    EXPECT_EQ(time_stamp(0), 1);
    fake_advance(9999);
    EXPECT_EQ(time_stamp(0), 10000);
    fake_advance(1);
    EXPECT_EQ(time_stamp(0), 1);
}

TEST_F(Clock, IntervalAcrossTheWrapIsMeasuredFromTheReference)
{
    fake_advance(9995);
    int16_t stamp = time_stamp(0);
    EXPECT_EQ(stamp, 9996);
    fake_advance(10);
    EXPECT_EQ(time_stamp(0), 6);
    EXPECT_EQ(time_stamp(stamp), 10006);
    EXPECT_EQ(time_stamp(stamp) - stamp, 10);
}

TEST_F(Clock, TicksToMsIsZeroBackwards)
{
    EXPECT_EQ(ticks_to_ms(10, 5), 0u);
    EXPECT_EQ(ticks_to_ms(5, 10), 5u);
}

TEST_F(Clock, SecondStartKeepsTheFirstOrigin)
{
    fake_advance(300);
    clock_start();
    EXPECT_EQ(tick_count(), 300u);
}

TEST_F(Clock, DelayWaitsAtLeastTheTimeGiven)
{
    uint32_t before = tick_count();
    delay_ms(55);
    EXPECT_GE(tick_count() - before, 55u);
}
