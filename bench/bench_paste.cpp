// The window on the offscreen platform with realistic mails (LF lines of
// varied length): a paste to the saved file (automatic saving) against
// scrivette-cli --save on the same mail, run alternately (A B A B ...) with
// the median of the per-pair ratios; the longest gap between event-loop
// turns, seen by a 1 ms timer, during a 10 MB and a 100 MB paste and
// around the first typed key in the big-mail view, and that key's delay
// (10 and 25 MB); a 10 KB paste; the time
// from a dropped file to the window shown with it, from 100 KB to 100 MB;
// a find in a 25 MB mail; and the cost of filling a QPlainTextEdit, which
// sets the size at which the big-mail view is used.
//
//   bench_paste [pairs [section...]]   (default 9 pairs, every section:
//                                       start fill paste small huge type open find)
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "MailGenerator.h"
#include "gui/BigMailView.h"
#include "gui/FindBar.h"
#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "gui/Seams.h"
#include "support/FileNames.h"
#include "support/LineList.h"

using namespace scrivette;

namespace {

class QuietSeams : public DialogSeams {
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

double Ms(qint64 nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

struct Stats {
    double median = 0, min = 0, max = 0;
};

Stats StatsOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// A folder with the mail saved in it and settings that save automatically
// into its "saved" folder.
class Bench {
public:
    explicit Bench(std::size_t bytes) {
        dir_ = folder_.path().toStdString();
        std::filesystem::create_directory(Saved());
        mail_ = bench::GenerateMail(bytes, bench::Codings()[0]);
        std::ofstream(MailFile(), std::ios::binary) << mail_;
        std::ofstream(Ini(), std::ios::binary)
            << "[File]\r\nDefaultPath=" << Saved().string() << "/\r\n[Setting]\r\nAutoSave=1\r\n";
    }
    const std::string& Mail() const { return mail_; }
    std::filesystem::path MailFile() const { return dir_ / "mail.txt"; }
    std::filesystem::path Ini() const { return dir_ / "scrivette.INI"; }
    std::filesystem::path Saved() const { return dir_ / "saved"; }
    // Removes what was saved; throws when nothing was.
    void ExpectSaved() const {
        if (std::filesystem::is_empty(Saved())) {
            std::fprintf(stderr, "nothing was saved\n");
            std::exit(1);
        }
        for (const auto& entry : std::filesystem::directory_iterator(Saved()))
            std::filesystem::remove(entry.path());
    }

private:
    QTemporaryDir folder_;
    std::filesystem::path dir_;
    std::string mail_;
};

// scrivette-cli --save beside this program on the mail file.
double CliMs(const Bench& bench) {
    const QString cli = QString::fromStdString((ProgramFolder() / "scrivette-cli").string());
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(cli, {"--save", "--ini", QString::fromStdString(bench.Ini().string()),
                        QString::fromStdString(bench.MailFile().string())});
    process.waitForFinished(-1);
    const double ms = Ms(timer.nsecsElapsed());
    if (process.exitCode() != 0) {
        std::fprintf(stderr, "scrivette-cli failed: %s\n",
                     process.readAllStandardError().constData());
        std::exit(1);
    }
    bench.ExpectSaved();
    return ms;
}

// Runs the action while a 1 ms timer notes the gaps between event-loop
// turns; gives the action's time and the longest gap, in milliseconds.
struct TimedRun {
    double ms = 0;
    double longestGapMs = 0;
};

template <typename Action>
TimedRun Timed(Action action) {
    QElapsedTimer clock;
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
    clock.start();
    action();
    const qint64 total = clock.nsecsElapsed();
    longest = std::max(longest, total - lastTurn);
    return {Ms(total), Ms(longest)};
}

// A window whose paste command saves the clipboard's mail automatically.
struct BenchWindow {
    QuietSeams seams;
    MainWindow form;
    explicit BenchWindow(const Bench& bench) : form(seams, bench.Ini(), ProgramFolder()) {
        form.resize(700, 500);
        form.show();
        QCoreApplication::processEvents();
    }
};

TimedRun Paste(BenchWindow& window, const Bench& bench) {
    const TimedRun timed = Timed([&] { window.form.PasteText(); });
    bench.ExpectSaved();
    return timed;
}

void PrintRow(const char* what, const Stats& s, const char* unit, const char* goal) {
    std::printf("%-46s %9.2f %s  (min %.2f, max %.2f)  goal %s\n", what, s.median, unit, s.min,
                s.max, goal);
}

// The window's paste of the mail against scrivette-cli --save, alternated.
void PasteAgainstCli(const char* label, std::size_t bytes, int pairs, const char* goal) {
    Bench bench(bytes);
    BenchWindow window(bench);
    QGuiApplication::clipboard()->setText(FromCp932(bench.Mail()));
    std::vector<double> ratios, pastes, clis, gaps;
    for (int i = 0; i < pairs; ++i) {
        const double cli = CliMs(bench);
        const TimedRun paste = Paste(window, bench);
        ratios.push_back(paste.ms / cli);
        pastes.push_back(paste.ms);
        clis.push_back(cli);
        gaps.push_back(paste.longestGapMs);
    }
    std::printf("%s (%zu bytes, %d pairs)\n", label, bench.Mail().size(), pairs);
    PrintRow("  paste to saved file", StatsOf(pastes), "ms", "-");
    PrintRow("  scrivette-cli --save", StatsOf(clis), "ms", "-");
    PrintRow("  ratio paste / scrivette-cli", StatsOf(ratios), "  ", goal);
    PrintRow("  longest event-loop gap", StatsOf(gaps), "ms", "<= 50 ms");
}

void PasteGaps(const char* label, std::size_t bytes, int runs, const char* goal = "-") {
    Bench bench(bytes);
    BenchWindow window(bench);
    QGuiApplication::clipboard()->setText(FromCp932(bench.Mail()));
    std::vector<double> pastes, gaps;
    for (int i = 0; i < runs; ++i) {
        const TimedRun paste = Paste(window, bench);
        pastes.push_back(paste.ms);
        gaps.push_back(paste.longestGapMs);
    }
    std::printf("%s (%zu bytes, %d runs)\n", label, bench.Mail().size(), runs);
    PrintRow("  paste to saved file", StatsOf(pastes), "ms", goal);
    PrintRow("  longest event-loop gap", StatsOf(gaps), "ms", "<= 50 ms");
}

// The first typed key in the big-mail view, to the key shown (painted).
void FirstKey(std::size_t bytes, int runs) {
    Bench bench(bytes);
    BenchWindow window(bench);
    QGuiApplication::clipboard()->setText(FromCp932(bench.Mail()));
    std::vector<double> keys, gaps, repastes;
    for (int i = 0; i < runs; ++i) {
        const TimedRun paste = Paste(window, bench);
        if (i > 0) repastes.push_back(paste.longestGapMs);  // the view holds the edited mail
        auto* view = window.form.findChild<BigMailView*>("bigMailView");
        if (!view->isVisible()) {
            std::fprintf(stderr, "the big-mail view is not shown\n");
            std::exit(1);
        }
        const TimedRun timed = Timed([&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(view, &key);
            view->repaint();
        });
        keys.push_back(timed.ms);
        gaps.push_back(timed.longestGapMs);
    }
    std::printf("first typed key after an open (%zu bytes, %d runs)\n", bytes, runs);
    PrintRow("  first typed key shown", StatsOf(keys), "ms", "<= 100 ms");
    PrintRow("  longest event-loop gap", StatsOf(gaps), "ms", "<= 50 ms");
    PrintRow("  longest gap of the next paste", StatsOf(repastes), "ms", "<= 50 ms");
}

// The mail file dropped on the window, to the window shown with it (the
// analysis, the memo or the big-mail view filled, the paint done), for
// sizes from 100 KB to 100 MB: no size may open slower than a bigger one.
void OpenToShown(int runs) {
    std::printf("open to shown, by size (%d runs each)\n", runs);
    double slowestSmaller = 0;
    std::size_t slowestSize = 0;
    bool monotonic = true;
    std::vector<std::pair<std::size_t, double>> rows;
    for (const std::size_t bytes :
         {std::size_t{100} << 10, std::size_t{300} << 10, std::size_t{1} << 20,
          std::size_t{3} << 20, std::size_t{10} << 20, std::size_t{30} << 20,
          std::size_t{100} << 20}) {
        Bench bench(bytes);
        std::ofstream(bench.Ini(), std::ios::binary) << "[File]\r\n";  // no automatic save
        BenchWindow window(bench);
        const LineList files{Cp932Name(bench.MailFile())};
        std::vector<double> ms;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            window.form.DropFiles(nullptr, 1, files, 0, 0);
            window.form.repaint();
            QCoreApplication::processEvents();
            ms.push_back(Ms(timer.nsecsElapsed()));
        }
        const Stats s = StatsOf(ms);
        const auto* view = window.form.findChild<BigMailView*>("bigMailView");
        char label[96];
        std::snprintf(label, sizeof label, "  %6.1f MB, %7zu lines, %s", bytes / 1048576.0,
                      window.form.MemoLineCount(), view->isVisible() ? "view" : "memo");
        PrintRow(label, s, "ms", "-");
        rows.emplace_back(bytes, s.median);
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (rows[i].second > rows[j].second) {
                monotonic = false;
                slowestSmaller = rows[i].second;
                slowestSize = rows[i].first;
            }
    std::printf("  no size slower than a bigger one: %s", monotonic ? "yes" : "no");
    if (!monotonic) std::printf(" (%zu bytes: %.1f ms)", slowestSize, slowestSmaller);
    std::printf("   goal yes\n");
}

// A word near the end of a 25 MB mail in the big-mail view, found from the
// top with the find bar's search, to the hit shown (selected, scrolled
// into sight, painted).
void FindInBigMail(int runs) {
    Bench bench(25 << 20);
    std::ofstream(bench.Ini(), std::ios::binary) << "[File]\r\n";
    {
        std::string mail = bench.Mail();
        mail.insert(mail.size() - mail.size() / 50, "Zyzzyva\n");
        std::ofstream(bench.MailFile(), std::ios::binary | std::ios::trunc) << mail;
    }
    BenchWindow window(bench);
    window.form.DropFiles(nullptr, 1, LineList{Cp932Name(bench.MailFile())}, 0, 0);
    QCoreApplication::processEvents();
    auto* view = window.form.findChild<BigMailView*>("bigMailView");
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        view->Select({}, {});
        QElapsedTimer timer;
        timer.start();
        const bool found = window.form.FindText({QStringLiteral("zyzzyva"), false, false, true});
        view->repaint();
        ms.push_back(Ms(timer.nsecsElapsed()));
        if (!found) {
            std::fprintf(stderr, "the word was not found\n");
            std::exit(1);
        }
    }
    std::printf("find in a 25 MB mail (%zu lines, %d runs)\n", window.form.MemoLineCount(), runs);
    PrintRow("  find to the hit shown", StatsOf(ms), "ms", "<= 100 ms");
}

// Shows the window and runs events until the platform has exposed it.
void ShowExposed(QWidget& window) {
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    QCoreApplication::processEvents();
}

// The main window made and shown, to its first exposed frame, against a
// bare QMainWindow with a menu, a status bar and a QPlainTextEdit, in the
// same process, alternated; and what making each dialog costs on its own.
void StartUp(int pairs) {
    Bench bench(1024);
    std::ofstream(bench.Ini(), std::ios::binary) << "[File]\r\n";
    std::vector<double> ratios, ours, bare;
    for (int i = 0; i < pairs + 1; ++i) {
        QElapsedTimer timer;
        timer.start();
        {
            QMainWindow window;
            for (const char* name : {"File", "Edit", "Settings", "Help"})
                window.menuBar()->addMenu(QString::fromLatin1(name))->addAction("Command");
            window.setCentralWidget(new QPlainTextEdit);
            window.statusBar()->showMessage(QString());
            window.resize(400, 270);
            ShowExposed(window);
        }
        const double bareMs = Ms(timer.nsecsElapsed());
        timer.restart();
        {
            QuietSeams seams;
            MainWindow window(seams, bench.Ini(), ProgramFolder());
            ShowExposed(window);
        }
        const double ourMs = Ms(timer.nsecsElapsed());
        if (i == 0) continue;  // the first pair loads the fonts and styles for both
        bare.push_back(bareMs);
        ours.push_back(ourMs);
        ratios.push_back(ourMs / bareMs);
    }
    std::printf("start-up to the first shown window, in process (%d pairs)\n", pairs);
    PrintRow("  bare QMainWindow, menu, status bar, memo", StatsOf(bare), "ms", "-");
    PrintRow("  main window", StatsOf(ours), "ms", "-");
    PrintRow("  ratio main window / bare", StatsOf(ratios), "  ", "<= 1.10");
}

// A child run of this program: makes one window ("bare" or "main"), shows
// it, and writes the milliseconds from its parent's start of it (the
// monotonic clock in the environment) to the window's first exposed frame.
int StartUpChild(int argc, char* argv[], const char* which) {
    QApplication app(argc, argv);
    const auto since = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double nowMs = now.tv_sec * 1e3 + now.tv_nsec / 1e6;
        return nowMs - std::atof(qgetenv("BENCH_STARTED_MS").constData());
    };
    if (std::string(which) == "bare") {
        QMainWindow window;
        for (const char* name : {"File", "Edit", "Settings", "Help"})
            window.menuBar()->addMenu(QString::fromLatin1(name))->addAction("Command");
        window.setCentralWidget(new QPlainTextEdit);
        window.statusBar()->showMessage(QString());
        window.resize(400, 270);
        ShowExposed(window);
        std::printf("%.3f\n", since());
        return 0;
    }
    const QString ini = qEnvironmentVariable("BENCH_INI");
    QuietSeams seams;
    MainWindow window(seams, std::filesystem::path(ini.toStdString()), ProgramFolder());
    ShowExposed(window);
    std::printf("%.3f\n", since());
    return 0;
}

double ChildMs(const char* which, const std::filesystem::path& ini) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    env.insert("BENCH_STARTED_MS", QString::number(now.tv_sec * 1e3 + now.tv_nsec / 1e6, 'f', 3));
    env.insert("BENCH_INI", QString::fromStdString(ini.string()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--start-up-child", which});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble();
}

// Whole processes: this program run as the main window or as the bare
// window, alternated, from the start of the process to the first frame.
void StartUpProcesses(int pairs) {
    Bench bench(1024);
    std::ofstream(bench.Ini(), std::ios::binary) << "[File]\r\n";
    std::vector<double> ratios, ours, bare;
    ChildMs("bare", bench.Ini());  // the first run reads the libraries and fonts from disk
    for (int i = 0; i < pairs; ++i) {
        const double bareMs = ChildMs("bare", bench.Ini());
        const double ourMs = ChildMs("main", bench.Ini());
        bare.push_back(bareMs);
        ours.push_back(ourMs);
        ratios.push_back(ourMs / bareMs);
    }
    std::printf("start-up to the first shown window, whole process, %s (%d pairs)\n",
                qPrintable(QGuiApplication::platformName()), pairs);
    PrintRow("  bare QMainWindow, menu, status bar, memo", StatsOf(bare), "ms", "-");
    PrintRow("  main window", StatsOf(ours), "ms", "-");
    PrintRow("  ratio main window / bare", StatsOf(ratios), "  ", "<= 1.10");
}

// Filling a shown QPlainTextEdit with lines of the mail, per line: what the
// big-mail view saves.
void MemoFill(int runs) {
    for (const std::size_t lines : {5000, 20000, 80000}) {
        const std::string mail = bench::GenerateMail(lines * 60, bench::Codings()[0]);
        QString text = FromCp932(mail);
        text.truncate(static_cast<qsizetype>(text.size()));
        const auto count = static_cast<double>(text.count(QLatin1Char('\n')));
        QPlainTextEdit memo;
        memo.resize(600, 400);
        memo.show();
        std::vector<double> ms;
        for (int run = 0; run < runs; ++run) {
            memo.clear();
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            memo.setPlainText(text);
            ms.push_back(Ms(timer.nsecsElapsed()));
        }
        const Stats s = StatsOf(ms);
        std::printf(
            "QPlainTextEdit fill, %6.0f lines %8.1f ms  (%.2f us a line; min %.1f, max "
            "%.1f ms)\n",
            count, s.median, s.median * 1000 / count, s.min, s.max);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::string(argv[1]) == "--start-up-child")
        return StartUpChild(argc, argv, argv[2]);
    // Offscreen, unless BENCH_PLATFORM names another (xcb, under Xvfb).
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("BENCH_PLATFORM")
                                   ? QByteArray("offscreen")
                                   : qgetenv("BENCH_PLATFORM"));
    QApplication app(argc, argv);
    const int pairs = std::max(9, argc > 1 ? std::atoi(argv[1]) : 9);
    // The sections named after the pairs, or all of them.
    const auto run = [&](const char* section) {
        if (argc <= 2) return true;
        for (int i = 2; i < argc; ++i)
            if (std::string(argv[i]) == section) return true;
        return false;
    };
    if (run("start")) {
        StartUp(pairs);
        StartUpProcesses(pairs);
    }
    if (run("fill")) MemoFill(5);
    if (run("paste")) PasteAgainstCli("10 MB paste", 10 << 20, pairs, "<= 1.8");
    if (run("small")) PasteGaps("10 KB paste", 10 << 10, 101, "<= 8 ms");
    if (run("huge")) PasteGaps("100 MB paste", 100 << 20, 3);
    if (run("type")) {
        FirstKey(10 << 20, 5);
        FirstKey(25 << 20, 3);
    }
    if (run("open")) OpenToShown(5);
    if (run("find")) FindInBigMail(9);
    return 0;
}
