#pragma once
// GMime's objects owned by C++: an owning pointer that unrefs its object,
// and GMime's one-time start.
#include <gmime/gmime.h>

#include <memory>

namespace scrivette::mail {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Starts GMime once for the process; every entry of this layer calls it.
void StartGmime();

}  // namespace scrivette::mail
