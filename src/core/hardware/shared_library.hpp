#pragma once

#include <initializer_list>
#include <string>

namespace vertanum::hardware {

// A C library opened at run time, so that the program starts on a machine without it and only
// the cable that needs it is missing.
class SharedLibrary {
  public:
    // Tries the names in order (the soname first).
    explicit SharedLibrary(std::initializer_list<const char*> names);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // The name that was loaded, or the one that was asked for first.
    const std::string& Name() const { return name_; }

    // Points `function` at the symbol; false (and `function` null) when it is missing.
    template <typename Function>
    bool Bind(Function*& function, const char* symbol) const {
        function = reinterpret_cast<Function*>(Find(symbol));
        return function != nullptr;
    }

  private:
    void* Find(const char* symbol) const;

    void* handle_ = nullptr;
    std::string name_;
};

}  // namespace vertanum::hardware
