#pragma once

#include <QTest>

#include <functional>

// Waiting in a test for what the event loop brings about. QTest's QTRY_* and
// qWait sleep ten milliseconds between their rounds of events, so that every
// exchange with a peer served by the test's own event loop, or every request
// and answer of a device form, costs those ten milliseconds at least. These
// run the event loop itself, which reacts at once, and check the condition
// every five milliseconds until it holds or the time is over (so it should be
// cheap: a condition that reads a database file is better left to QTRY_*).
namespace EventWait {

// True once `done` holds; false when `timeoutMs` passed first (or the test failed meanwhile).
bool until(const std::function<bool()> &done, int timeoutMs = 5000);

} // namespace EventWait

// As QTRY_VERIFY_WITH_TIMEOUT, QTRY_VERIFY2_WITH_TIMEOUT and QTRY_COMPARE_WITH_TIMEOUT
// (and without a time, their five seconds): the same check once the wait is over.
#define DOZ_TRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                                    \
    do {                                                                                                               \
        EventWait::until([&]() -> bool { return bool(expr); }, timeout);                                               \
        QVERIFY2(expr, "not so within " #timeout " ms");                                                                \
    } while (false)
#define DOZ_TRY_VERIFY(expr) DOZ_TRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define DOZ_TRY_VERIFY2_WITH_TIMEOUT(expr, message, timeout)                                                          \
    do {                                                                                                               \
        EventWait::until([&]() -> bool { return bool(expr); }, timeout);                                               \
        QVERIFY2(expr, message);                                                                                       \
    } while (false)
#define DOZ_TRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                                        \
    do {                                                                                                               \
        EventWait::until([&]() -> bool { return (actual) == (expected); }, timeout);                                   \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)
#define DOZ_TRY_COMPARE(actual, expected) DOZ_TRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
