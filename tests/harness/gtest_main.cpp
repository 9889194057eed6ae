// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The main of every test binary: GoogleTest's, but for one thing. CTest
// counts a test as skipped where its output holds GoogleTest's marker of a
// skipped test, "[  SKIPPED ]", anywhere; a failure message may quote what a
// case's child wrote, and a child could write the marker. So every message
// is printed with the marker in it defused, and only GoogleTest's own line
// for a test that did skip holds it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string defused(std::string text)
{
    const std::string marker = "[  SKIPPED ]";
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + 1)) {
        text.replace(at, 1, "\\x5b");
    }
    return text;
}

// Passes every event on to GoogleTest's own printer, each part of a test's
// result with its message defused.
class DefusingPrinter : public testing::TestEventListener {
public:
    explicit DefusingPrinter(testing::TestEventListener* printer) : printer_(printer) {}

    // A failure in no file, as of an exception that a test throws, has a null
    // file name, which GoogleTest from 1.15 on does not take back.
    void OnTestPartResult(const testing::TestPartResult& part) override
    {
        const std::string message = defused(part.message());
        const char* file = part.file_name() != nullptr ? part.file_name() : "";
        printer_->OnTestPartResult(
            testing::TestPartResult(part.type(), file, part.line_number(), message.c_str()));
    }

    void OnTestProgramStart(const testing::UnitTest& unit) override
    {
        printer_->OnTestProgramStart(unit);
    }
    void OnTestIterationStart(const testing::UnitTest& unit, int iteration) override
    {
        printer_->OnTestIterationStart(unit, iteration);
    }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& unit) override
    {
        printer_->OnEnvironmentsSetUpStart(unit);
    }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& unit) override
    {
        printer_->OnEnvironmentsSetUpEnd(unit);
    }
    void OnTestSuiteStart(const testing::TestSuite& suite) override
    {
        printer_->OnTestSuiteStart(suite);
    }
    void OnTestStart(const testing::TestInfo& test) override { printer_->OnTestStart(test); }
    void OnTestEnd(const testing::TestInfo& test) override { printer_->OnTestEnd(test); }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override
    {
        printer_->OnTestSuiteEnd(suite);
    }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
    void OnTestCaseStart(const testing::TestCase& suite) override
    {
        printer_->OnTestCaseStart(suite);
    }
    void OnTestCaseEnd(const testing::TestCase& suite) override
    {
        printer_->OnTestCaseEnd(suite);
    }
#endif
    void OnEnvironmentsTearDownStart(const testing::UnitTest& unit) override
    {
        printer_->OnEnvironmentsTearDownStart(unit);
    }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& unit) override
    {
        printer_->OnEnvironmentsTearDownEnd(unit);
    }
    void OnTestIterationEnd(const testing::UnitTest& unit, int iteration) override
    {
        printer_->OnTestIterationEnd(unit, iteration);
    }
    void OnTestProgramEnd(const testing::UnitTest& unit) override
    {
        printer_->OnTestProgramEnd(unit);
    }

private:
    std::unique_ptr<testing::TestEventListener> printer_;
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    // The listeners own what they hold: a released printer becomes the new
    // one's.
    listeners.Append(new DefusingPrinter(listeners.Release(listeners.default_result_printer())));
    return RUN_ALL_TESTS();
}
