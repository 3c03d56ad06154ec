#pragma once
// The window operations the analysis and the save command use. The main
// window implements them with widgets; HeadlessWindow without any.
#include <cstddef>
#include <string>

#include "support/LineList.h"

namespace scrivette {

class WindowOps {
public:
    virtual ~WindowOps() = default;

    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    // Replaces the memo's whole content and puts its caret at the start.
    // Taken by value: the analysis hands its lines over without a copy.
    virtual void FillMemo(LineList lines) = 0;
    virtual std::size_t MemoLineCount() const = 0;
    virtual std::string MemoLine(std::size_t i) const = 0;  // IndexError past the end
    virtual std::string MemoText() const = 0;
    virtual std::string OutputFile() const = 0;
    virtual void SetOutputFile(const std::string& name) = 0;
    // Runs the pending window events, then returns.
    virtual void Yield() = 0;
};

}  // namespace scrivette
