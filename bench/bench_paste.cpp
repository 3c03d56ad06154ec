// A 10 MB mail pasted into the window on the offscreen platform: the time
// from the paste to the proposed name, against scrivette-cli on the same
// mail plus filling a QPlainTextEdit with it, and the longest gap between
// event-loop turns meanwhile, seen by a 1 ms timer.
//
//   bench_paste [megabytes]      (default 10)
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "MailGenerator.h"
#include "gui/MAIN.h"
#include "gui/QtText.h"
#include "gui/Seams.h"
#include "support/FileNames.h"

using namespace scrivette;

namespace {

constexpr int kRuns = 3;

class TQuietSeams : public TDialogSeams {
public:
    std::optional<QString> OpenFileName(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> FolderName(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QFont> ChooseFont(QWidget*, const QFont&) override { return std::nullopt; }
    void ShowError(QWidget*, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    void OpenDocument(const QUrl&, const std::function<void()>&) override {}
};

double Ms(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// scrivette-cli beside this program on the mail file, best of the runs.
double CliMs(const QString& mailFile, const QString& ini) {
    const QString cli = QString::fromStdString((ProgramFolder() / "scrivette-cli").string());
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(cli, {"--ini", ini, mailFile});
        process.waitForFinished(-1);
        best = std::min(best, Ms(timer));
        if (process.exitCode() != 0) {
            std::fprintf(stderr, "scrivette-cli failed: %s\n",
                         process.readAllStandardError().constData());
            std::exit(1);
        }
    }
    return best;
}

// Filling a shown plain-text memo with the mail, best of the runs.
double FillMs(const std::string& mail) {
    QPlainTextEdit memo;
    memo.resize(400, 200);
    memo.show();
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        memo.clear();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        memo.setPlainText(FromCp932(mail));
        best = std::min(best, Ms(timer));
    }
    return best;
}

struct TPasteFigures {
    double ms = 1e300;
    double longestGapMs = 0;
};

// Pastes the clipboard into the window while a 1 ms timer notes the gaps
// between event-loop turns.
TPasteFigures PasteMs(TMainForm& form) {
    TPasteFigures figures;
    auto* output = form.findChild<QLineEdit*>("EOutputFile");
    for (int run = 0; run < kRuns; ++run) {
        form.SetOutputFile("");
        QElapsedTimer clock;
        clock.start();
        qint64 lastTurn = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - lastTurn);
            lastTurn = now;
        });
        ticker.start();
        clock.restart();
        form.MEPasteClick();
        const double ms = Ms(clock);
        longest = std::max(longest, clock.nsecsElapsed() - lastTurn);
        ticker.stop();
        if (output->text().isEmpty()) {
            std::fprintf(stderr, "the paste proposed no name\n");
            std::exit(1);
        }
        figures.ms = std::min(figures.ms, ms);
        figures.longestGapMs = std::max(figures.longestGapMs, static_cast<double>(longest) / 1e6);
    }
    return figures;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;

    QTemporaryDir folder;
    const std::filesystem::path dir = folder.path().toStdString();
    const std::string mail = bench::GenerateMail(megabytes << 20, bench::Codings()[0]);
    const auto mailFile = dir / "mail.txt";
    std::ofstream(mailFile, std::ios::binary) << mail;
    const QString ini = QString::fromStdString((dir / "scrivette.INI").string());  // none: defaults

    const double cli = CliMs(QString::fromStdString(mailFile.string()), ini);
    const double fill = FillMs(mail);

    TQuietSeams seams;
    TMainForm form(seams, std::filesystem::path(ini.toStdString()), ProgramFolder());
    form.show();
    QGuiApplication::clipboard()->setText(FromCp932(mail));
    const TPasteFigures paste = PasteMs(form);

    const double goal = 2 * (cli + fill);
    std::printf("mail                     %zu bytes\n", mail.size());
    std::printf("scrivette-cli            %8.1f ms\n", cli);
    std::printf("QPlainTextEdit fill      %8.1f ms\n", fill);
    std::printf("paste to proposed name   %8.1f ms  (goal <= %.1f ms: %s)\n", paste.ms, goal,
                paste.ms <= goal ? "met" : "MISSED");
    std::printf("longest event-loop gap   %8.1f ms  (goal <= 50 ms: %s)\n", paste.longestGapMs,
                paste.longestGapMs <= 50 ? "met" : "MISSED");
    return 0;
}
