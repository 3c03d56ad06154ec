#pragma once
// The system's reason for a failed file operation, in Japanese.
#include <string>

namespace scrivette {

// The reason for the errno value as CP932 text: Japanese for the errors a
// file operation meets, the system's own (English) text for the rest.
std::string SystemReason(int err);

}  // namespace scrivette
