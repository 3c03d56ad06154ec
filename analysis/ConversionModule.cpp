/*
 * Loads a shared library and looks up its optional entries once, leaving null for what is absent;
 * the pointers are usable only while the object lives.
 */
#include "analysis/ConversionModule.h"

#include <dlfcn.h>

namespace scrivette {

namespace {

template <typename F>
F* Entry(void* handle, const char* name) {
    // A null handle must not reach dlsym, which could take it as a search of the whole process.
    return handle ? reinterpret_cast<F*>(::dlsym(handle, name)) : nullptr;
}

}  // namespace

ConversionModule::ConversionModule(const std::filesystem::path& file)
    : handle_(file.empty()
                  ? nullptr
                  : ::dlopen(std::filesystem::absolute(file).c_str(), RTLD_NOW | RTLD_LOCAL)) {
    setOption = Entry<SetNkfOptionFn>(handle_, "SetNkfOption");
    convert = Entry<NkfConvertFn>(handle_, "NkfConvert");
    setCharset = Entry<SetNkfInputCharsetFn>(handle_, "SetNkfInputCharset");
    lossCounts = Entry<GetNkfLossCountsFn>(handle_, "GetNkfLossCounts");
    loss = Entry<GetNkfLossFn>(handle_, "GetNkfLoss");
    approximation = Entry<GetNkfApproximationFn>(handle_, "GetNkfApproximation");
    lineFeedSafe = Entry<IsNkfLineFeedSafeFn>(handle_, "IsNkfLineFeedSafe");
}

ConversionModule::~ConversionModule() {
    // This may unmap the code behind the entry pointers.
    if (handle_) ::dlclose(handle_);
}

}  // namespace scrivette
