#pragma once
// A proposed name's series: the name N and its suffixed forms NA, NB, ...
// that the suffix search tests, and the members it found taken. The save
// uses it to recognise a mail that is stored already, and to go on to the
// next suffix when another process took the proposed name meanwhile.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivette {

// Whether a name is taken, given the CP932 path folder + name + extension.
using NameTest = std::function<bool(const std::string&)>;

struct NameSeries {
    std::string folder;  // CP932, as the classification chose it
    std::string name;    // without a suffix
    std::string ext;
    std::vector<std::string> taken;  // CP932 paths found taken, in the order tested
};

// Chooses the free name of a series, recording the members it found taken.
using NameChoice = std::function<std::string(NameSeries&)>;

// The test for the naming step that also records the taken paths.
NameTest RecordingNameTest(NameTest test, std::vector<std::string>& taken);

// The text for a user (CP932) that the series has no free name left,
// naming its first member.
std::string SeriesFullText(const NameSeries& series);

// The first of the CP932 paths whose file holds exactly content; a file
// that cannot be read does not match.
std::optional<std::string> IdenticalFile(const std::vector<std::string>& paths,
                                         std::string_view content);

}  // namespace scrivette
