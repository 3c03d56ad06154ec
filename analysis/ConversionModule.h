#pragma once
// The conversion module loaded, its entries looked up once at the load.
// The window loads it for each conversion; a batch holds one for its whole
// run and lends it to each analysis.
#include <cstdint>
#include <filesystem>

#include "analysis/ConversionLoss.h"

namespace scrivette {

using SetNkfOptionFn = void(int32_t);
using NkfConvertFn = void(char*, const char*);
using SetNkfInputCharsetFn = void(const char*);
using IsNkfLineFeedSafeFn = int();

class ConversionModule {
public:
    // Always by a full path: a bare name would make the loader search its
    // library path. An empty path, or a file that cannot be loaded, gives a
    // module without entries.
    explicit ConversionModule(const std::filesystem::path& file);
    ~ConversionModule();
    ConversionModule(const ConversionModule&) = delete;
    ConversionModule& operator=(const ConversionModule&) = delete;

    // Null where the module lacks the entry.
    SetNkfOptionFn* setOption = nullptr;
    NkfConvertFn* convert = nullptr;
    SetNkfInputCharsetFn* setCharset = nullptr;
    GetNkfLossCountsFn* lossCounts = nullptr;
    GetNkfLossFn* loss = nullptr;
    GetNkfApproximationFn* approximation = nullptr;
    IsNkfLineFeedSafeFn* lineFeedSafe = nullptr;

private:
    void* handle_;
};

}  // namespace scrivette
