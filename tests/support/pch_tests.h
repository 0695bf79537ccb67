#pragma once
// Headers nearly every test file includes, precompiled once (by mirefell_test_support) and
// reused by every suite that links it: without it each test file parsed the Qt Widgets and
// GoogleTest headers anew, most of the suites' build time.
#include "../../src/pch_ui.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
