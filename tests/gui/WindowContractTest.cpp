// The main window keeps the contract of WindowOps: the same table of cases
// the headless window's test runs, on the offscreen platform.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "gui/MAIN.h"
#include "gui/QtText.h"
#include "kit/QtKit.h"
#include "kit/WindowContract.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

class TFormDriver : public TWindowDriver {
public:
    TFormDriver() : form_(seams_, folder_.Ini(), folder_.Path()) {}
    WindowOps& Window() override { return form_; }
    void TypeIntoMemo(const std::string& text) override {
        form_.findChild<QPlainTextEdit*>("MMailText")->setPlainText(FromCp932(text));
    }
    void TypeIntoOutputFile(const std::string& text) override {
        form_.findChild<QLineEdit*>("EOutputFile")->setText(FromCp932(text));
    }

private:
    TempFolder folder_;
    TScriptedSeams seams_;
    TMainForm form_;
};

}  // namespace

class TWindowContractTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindowKeepsIt_data();
    void mainWindowKeepsIt();
};

void TWindowContractTest::mainWindowKeepsIt_data() {
    QTest::addColumn<int>("row");
    const std::vector<TWindowCase> cases = WindowContractCases();
    for (std::size_t i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << static_cast<int>(i);
}

void TWindowContractTest::mainWindowKeepsIt() {
    QFETCH(int, row);
    TFormDriver driver;
    const std::vector<std::string> mismatches =
        ContractMismatches(driver, WindowContractCases().at(static_cast<std::size_t>(row)));
    std::string report;
    for (const std::string& mismatch : mismatches) report += mismatch + "; ";
    QVERIFY2(mismatches.empty(), report.c_str());
}

QTEST_MAIN(TWindowContractTest)
#include "WindowContractTest.moc"
