// HeadlessWindow keeps the contract of WindowOps: the same table of cases
// the main window's test runs.
#include <gmock/gmock.h>

#include "analysis/HeadlessWindow.h"
#include "kit/WindowContract.h"

namespace scrivette::test {
namespace {

class HeadlessDriver : public WindowDriver {
public:
    WindowOps& Window() override { return window_; }
    void TypeIntoMemo(const std::string& text) override { window_.EditMemo(text); }
    void TypeIntoOutputFile(const std::string& text) override { window_.SetOutputFile(text); }

private:
    HeadlessWindow window_;
};

class WindowContractTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowContractTest, HeadlessWindowKeepsIt) {
    HeadlessDriver driver;
    EXPECT_THAT(ContractMismatches(driver, GetParam()), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowContractTest, ::testing::ValuesIn(WindowContractCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scrivette::test
