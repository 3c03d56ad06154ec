// The main window keeps the contract of WindowOps: the same table of cases
// the headless window's test runs, on the offscreen platform.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "kit/QtKit.h"
#include "kit/WindowContract.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

// Every row gets a new driver, and so a new settings folder and window. Text goes in through
// widgets found by object name, decoded from CP932, so renaming "memo" or "outputFileEdit" in the
// window breaks this driver.
class MainWindowDriver : public WindowDriver {
public:
    MainWindowDriver() : form_(seams_, folder_.Ini(), folder_.Path()) {}
    WindowOps& Window() override { return form_; }
    void TypeIntoMemo(const std::string& text) override {
        form_.findChild<QPlainTextEdit*>("memo")->setPlainText(FromCp932(text));
    }
    void TypeIntoOutputFile(const std::string& text) override {
        form_.findChild<QLineEdit*>("outputFileEdit")->setText(FromCp932(text));
    }

private:
    // The order of these members matters: form_ is built from the folder's paths and a reference
    // to the seams, so both must come before it and outlive it.
    TempFolder folder_;
    ScriptedSeams seams_;
    MainWindow form_;
};

}  // namespace

class WindowContractTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindowKeepsIt_data();
    void mainWindowKeepsIt();
};

void WindowContractTest::mainWindowKeepsIt_data() {
    QTest::addColumn<int>("row");
    const std::vector<WindowCase> cases = WindowContractCases();
    // A row carries just its index, as an int needs no metatype; the test builds the table again
    // and looks the case up by it.
    for (std::size_t i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << static_cast<int>(i);
}

void WindowContractTest::mainWindowKeepsIt() {
    QFETCH(int, row);
    MainWindowDriver driver;
    const std::vector<std::string> mismatches =
        ContractMismatches(driver, WindowContractCases().at(static_cast<std::size_t>(row)));
    // Joins all mismatches, so that one failed row tells everything that differs.
    std::string report;
    for (const std::string& mismatch : mismatches) report += mismatch + "; ";
    QVERIFY2(mismatches.empty(), report.c_str());
}

QTEST_MAIN(WindowContractTest)
#include "WindowContractTest.moc"
