#pragma once
// The locale lives with the rest of the configuration.
#include "config/config.h"
