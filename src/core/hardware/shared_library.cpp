/*
 * Opens the first loadable library of a list of names with dlopen and closes it with dlclose on
 * destruction; Find looks up symbols only while a handle is held.
 */
#include "hardware/shared_library.hpp"

#include <dlfcn.h>

namespace vertanum::hardware {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // The first name is kept so Name has something to report when none loads.
        if (name_.empty()) name_ = name;
        // RTLD_NOW resolves every symbol at load, so a library missing one fails here rather than
        // at its first call.
        handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_ != nullptr) {
            name_ = name;
            return;
        }
    }
}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

void* SharedLibrary::Find(const char* symbol) const {
    return handle_ != nullptr ? ::dlsym(handle_, symbol) : nullptr;
}

}  // namespace vertanum::hardware
