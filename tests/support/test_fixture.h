#pragma once
// Every unit test starts from the state the program has at start-up, on the
// fake platform, with the clock started.

#include <gtest/gtest.h>

#include "fake_platform.h"

void reset_all_subsystems();

class BlokfallTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all_subsystems(); }
};
