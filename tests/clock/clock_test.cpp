/*
 * Checks the clock against a fake platform that moves time only when told. Stamps run from 1 to
 * 10000 and wrap every ten seconds, and the clock's time stands still between wake-ups.
 */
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
    // With the reference 9996, the wrapped stamp 6 is raised by 10000 to 10006. Subtracting the
    // reference then gives the true 10 ms across the wrap.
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
    // The second start leaves the origin at tick 0, so 300 ticks still show.
    EXPECT_EQ(tick_count(), 300u);
}

TEST_F(Clock, DelayWaitsAtLeastTheTimeGiven)
{
    uint32_t before = tick_count();
    delay_ms(55);
    EXPECT_GE(tick_count() - before, 55u);
}

// Rules measure between stamps they are given, across the wrap too.
TEST_F(Clock, ElapsedBetweenTwoStampsAcrossTheWrap)
{
    EXPECT_EQ(elapsed_between(9996, 6), 10);
    EXPECT_EQ(elapsed_between(500, 500), 0);
    EXPECT_EQ(elapsed_between(1, 10000), 9999);
}

// Between wake-ups the time stands: it is taken when a wait returns.
TEST_F(Clock, TimeIsTakenWhenAWaitReturnsNotWhenAsked)
{
    int16_t before = time_stamp(0);
    delay_ms(30);
    EXPECT_EQ(elapsed_since(before), 30);
    // Once the clock is set 500 ms ahead, the next wake-up reports that time and not the
    // platform's. Following the platform again returns at once to its 60 ms.
    clock_set(tick_count() + 500);
    delay_ms(30);
    EXPECT_EQ(elapsed_since(before), 530) << "a set clock ignores the platform's";
    clock_follow_platform();
    EXPECT_EQ(elapsed_since(before), 60);
}
