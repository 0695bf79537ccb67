#pragma once
// Headers nearly every test file includes, precompiled once for the suites without widgets.
#include "../../src/pch_core.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
