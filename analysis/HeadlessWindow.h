#pragma once
// The window operations without a window: for the tests, the command-line
// front end and the benchmarks, keeping the contract of WindowOps. The memo
// keeps the lines it is filled with, so filling it costs no copy.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/WindowOps.h"

namespace scrivette {

class HeadlessWindow : public WindowOps {
public:
    HeadlessWindow();

    void SetTitle(const std::string& title) override { title_ = title; }
    void SetStatus(const std::string& text) override;
    void FillMemo(LineList lines) override;
    std::size_t MemoLineCount() const override { return lines_.Count(); }
    std::string MemoLine(std::size_t i) const override { return std::string(lines_.At(i)); }
    std::string_view MemoLineView(std::size_t i, std::string&) const override {
        return lines_.At(i);
    }
    std::string MemoText() const override { return lines_.Text(); }
    std::string OutputFile() const override { return outputFile_; }
    void SetOutputFile(const std::string& name) override { outputFile_ = name; }
    void Yield() override {
        if (onYield_) onYield_();
    }

    // The memo's lines as they stand.
    const LineList& Memo() const { return lines_; }
    const std::string& Title() const { return title_; }
    const std::string& Status() const { return status_; }
    // Every status text in the order it was set.
    const std::vector<std::string>& StatusHistory() const { return statusHistory_; }
    // As if the user had typed the text into the memo: its lines are those of
    // the text, split at CR LF, CR and LF.
    void EditMemo(const std::string& text);
    // Runs at every yield, as the window's pending events would.
    void OnYield(std::function<void()> handler) { onYield_ = std::move(handler); }
    // Back to the state of a new window, keeping the room of its texts: a
    // batch uses one window for mail after mail.
    void Reset();

private:
    std::string title_;
    std::string status_;
    std::vector<std::string> statusHistory_;
    LineList lines_;  // the memo's lines
    std::string outputFile_;
    std::function<void()> onYield_;
};

}  // namespace scrivette
