// Placeholder until the fault-injecting I/O layer lands.
#include "support/FileIO.h"

#include <fstream>
#include <iterator>

#include "support/Errors.h"

namespace scrivette {

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileError("Cannot open file \"" + file.string() + "\"");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool PathExists(const std::filesystem::path& file) { return std::filesystem::exists(file); }

CreateResult CreateNewFile(const std::filesystem::path& file, std::string_view content) {
    if (PathExists(file)) return CreateResult::Exists;
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out) throw FileError("Cannot create file \"" + file.string() + "\"");
    return CreateResult::Created;
}

void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw FileError("Cannot write file \"" + file.string() + "\"");
}

FileLock::FileLock(const std::filesystem::path&) {}
FileLock::~FileLock() = default;

namespace io_fault {
void FailNthCall(int, int) {}
void Reset() {}
}  // namespace io_fault

}  // namespace scrivette
