#pragma once

// Test programs are linked into a few bundles, one executable each, so that
// related test sources share a compile (unity batches). A test file ends with
// one of the macros below instead of QTEST_MAIN; the bundle's main runs the
// test named on its command line ("bundle plan_repository_test -v2"), CTest
// gives each test its own run.

// Complete before any QCOMPARE of two JSON values: QtTest's qfloat16
// overload is weighed against the JSON's conversions, whichever test source
// comes first in its batch.
#include <QFloat16>
#include <QTest>

namespace velmoranthix::test {

using TestRunner = int (*)(int argc, char *argv[]);

// Registers the test of source `file` under its stem ("…/a_test.cpp" is "a_test").
bool registerTest(const char *file, TestRunner run);

} // namespace velmoranthix::test

#define VELMORANTHIX_TEST_RUNNER(TestObject, ...)                                              \
    static int velmoranthixRun##TestObject(int argc, char *argv[])                             \
    {                                                                                          \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                     \
        __VA_ARGS__                                                                            \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }                                                                                          \
    [[maybe_unused]] static const bool velmoranthixRegistered##TestObject =                    \
        velmoranthix::test::registerTest(__FILE__, velmoranthixRun##TestObject);

// With a QApplication, a QCoreApplication, or none (as QTEST_MAIN and its kin).
#define VELMORANTHIX_TEST_MAIN(TestObject) VELMORANTHIX_TEST_RUNNER(TestObject, QTEST_MAIN_SETUP())
#define VELMORANTHIX_TEST_GUILESS_MAIN(TestObject) \
    VELMORANTHIX_TEST_RUNNER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define VELMORANTHIX_TEST_APPLESS_MAIN(TestObject) VELMORANTHIX_TEST_RUNNER(TestObject)
