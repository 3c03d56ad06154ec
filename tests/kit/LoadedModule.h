#pragma once
// The test kit's module part: a conversion module (the real one or a
// stand-in) found beside the test program, where the build puts both,
// loaded by its path as the analysis loads it, its entries looked up by
// name, and closed at the end. Qt-free.
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <utility>

namespace scrivette::test {

// The file of that name in the running test program's folder.
inline std::filesystem::path ModuleBesideTest(const std::string& fileName) {
    static const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return folder / fileName;
}

// A module loaded for the test and closed with the object. A module that
// cannot be loaded gives a false object, its Error() telling why, and no
// entries.
class LoadedModule {
public:
    explicit LoadedModule(std::filesystem::path file)
        : file_(std::move(file)), handle_(::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) error_ = ::dlerror();
    }
    ~LoadedModule() {
        if (handle_) ::dlclose(handle_);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    const std::filesystem::path& File() const { return file_; }
    const std::string& Error() const { return error_; }

    // The entry of that name, a function (T a function type) or a variable;
    // null when the module lacks it or is not loaded.
    template <class T = void>
    T* Entry(const char* name) const {
        return handle_ ? reinterpret_cast<T*>(::dlsym(handle_, name)) : nullptr;
    }

private:
    std::filesystem::path file_;
    void* handle_;
    std::string error_;
};

}  // namespace scrivette::test
